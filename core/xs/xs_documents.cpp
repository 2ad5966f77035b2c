/*
 * Turns the JSON bytes of a project, device or canvas document into plain structs. Each of the
 * three entry points parses its bytes, then hands the root value to the decoder for that document,
 * which passes nested values on to smaller decoders given to the reader as functions. Errors
 * travel up as exceptions through all these levels, so a caller gets a complete record or none.
 * The canvas title is stored as read and is shortened only when a label is asked for.
 */
#include "core/xs/xs_documents.h"

#include <string_view>

#include "platform/json/decoding.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

using json::ObjectReader;
using json::Value;

// T is deduced from `fallback` alone, so callers pass a fully typed value, not a bare braced list.
// The fallback covers a missing or null member; a value of the wrong type still throws out of
// `optional`.
template <class T, class F>
T orDefault(const ObjectReader& object, std::string_view key, F&& decode, T fallback) {
  auto value = object.optional(key, decode);
  return value ? std::move(*value) : std::move(fallback);
}

// The object itself may be absent, but once present it needs its member: `"versionInfo": {}` fails
// the whole project.
XSProjectDTO::VersionInfo decodeVersionInfo(const Value& value) {
  const ObjectReader object(value);
  return {.appVersion = object.string("appVersion")};
}

XSProjectDTO::Modules decodeModules(const Value& value) {
  const ObjectReader object(value);
  return {.canvases = object.required("canvases", json::arrayOf(json::decodeString))};
}

XSProjectDTO decodeProject(const Value& value) {
  const ObjectReader object(value);
  XSProjectDTO project;
  project.projectName = object.string("projectName");
  project.activeCanvasId = object.optionalString("activeCanvasId");
  project.activeDeviceId = object.string("activeDeviceId");
  // Stays empty when absent instead of becoming a blank record: the file loader tests for its
  // presence to choose between `appVersion` and `version`.
  project.versionInfo = object.optional("versionInfo", decodeVersionInfo);
  project.version = object.string("version");
  project.modules = object.required("modules", decodeModules);
  return project;
}

XSDeviceDTO::XSCanvasProcessing decodeProcessing(const Value& value) {
  const ObjectReader object(value);
  return {.activeMode = object.optionalString("activeMode")};
}

XSDeviceDTO decodeDevice(const Value& value) {
  const ObjectReader object(value);
  XSDeviceDTO device;
  device.extId = object.string("extId");
  device.extName = object.string("extName");
  // One bad entry in the map fails the device document, while a missing map merely leaves the
  // optional empty.
  device.processing = object.optional("processing", json::mapOf(decodeProcessing));
  return device;
}

// Every member has a default, so `{}` gives an unnamed, visible layer of order 0. A missing name
// and an empty one can't be told apart afterwards, unlike a group's name, which stays optional.
XSCanvasDescriptor::XSLayer decodeLayer(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor::XSLayer layer;
  layer.name = object.optionalString("name").value_or("");
  layer.order = object.optionalInteger("order").value_or(0);
  layer.visible = object.optionalBoolean("visible").value_or(true);
  return layer;
}

XSCanvasDescriptor::XSGroup decodeGroup(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor::XSGroup group;
  group.groupName = object.optionalString("groupName");
  group.visible = object.optionalBoolean("visible").value_or(true);
  return group;
}

// The position defaults to the origin but the size has no default: `{"x": 5}` throws at `sizeX`,
// and the canvas fails with it.
XSCanvasDescriptor::XSExtendInfo::XSConsumable decodeConsumable(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor::XSExtendInfo::XSConsumable consumable;
  consumable.x = object.optionalNumber("x").value_or(0);
  consumable.y = object.optionalNumber("y").value_or(0);
  consumable.z = object.optionalNumber("z").value_or(0);
  consumable.sizeX = object.number("sizeX");
  consumable.sizeY = object.number("sizeY");
  consumable.sizeZ = object.number("sizeZ");
  return consumable;
}

XSCanvasDescriptor::XSExtendInfo decodeExtendInfo(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor::XSExtendInfo info;
  info.type = object.optionalString("type");
  info.consumable = object.optional("consumable", decodeConsumable);
  return info;
}

