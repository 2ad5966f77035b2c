// The PLY header: format, elements and properties, up to the "end_header" marker.

#include <algorithm>
#include <cstring>

#include "core/meshes/ply/detail/text_scan.h"
#include "core/meshes/ply/ply_parser.h"
#include "platform/text/number_parsing.h"

namespace vf {
namespace {

using meshes::detail::TextEncoding;
using ScalarType = PLYParser::Property::ScalarType;

constexpr std::string_view kMarker = "end_header";

// The byte length of the line break that starts at p: every one of U+000A to U+000D, U+0085,
// U+2028 and U+2029 breaks on its own, so CR LF leaves an empty line between.
std::size_t headerBreakAt(const char* p, const char* end, TextEncoding encoding) {
  // The cast matters where char is signed: a byte such as 0xE2 would be negative and pass the
  // ASCII test below.
  const auto c = static_cast<unsigned char>(*p);
  if (c >= 0x0A && c <= 0x0D) return 1;
  // Above ASCII: NEL, LS and PS.
  return c < 0x80 ? 0 : meshes::detail::lineEndAt(p, end, encoding);
}

// Splits the text at each break and drops the break itself. The rest after the last break is added
// even when empty, so the result has at least one line and parseHeader may use front() unchecked.
// "ply", CR, LF, "format" gives "ply", an empty line and "format". The lines are views into the
// caller's bytes, not copies.
std::vector<std::string_view> headerLines(std::string_view text, TextEncoding encoding) {
  std::vector<std::string_view> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* start = p;
  while (p != end) {
    const std::size_t n = headerBreakAt(p, end, encoding);
    if (n == 0) {
      ++p;
      continue;
    }
    lines.emplace_back(start, static_cast<std::size_t>(p - start));
    p += n;
    start = p;
  }
  lines.emplace_back(start, static_cast<std::size_t>(end - start));
  return lines;
}

// The words are views into the line, so whatever must outlive the file's bytes is copied into a
// std::string by the caller.
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> result;
  meshes::detail::TokenReader reader(line);
  std::string_view token;
  while (reader.next(token))
    result.push_back(token);
  return result;
}

// Reads a whole signed count: "+8" gives 8 and "-5" gives -5, which parseHeader raises to 0. A
// word that is not a number makes the header invalid.
std::int64_t parseCount(std::string_view token) {
  const auto value = text::parseInt64(token, {.allowLeadingPlus = true});
  if (!value) throw PLYParseError::invalidHeader();
  return *value;
}

// Needs at least three words, which parseHeader checks first. "property list uchar int
// vertex_indices" gives count type uint8, item type int32 and the name from the fifth word;
// "property float x" gives float32 and "x". A list line that stops early leaves its item type or
// name empty but still yields a property.
PLYParser::Property propertyFrom(const std::vector<std::string_view>& words) {
  PLYParser::Property property;
  if (words[1] == "list") {
    property.isList = true;
    property.countType = PLYParser::Property::scalarType(words[2]);
    if (words.size() >= 4) property.type = PLYParser::Property::scalarType(words[3]);
    if (words.size() >= 5) property.name = std::string(words[4]);
  } else {
    property.type = PLYParser::Property::scalarType(words[1]);
    property.name = std::string(words[2]);
  }
  return property;
}

// Finds the property for one role, or -1. Candidates form the outer loop, so their order outranks
// the header's: with "r" at index 3 and "red" at index 6, the red role gets 6.
std::int64_t firstRole(const std::vector<PLYParser::Property>& properties,
                       std::initializer_list<std::string_view> candidates) {
  for (const auto candidate : candidates) {
    for (std::size_t i = 0; i < properties.size(); ++i) {
      const auto& property = properties[i];
      // Lists and properties of unknown type are passed over, so a returned index refers to a
      // property whose type has a value. The VertexLayout constructor depends on this when it
      // dereferences red's type.
      if (!property.isList && property.type && property.name == candidate) {
        return static_cast<std::int64_t>(i);
      }
    }
  }
  return -1;
}

PLYParser::FaceLayout faceLayoutOf(const PLYParser::Element& face) {
  PLYParser::FaceLayout layout;
  layout.count = face.count;
  const auto& properties = face.properties;
  auto named = std::find_if(properties.begin(), properties.end(), [](const auto& p) {
    return p.isList && (p.name == "vertex_indices" || p.name == "vertex_index");
  });
  // With neither usual name present, the first list of any name stands in for the vertex indices.
  if (named == properties.end()) {
    named =
        std::find_if(properties.begin(), properties.end(), [](const auto& p) { return p.isList; });
  }
  if (named != properties.end()) {
    layout.listIndex = named - properties.begin();
    // An unknown type word keeps the layout's default width, 1 byte for the count and 4 for an
    // index. "list uchar ushort" gives 1 and 2.
    if (named->countType) layout.countByteWidth = PLYParser::Property::byteWidth(*named->countType);
    if (named->type) layout.indexByteWidth = PLYParser::Property::byteWidth(*named->type);
  }
  return layout;
}

// Where the body starts: after the marker, one CR if present, then one LF if present.
std::int64_t bodyOffsetAfter(std::span<const std::byte> data, std::size_t marker) {
  std::size_t offset = marker + kMarker.size();
  // At most one CR and one LF are taken, because a further byte of the same value may already be
  // binary data. A marker at byte 100 followed by CR LF puts the body at 100 + 10 + 2 = 112.
  if (offset < data.size() && data[offset] == std::byte{'\r'}) ++offset;
  if (offset < data.size() && data[offset] == std::byte{'\n'}) ++offset;
  return static_cast<std::int64_t>(offset);
}

}  // namespace

