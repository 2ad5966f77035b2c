/*
 * Builds XCS project texts from the inside out: an element starts from a template for its kind, a
 * canvas embeds the texts of its elements, and a document embeds its canvases and adds a device
 * entry for each. Members are kept as raw JSON, so strings must be quoted before they are stored,
 * while keys are quoted on output. Embedding copies the text at that moment, so a test has to
 * change an element before passing it to a canvas, and a canvas before passing it to a document.
 */
#include "tests/core/xcs/scene_fixtures.h"

#include <cstdint>
#include <cstring>

namespace vf::testing::xcs {
namespace {

// Turns three bytes into four characters of six bits each and pads the last group with equals
// signs. The bytes of Man become TWFu; M alone becomes TQ==.
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around to a huge number for inputs shorter
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The cast to an unsigned byte comes first: where char is signed, a byte from 0x80 up would be
    // sign-extended and overwrite the bits of its neighbours.
    const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                   (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6)
      out.push_back(kAlphabet[(n >> shift) & 63]);
  }
  // One or two bytes are left over. The missing ones count as zero bits.
  if (i < bytes.size()) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    // With two bytes left, the third character carries the low four bits of the second byte; with
    // one byte left it is padding.
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// Copies the bytes in the order of the host, which matches the little-endian STL format on a
// little-endian machine.
void appendFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

constexpr std::string_view kStyle =
    R"({"fontSize":12,"fontFamily":"DejaVu Sans","fontSubfamily":"Regular","fontSource":"system",)"
    R"("letterSpacing":0,"leading":1.2,"align":"left","isUppercase":false})";

// The members shared by the kinds that are not 3D. Each value is JSON text, so numbers and
// booleans appear as strings here and come out bare.
JsonObject commonHead(std::string_view type, std::string_view id) {
  JsonObject head{
      {"id", quoted(id)},
      {"type", quoted(type)},
      {"x", "0"},
      {"y", "0"},
      {"angle", "0"},
      {"scale", R"({"x":1,"y":1})"},
      {"skew", R"({"x":0,"y":0})"},
      {"pivot", R"({"x":0,"y":0})"},
      {"localSkew", R"({"x":0,"y":0})"},
      {"offsetX", "0"},
      {"offsetY", "0"},
      {"lockRatio", "false"},
      {"isClosePath", "false"},
      {"zOrder", "0"},
      {"layerTag", quoted("#fe0002")},
      {"layerColor", quoted("#fe0002")},
      {"visible", "true"},
      {"originColor", quoted("#000000")},
      {"enableTransform", "true"},
      {"visibleState", "true"},
      {"lockState", "false"},
      {"resourceOrigin", quoted("")},
      {"fill", R"({"paintType":"color","visible":false,"color":0,"alpha":1})"},
      {"stroke", R"({"paintType":"color","visible":true,"color":16646146,"alpha":1,"width":0.1,)"
                 R"("cap":"butt","join":"miter","miterLimit":4,"alignment":0})"},
      {"width", "10"},
      {"height", "10"},
      {"isFill", "false"}};
  // A bitmap has neither of these members. The line colour is the decimal form of the layer colour
  // above: fe0002 in hexadecimal is 16646146.
  if (type != "BITMAP") head.set("lineColor", "16646146").set("fillColor", quoted("#000000"));
  return head;
}

// The 3D kinds have their own base, with a position, sizes and a matrix but no layer tag, fill or
// stroke.
JsonObject element3D(std::string_view type, std::string_view id) {
  return JsonObject{{"id", quoted(id)},     {"type", quoted(type)},
                    {"matrix", "[]"},       {"x", "160"},
                    {"y", "120"},           {"z", "5"},
                    {"sizeX", "10"},        {"sizeY", "10"},
                    {"sizeZ", "2"},         {"processId", quoted("p1")},
                    {"visible", "true"},    {"visibleState", "true"},
                    {"lockState", "false"}, {"enableTransform", "true"},
                    {"zOrder", "0"},        {"lockRatio", "false"}};
}

}  // namespace

JsonObject::JsonObject(std::initializer_list<std::pair<std::string, std::string>> members)
    : members_(members) {}

// Replacing keeps the member's position, and a new key goes to the end. The returned reference
// lets calls be chained.
JsonObject& JsonObject::set(std::string_view key, std::string rawJson) {
  for (auto& member : members_) {
    if (member.first == key) {
      member.second = std::move(rawJson);
      return *this;
    }
  }
  members_.emplace_back(std::string(key), std::move(rawJson));
  return *this;
}

JsonObject& JsonObject::setText(std::string_view key, std::string_view text) {
  return set(key, quoted(text));
}

// Removing a key that is not there changes nothing.
JsonObject& JsonObject::remove(std::string_view key) {
  std::erase_if(members_, [&](const auto& member) { return member.first == key; });
  return *this;
}

// Values are written out unchecked, so a test can also produce wrong types or broken JSON on
// purpose. Without members the result is an empty pair of braces.
std::string JsonObject::json() const {
  std::string out = "{";
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ",";
    out += quoted(members_[i].first) + ":" + members_[i].second;
  }
  return out + "}";
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[(c >> 4) & 0xF]);
      out.push_back(kHex[c & 0xF]);
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

std::string array(const std::vector<std::string>& rawItems) {
  std::string out = "[";
  for (std::size_t i = 0; i < rawItems.size(); ++i) {
    if (i > 0) out += ",";
    out += rawItems[i];
  }
  return out + "]";
}

