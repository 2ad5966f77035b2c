#include "core/meshes/dxf/dxf_parser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/meshes/dxf/detail/dxf_groups.h"
#include "core/meshes/dxf/detail/dxf_sections.h"
#include "core/viewer/scene_error.h"
#include "platform/io/read_file.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF\r\n";

// One pass over the groups (carriage returns are removed from the text in place) feeding the
// three walks, each group with the one after it.
DXFDocument parseInPlace(std::span<char> text) {
  dxf::GroupReader reader(text);
  dxf::LineTypeWalk lineTypes;
  dxf::UnitsWalk units;
  dxf::EntityWalk entities;
  auto group = reader.next();
  while (group) {
    const auto next = reader.next();
    const dxf::DXFGroup* ahead = next ? &*next : nullptr;
    lineTypes.feed(*group, ahead);
    units.feed(*group, ahead);
    entities.feed(*group, ahead);
    group = next;
  }
  return {entities.finish(), lineTypes.finish(), units.finish()};
}

// Most drawings are plain ASCII: skip to the first byte with the high bit set, eight at a time.
std::size_t firstNonASCII(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
    ++i;
  return i;
}

bool isUtf8(std::string_view bytes) {
  const std::size_t ascii = firstNonASCII(bytes);
  return ascii == bytes.size() || text::isValidUtf8(bytes.substr(ascii));
}

}  // namespace

DXFDocument DXFParser::parse(std::string_view text) const {
  std::string copy(text);
  return parseInPlace(copy);
}

DXFDocument DXFParser::parse(const Url& url) const {
  if (!url.isFileURL()) throw SceneError(SceneError::Case::notLocalFileURL);
  std::vector<std::byte> bytes = io::readRegularFile(url.path(), kMaxFileBytes);
  char* const data = reinterpret_cast<char*>(bytes.data());
  const std::string_view raw(data, bytes.size());
  if (raw.starts_with(kBinarySentinel)) {
    throw DXFParseError(DXFParseError::Case::unsupportedBinaryDXF);
  }
  const std::string_view body = text::stripUtf8ByteOrderMark(raw);
  if (isUtf8(body)) {
    // Parse in the file's own buffer: no copy of a large drawing.
    return parseInPlace({data + (body.data() - raw.data()), body.size()});
  }
  std::string decoded = text::latin1ToUtf8(body);
  bytes = {};
  return parseInPlace(decoded);
}

}  // namespace vf