std::optional<PLYParser::Property::ScalarType> PLYParser::Property::scalarType(
    std::string_view typeName) {
  struct Name {
    std::string_view word;
    ScalarType type;
  };
  static constexpr Name kNames[] = {
      {"char", ScalarType::int8},      {"int8", ScalarType::int8},
      {"uchar", ScalarType::uint8},    {"uint8", ScalarType::uint8},
      {"short", ScalarType::int16},    {"int16", ScalarType::int16},
      {"ushort", ScalarType::uint16},  {"uint16", ScalarType::uint16},
      {"int", ScalarType::int32},      {"int32", ScalarType::int32},
      {"uint", ScalarType::uint32},    {"uint32", ScalarType::uint32},
      {"float", ScalarType::float32},  {"float32", ScalarType::float32},
      {"double", ScalarType::float64}, {"float64", ScalarType::float64},
  };
  for (const auto& name : kNames) {
    if (name.word == typeName) return name.type;
  }
  return std::nullopt;
}

int PLYParser::Property::byteWidth(ScalarType type) {
  switch (type) {
    case ScalarType::int8:
    case ScalarType::uint8:
      return 1;
    case ScalarType::int16:
    case ScalarType::uint16:
      return 2;
    case ScalarType::int32:
    case ScalarType::uint32:
    case ScalarType::float32:
      return 4;
    case ScalarType::float64:
      return 8;
  }
  // Reached only by a value outside the enum, since each named type returns above.
  return 0;
}

PLYParser::VertexLayout::VertexLayout(std::int64_t vertexCount, std::vector<Property> props)
    : count(vertexCount), properties(std::move(props)) {
  // The lookups must use the member, because props has already been moved from.
  xi = firstRole(properties, {"x"});
  yi = firstRole(properties, {"y"});
  zi = firstRole(properties, {"z"});
  nxi = firstRole(properties, {"nx"});
  nyi = firstRole(properties, {"ny"});
  nzi = firstRole(properties, {"nz"});
  ri = firstRole(properties, {"red", "r", "diffuse_red"});
  gi = firstRole(properties, {"green", "g", "diffuse_green"});
  bi = firstRole(properties, {"blue", "b", "diffuse_blue"});
  // Red alone decides how colour values are classed; green and blue types are not consulted.
  // Without a red property the flag stays false.
  if (ri >= 0) {
    const auto type = *properties[static_cast<std::size_t>(ri)].type;
    colorIsFloat = type == ScalarType::float32 || type == ScalarType::float64;
  }
  hasListProperty =
      std::any_of(properties.begin(), properties.end(), [](const Property& p) { return p.isList; });
}