// A kind without a branch, such as CIRCLE, gets the common members alone; an unknown name does
// too, with no error.
JsonObject element(std::string_view type, std::string_view id) {
  if (type == "TEXT_3D") {
    // The chain ends in a reference to a temporary, and returning by value copies the object
    // before that temporary is destroyed.
    return element3D(type, id).setText("text", "Hi").set("style", std::string(kStyle));
  }
  if (type == "MODEL_3D") {
    // The data URL is placed between quotes without escaping, which works because it holds neither
    // quotes nor backslashes.
    return element3D(type, id)
        .set("modelData", R"({"modelSerializedData":{"data":")" + triangleSTLDataURL() +
                              R"(","filename":"tri.stl"}})")
        .set("isWhiteModel", "false")
        .set("isPointCloudModel", "false");
  }
  JsonObject record = commonHead(type, id);
  if (type == "PATH") {
    record.setText("dPath", "M0 0 L10 0")
        .setText("fillRule", "nonzero")
        .set("graphicX", "0")
        .set("graphicY", "0")
        .set("isCompoundPath", "false");
  } else if (type == "TEXT") {
    // The value is empty but the key has to be there, since a text fails to decode without it.
    record.setText("rootComponentId", "")
        .setText("text", "Hello")
        .set("resolution", "10")
        .set("style", std::string(kStyle))
        .setText("fillRule", "nonzero");
  } else if (type == "RECT") {
    record.set("radius", "0").set("maxRadius", "5");
  } else if (type == "STAR") {
    record.set("count", "5").set("starInnerScale", "0.5").set("oWidth", "10").set("oHeight", "10");
  } else if (type == "REGULAR_POLYGON") {
    record.set("count", "6").set("oWidth", "10").set("oHeight", "10");
  } else if (type == "LINE") {
    record.set("endPoint", R"({"x":5,"y":-5})");
  } else if (type == "BITMAP") {
    // The origin size of 2 by 1 agrees with the embedded PNG.
    record.set("grayValue", "[]")
        .set("sharpness", "0")
        .set("brightness", "0")
        .set("contrast", "0")
        .set("saturation", "0")
        .set("temperature", "0")
        .set("tone", "0")
        .set("colorInverted", "false")
        .set("originWidth", "2")
        .set("originHeight", "1")
        .set("dpi", R"({"dpiX":300,"dpiY":300})")
        .set("isGray", "false")
        .setText("base64", redPNGDataURL());
  }
  return record;
}

JsonObject canvas(std::string_view id, std::string_view title,
                  const std::vector<JsonObject>& elements) {
  std::vector<std::string> displays;
  for (const JsonObject& e : elements)
    displays.push_back(e.json());
  // The id must stay the first member, because document takes the first id it finds in this text.
  // The layer key equals the layerTag of the common members, which ties the elements to the layer.
  return JsonObject{{"id", quoted(id)},
                    {"title", quoted(title)},
                    {"layerData", R"({"#fe0002":{"name":"{Engrave}","order":1,"visible":true}})"},
                    {"displays", array(displays)},
                    {"groupData", "{}"}};
}

JsonObject document(const std::vector<JsonObject>& canvases) {
  std::vector<std::string> items;
  std::vector<std::string> values;
  for (const JsonObject& c : canvases) {
    items.push_back(c.json());
    const std::string json = c.json();
    // Reads the id back from the text; 6 is the length of the searched piece. In a canvas starting
    // with id c1 the match is at 1, the value starts at 7 and the closing quote is at 9. The value
    // ends at the first quote, so ids must need no escaping.
    const auto start = json.find("\"id\":\"") + 6;
    const std::string id = json.substr(start, json.find('"', start) - start);
    // Each entry is a pair of canvas id and settings, the form in which a map is listed as an
    // array.
    values.push_back("[" + quoted(id) +
                     R"(,{"mode":"LASER_PLANE","data":{"LASER_PLANE":{"material":7}}}])");
  }
  return JsonObject{
      {"canvasId", quoted("cv1")},
      {"canvas", array(items)},
      {"extId", quoted("P2S")},
      {"extName", quoted("xTool P2S")},
      {"version", quoted("2.0")},
      {"device", R"({"id":"dev","data":{"dataType":"Map","value":)" + array(values) + "}}"}};
}

std::string extendInfo3D() {
  return R"({"type":"3d","consumable":{"x":10,"y":20,"sizeX":300,"sizeY":200,"sizeZ":5}})";
}

std::string redPNGDataURL() {
  return "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+"
         "KAAAADklEQVR4nGP4z8DwH4QBEfcD/ePF9e8AAAAASUVORK5CYII=";
}

std::string triangleSTLDataURL() {
  // A binary STL: 80 header bytes, a 4-byte triangle count, then 50 bytes per triangle, so 134
  // bytes here.
  std::string stl(80, '\0');
  const std::uint32_t count = 1;
  stl.append(reinterpret_cast<const char*>(&count), 4);
  // The normal comes first, then the three corners, each as x, y and z.
  for (const float v : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f, 0.f})
    appendFloat(stl, v);
  // The two closing bytes of the triangle record, its attribute count.
  stl.append(2, '\0');
  return "data:application/octet-stream;base64," + base64(stl);
}

}  // namespace vf::testing::xcs
