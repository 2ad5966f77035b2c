/*
 * Produces the JSON text of XCS elements, canvases and documents from tables of fields.
 * elementFields lists the keys of an element kind with their type and whether they are required,
 * elementWith fills them with sampleValue, and canvasObject and documentObject wrap the resulting
 * texts. Values are raw JSON throughout, so strings must come with their quotes, and nothing here
 * checks that the text is valid. wrongTypeValue is the counterpart of sampleValue and gives a
 * value of a different JSON type for the same field.
 */
#include "tests/core/xcs/xcs_fixtures.h"

#include <algorithm>

namespace vf::xcs::testing {

namespace {

using F = FieldType;

// Appends at the end, so the order in which the helpers below are called is the order of the keys
// in the generated JSON.
void add(std::vector<FieldSpec>& fields, std::initializer_list<FieldSpec> more) {
  fields.insert(fields.end(), more);
}

// Stops at zOrder because text elements have their sourceId between this run and the one from
// headFromGroupTag. The third value of each entry tells whether the field is required.
void headThroughZOrder(std::vector<FieldSpec>& f) {
  add(f, {{"id", F::text, true},
          {"name", F::text, false},
          {"type", F::kind, true},
          {"x", F::number, true},
          {"y", F::number, true},
          {"angle", F::number, true},
          {"scale", F::point, true},
          {"skew", F::point, true},
          {"pivot", F::point, true},
          {"localSkew", F::point, true},
          {"offsetX", F::number, true},
          {"offsetY", F::number, true},
          {"lockRatio", F::boolean, true},
          {"isClosePath", F::boolean, true},
          {"zOrder", F::number, true}});
}

void headFromGroupTag(std::vector<FieldSpec>& f) {
  add(f, {{"groupTag", F::text, false},
          {"layerTag", F::text, true},
          {"layerColor", F::text, true},
          {"visible", F::boolean, true},
          {"originColor", F::text, true},
          {"enableTransform", F::boolean, true},
          {"visibleState", F::boolean, true},
          {"lockState", F::boolean, true},
          {"resourceOrigin", F::text, true}});
}

void paint(std::vector<FieldSpec>& f) {
  add(f, {{"fill", F::fill, true},
          {"stroke", F::stroke, true},
          {"width", F::number, true},
          {"height", F::number, true},
          {"isFill", F::boolean, true}});
}

// Kept apart from paint() because bitmaps have the paint fields without these two. lineColor is a
// number while fillColor is text.
void colors(std::vector<FieldSpec>& f) {
  add(f, {{"lineColor", F::integer, true}, {"fillColor", F::text, true}});
}

// Shared by rectangles, circles, polygons and lines. Stars do not use it, as their list has
// neither rootComponentId nor alpha; adding a field here changes all four kinds.
std::vector<FieldSpec> shapeBlock() {
  std::vector<FieldSpec> f;
  headThroughZOrder(f);
  headFromGroupTag(f);
  add(f, {{"rootComponentId", F::text, false}, {"alpha", F::number, false}});
  paint(f);
  colors(f);
  return f;
}

// 3D elements share no helper with the flat ones: they are placed by a matrix and z and have no
// angle, scale, skew or layerTag.
std::vector<FieldSpec> head3D() {
  return {{"id", F::text, true},           {"type", F::kind, true},
          {"matrix", F::numberList, true}, {"name", F::text, false},
          {"x", F::number, true},          {"y", F::number, true},
          {"z", F::number, true},          {"sizeX", F::number, true},
          {"sizeY", F::number, true},      {"sizeZ", F::number, true},
          {"processId", F::text, true},    {"groupTag", F::text, false},
          {"visible", F::boolean, true},   {"visibleState", F::boolean, true},
          {"lockState", F::boolean, true}, {"enableTransform", F::boolean, true},
          {"zOrder", F::number, true},     {"sourceId", F::text, false},
          {"lockRatio", F::boolean, true}};
}

}  // namespace

// Builds a new list on each call, so callers may change theirs freely. The switch has no default;
// a kind without a case would give an empty list, and so an element with hardly any fields.
std::vector<FieldSpec> elementFields(DisplayTypeName kind) {
  std::vector<FieldSpec> f;
  switch (kind) {
    case DisplayTypeName::path:
      headThroughZOrder(f);
      headFromGroupTag(f);
      paint(f);
      colors(f);
      add(f, {{"dPath", F::text, true},
              {"fillRule", F::text, true},
              {"graphicX", F::number, true},
              {"graphicY", F::number, true},
              {"isCompoundPath", F::boolean, true}});
      break;
    case DisplayTypeName::text:
      headThroughZOrder(f);
      add(f, {{"sourceId", F::text, false}});
      headFromGroupTag(f);
      // rootComponentId is required for text but optional for bitmaps and the shapes, so this
      // entry cannot simply be copied from them.
      add(f, {{"rootComponentId", F::text, true},
              {"minCanvasVersion", F::text, false},
              {"alpha", F::number, false}});
      paint(f);
      colors(f);
      add(f, {{"text", F::text, true},
              {"resolution", F::integer, true},
              {"style", F::style, true},
              {"fontData", F::fontData, false},
              {"fillRule", F::text, true}});
      break;
    case DisplayTypeName::bitmap:
      headThroughZOrder(f);
      headFromGroupTag(f);
      // paint() is followed directly by the picture's own fields, without colors().
      add(f, {{"rootComponentId", F::text, false}, {"alpha", F::number, false}});
      paint(f);
      add(f, {{"grayValue", F::integerList, true},
              {"sharpness", F::integer, true},
              {"brightness", F::integer, true},
              {"contrast", F::integer, true},
              {"saturation", F::integer, true},
              {"temperature", F::integer, true},
              {"tone", F::integer, true},
              {"colorInverted", F::boolean, true},
              {"originWidth", F::integer, true},
              {"originHeight", F::integer, true},
              {"dpi", F::dpi, true},
              {"isGray", F::boolean, true},
              {"opacity", F::number, false},
              {"base64", F::text, true}});
      break;
    case DisplayTypeName::rect:
      f = shapeBlock();
      add(f, {{"radius", F::number, true}, {"maxRadius", F::number, true}});
      break;
    case DisplayTypeName::circle:
      f = shapeBlock();
      break;
    // Assembled from the helpers by hand, since shapeBlock() would bring in two fields that stars
    // do not have.
    case DisplayTypeName::star:
      headThroughZOrder(f);
      headFromGroupTag(f);
      paint(f);
      colors(f);
      add(f, {{"count", F::integer, true},
              {"starInnerScale", F::number, true},
              {"oWidth", F::number, true},
              {"oHeight", F::number, true}});
      break;
    case DisplayTypeName::regularPolygon:
      f = shapeBlock();
      add(f,
          {{"count", F::integer, true}, {"oWidth", F::number, true}, {"oHeight", F::number, true}});
      break;
    case DisplayTypeName::line:
      f = shapeBlock();
      add(f, {{"endPoint", F::point, true}});
      break;
    case DisplayTypeName::text3d:
      f = head3D();
      add(f, {{"alpha", F::number, false},
              {"text", F::text, true},
              {"style", F::style, true},
              {"fontData", F::fontData, false}});
      break;
    case DisplayTypeName::model3d:
      f = head3D();
      add(f, {{"modelData", F::modelData, false},
              {"resourceId", F::text, false},
              {"isWhiteModel", F::boolean, true},
              {"isPointCloudModel", F::boolean, true}});
      break;
  }
  return f;
}

// Gives one valid value per type. The number has a fraction and the integer has none, so reading
// one as the other does not go unnoticed.
std::string sampleValue(FieldType type) {
  switch (type) {
    case F::text:
      return "\"t\"";
    case F::number:
      return "1.5";
    case F::integer:
      return "7";
    case F::boolean:
      return "true";
    case F::point:
      return R"({"x":1,"y":2})";
    case F::fill:
      return R"({"paintType":"color","visible":false,"color":0,"alpha":1})";
    case F::stroke:
      // The colour 16646146 is 0xFE0002, the same as the layer tag #fe0002 that elementWith sets.
      return R"({"paintType":"color","visible":true,"color":16646146,"alpha":1,"width":0.1,)"
             R"("cap":"butt","join":"miter","miterLimit":4,"alignment":0})";
    case F::style:
      return R"({"fontSize":12,"fontFamily":"DejaVu Sans","fontSubfamily":"Regular",)"
             R"("fontSource":"system","letterSpacing":0,"leading":1.2,"align":"left",)"
             R"("isUppercase":false})";
    case F::fontData:
      return R"({"fontInfo":{"unitsPerEm":1000,"lineHeight":1.2,"ascent":800,"descent":-200,)"
             R"("capHeight":700,"xHeight":500,"lineGap":0},"glyphData":{"H":{"dPath":"M0 0",)"
             R"("advanceWidth":600,"advanceHeight":1000,"leftBearing":0,"topBearing":0,)"
             R"("bbox":{}}}})";
    case F::dpi:
      return R"({"dpiX":300,"dpiY":300})";
    case F::numberList:
      // Sixteen numbers with ones at places 0, 5, 10 and 15: the 4 by 4 identity matrix, which
      // leaves an element where it is.
      return "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
    case F::integerList:
      return "[0,128,255]";
    case F::modelData:
      return R"({"modelSerializedData":{"data":"data:application/octet-stream;base64,AAAA",)"
             R"("filename":"tri.stl"}})";
    case F::kind:
      // A mere placeholder: elementWith writes the name of the element's own kind instead of
      // calling this for a kind field.
      return "\"PATH\"";
  }
  // Reached for a value outside the enumeration; null keeps the surrounding text valid JSON.
  return "null";
}

// The values are valid JSON, so a decoder gets past parsing and has to object to the type. Several
// are near misses: a digit in quotes for a number and 1 for a boolean would pass if the decoder
// converted between types.
std::string wrongTypeValue(FieldType type) {
  switch (type) {
    case F::text:
      return "1";
    case F::number:
      return "\"1\"";
    case F::integer:
      return "\"7\"";
    case F::boolean:
      return "1";
    // These types are objects, so an array is wrong for each; the lists below get an object in
    // turn.
    case F::point:
    case F::fill:
    case F::stroke:
    case F::style:
    case F::fontData:
    case F::dpi:
    case F::modelData:
      return "[]";
    case F::numberList:
    case F::integerList:
      return "{}";
    case F::kind:
      return "3";
  }
  return "null";
}

// Replaces the value where the key stands, or appends a new key, so a call never adds a second
// member with the same key. Returning the object itself lets calls be chained.
JsonObjectText& JsonObjectText::set(const std::string& key, std::string rawJson) {
  const auto found = std::find_if(members_.begin(), members_.end(),
                                  [&](const auto& member) { return member.first == key; });
  if (found != members_.end()) {
    found->second = std::move(rawJson);
  } else {
    members_.emplace_back(key, std::move(rawJson));
  }
  return *this;
}

// Does nothing if the key is absent, so a misspelt key goes unnoticed.
JsonObjectText& JsonObjectText::erase(const std::string& key) {
  std::erase_if(members_, [&](const auto& member) { return member.first == key; });
  return *this;
}

std::string JsonObjectText::text() const {
  std::string out = "{";
  for (const auto& [key, value] : members_) {
    // A length above 1 means that something follows the opening brace, so a comma is due. With no
    // members the result is "{}".
    if (out.size() > 1) out += ',';
    // Keys are written without escaping, so they must not contain quotes or backslashes.
    out += '"' + key + "\":" + value;
  }
  return out + "}";
}

namespace {

JsonObjectText elementWith(DisplayTypeName kind, bool optionalToo) {
  JsonObjectText object;
  for (const auto& field : elementFields(kind)) {
    // Skips optional fields unless asked for, which is the whole difference between elementObject
    // and requiredElementObject.
    if (!field.required && !optionalToo) continue;
    object.set(field.key, field.type == F::kind ? '"' + std::string(toString(kind)) + '"'
                                                : sampleValue(field.type));
  }
  // Overwrites the sample text. The id is made from the kind, so two elements of one kind share it
  // unless the caller sets another.
  object.set("id", "\"el-" + std::string(toString(kind)) + "-0001\"");
  // The tag matches the key in canvasObject's layerData, which ties the element to that layer. For
  // 3D kinds, whose table has no layerTag, this appends the key.
  object.set("layerTag", "\"#fe0002\"");
  // The sample text "t" is no path, so a single line of length 10 replaces it.
  if (kind == DisplayTypeName::path) object.set("dPath", "\"M0 0 L10 0\"");
  return object;
}

}  // namespace

JsonObjectText elementObject(DisplayTypeName kind) {
  return elementWith(kind, true);
}
JsonObjectText requiredElementObject(DisplayTypeName kind) {
  return elementWith(kind, false);
}

// Takes finished JSON objects and joins them unchanged. No displays give "[]", and the comma test
// works as in text(): a length above 1 means the list already has an entry.
JsonObjectText canvasObject(const std::vector<std::string>& displays) {
  std::string list = "[";
  for (const auto& display : displays)
    list += (list.size() > 1 ? "," : "") + display;
  list += "]";
  return JsonObjectText(
      {{"id", "\"cv1\""},
       {"title", "\"{1}  Top\""},
       {"layerData", R"({"#fe0002":{"name":"{Engrave}","order":1,"visible":true}})"},
       {"displays", list},
       {"groupData", "{}"}});
}

// The id "cv1" appears as canvasId and as the key in the device's map, and canvasObject uses it
// too. Change them together, or the device entry no longer belongs to the canvas. Several canvases
// from canvasObject share this id unless the caller sets others.
JsonObjectText documentObject(const std::vector<std::string>& canvases) {
  std::string list = "[";
  for (const auto& canvas : canvases)
    list += (list.size() > 1 ? "," : "") + canvas;
  list += "]";
  return JsonObjectText(
      {{"canvasId", "\"cv1\""},
       {"canvas", list},
       {"extId", "\"P2S\""},
       {"extName", "\"xTool P2S\""},
       {"version", "\"2.0\""},
       {"device", R"({"id":"dev","data":{"dataType":"Map","value":[["cv1",{"mode":"LASER_PLANE",)"
                  R"("data":{"LASER_PLANE":{"material":7}}}]]}})"}});
}

// Puts one element of each kind in kAllKinds on a single canvas, with the optional fields
// included, so flat and 3D elements stand side by side.
std::string allKindsDocument() {
  std::vector<std::string> displays;
  for (const auto kind : kAllKinds)
    displays.push_back(elementObject(kind).text());
  return documentObject({canvasObject(displays).text()}).text();
}

}  // namespace vf::xcs::testing