// Works in three steps: locate the marker, walk the lines before it while collecting elements,
// then derive the vertex and face layouts from what was collected. The layouts come last because a
// later repeated declaration can still change a count or add properties.
PLYParser::ParsedHeader PLYParser::parseHeader(std::span<const std::byte> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  const std::size_t marker =
      bytes.size() < kMarker.size() ? std::string_view::npos : bytes.find(kMarker);
  if (marker == std::string_view::npos) throw PLYParseError::invalidHeader();

  // A leading UTF-8 byte-order mark is not part of the first line.
  std::string_view text = bytes.substr(0, marker);
  // Only the text view is shortened; marker stays an offset into data, so the body offset needs no
  // correction for these three bytes.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const TextEncoding encoding = meshes::detail::classifyText(text);
  const auto lines = headerLines(text, encoding);
  if (!meshes::detail::trimBlanks(lines.front(), encoding).starts_with("ply")) {
    throw PLYParseError::invalidHeader();
  }

  ParsedHeader header;
  // These are indices rather than pointers because push_back may reallocate the elements and leave
  // pointers dangling.
  std::optional<std::size_t> current;  // index into header.elements
  std::optional<std::size_t> vertexElement;
  std::optional<std::size_t> faceElement;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto words = tokens(meshes::detail::trimBlanks(lines[i], encoding));
    if (words.empty()) continue;
    // A header with no format line keeps the default, ASCII.
    if (words[0] == "format") {
      if (words.size() < 2) throw PLYParseError::invalidHeader();
      if (words[1] == "ascii") {
        header.format = Format::ascii;
      } else if (words[1] == "binary_little_endian") {
        header.format = Format::binaryLittle;
      } else {
        throw PLYParseError::unsupportedFormat(std::string(words[1]));
      }
    } else if (words[0] == "element") {
      if (words.size() < 3) throw PLYParseError::invalidHeader();
      const std::int64_t count = std::max<std::int64_t>(parseCount(words[2]), 0);
      // A repeated vertex or face element is the same element with a new count; any other
      // name starts a new element each time.
      std::optional<std::size_t>* known = words[1] == "vertex" ? &vertexElement
                                          : words[1] == "face" ? &faceElement
                                                               : nullptr;
      if (known != nullptr && known->has_value()) {
        header.elements[**known].count = count;
        // Later property lines now go to the existing element, even if others were declared in
        // between.
        current = *known;
        continue;
      }
      header.elements.push_back({std::string(words[1]), count, {}});
      current = header.elements.size() - 1;
      if (known != nullptr) *known = current;
    } else if (words[0] == "property") {
      // A property line that is too short, or that comes before the first element, is passed over
      // without an error.
      if (words.size() < 3 || !current) continue;
      header.elements[*current].properties.push_back(propertyFrom(words));
    }
  }

  if (!vertexElement || header.elements[*vertexElement].count <= 0) {
    throw PLYParseError::noVertices();
  }
  // This reference stays valid because no element is added from here on.
  const auto& vertex = header.elements[*vertexElement];
  // The layout takes its own copy of the properties, so header.elements stays complete for walking
  // the body.
  header.vertexLayout = VertexLayout(vertex.count, vertex.properties);
  if (faceElement && header.elements[*faceElement].count > 0) {
    header.faceLayout = faceLayoutOf(header.elements[*faceElement]);
  }
  header.bodyOffset = bodyOffsetAfter(data, marker);
  return header;
}

}  // namespace vf