// These defaults must agree with the member initializers of XSChunkLayout. A canvas without
// "chunkLayout" gets the initializers and one with `{}` gets the values here; both must come out
// as 0, 1 and {0}.
XSCanvasDescriptor::XSChunkLayout decodeChunkLayout(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor::XSChunkLayout layout;
  layout.displayCount = object.optionalInteger("displayCount").value_or(0);
  layout.chunkCount = object.optionalInteger("chunkCount").value_or(1);
  // The fallback {0} stands in only for a missing or null list. An explicit `[]` counts as present
  // and stays empty.
  layout.chunkIndexes = orDefault(object, "chunkIndexes", json::arrayOf(json::decodeInteger),
                                  std::vector<std::int64_t>{0});
  return layout;
}

XSCanvasDescriptor decodeDescriptor(const Value& value) {
  const ObjectReader object(value);
  XSCanvasDescriptor descriptor;
  descriptor.id = object.string("id");
  descriptor.title = object.optionalString("title");
  descriptor.hidden = object.optionalBoolean("hidden").value_or(false);
  // A missing table becomes an empty map, so lookups by tag need no separate test for its
  // presence.
  descriptor.layerData = orDefault(object, "layerData", json::mapOf(decodeLayer),
                                   json::OrderedMap<XSCanvasDescriptor::XSLayer>{});
  descriptor.groupData = orDefault(object, "groupData", json::mapOf(decodeGroup),
                                   json::OrderedMap<XSCanvasDescriptor::XSGroup>{});
  descriptor.extendInfo = object.optional("extendInfo", decodeExtendInfo);
  descriptor.chunkLayout =
      orDefault(object, "chunkLayout", decodeChunkLayout, XSCanvasDescriptor::XSChunkLayout{});
  return descriptor;
}

// Tabs and the Unicode space separators: white space that is not a line break.
bool isHorizontalWhitespace(char32_t c) {
  // Line feed to carriage return, next line, and the line and paragraph separators. They are ruled
  // out first because the Unicode test alone would accept them, and a title would then lose its
  // leading or trailing line breaks.
  const bool lineBreak = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
  return !lineBreak && text::isUnicodeWhitespace(c);
}

// Works forwards in both passes, as UTF-8 is decoded from the front. For "  a b " the first pass
// stops at 2; the second moves `end` to 3 after "a" and to 5 after "b", which leaves "a b". Text
// that is all spaces gives an empty view. The result points into the argument and must not outlive
// it.
std::string_view trimHorizontalWhitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Decoding advances a copy, so `begin` still stands on the first code point to keep when the
    // loop breaks.
    std::size_t next = begin;
    if (!isHorizontalWhitespace(text::decodeUtf8(text, next))) break;
    begin = next;
  }
  // The last non-space code point ends the text.
  std::size_t end = begin;
  for (std::size_t position = begin; position < text.size();) {
    if (!isHorizontalWhitespace(text::decodeUtf8(text, position))) end = position;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

// Only the first closing brace counts: "{a} Plate" gives "Plate", while "{a}{b}" gives "{b}". A
// title that is present but empty is returned empty, not replaced by "Canvas".
std::string XSCanvasDescriptor::displayTitle() const {
  if (!title) return "Canvas";
  const std::string_view text = *title;
  if (text.empty() || text.front() != '{') return *title;
  const auto close = text.find('}');
  if (close == std::string_view::npos) return *title;
  // `close + 1` is at most the length of the text, so `substr` can't throw; a brace at the very
  // end gives an empty rest.
  const auto rest = trimHorizontalWhitespace(text.substr(close + 1));
  return rest.empty() ? "Canvas" : std::string(rest);
}

// The parsed document is a named local so that it lives until the decoder has finished with its
// root.
XSProjectDTO decodeXSProject(std::span<const std::byte> bytes) {
  const json::Document document(bytes);
  return decodeProject(document.root());
}

XSDeviceDTO decodeXSDevice(std::span<const std::byte> bytes) {
  const json::Document document(bytes);
  return decodeDevice(document.root());
}

XSCanvasDescriptor decodeXSCanvasDescriptor(std::span<const std::byte> bytes) {
  const json::Document document(bytes);
  return decodeDescriptor(document.root());
}

}  // namespace vf
