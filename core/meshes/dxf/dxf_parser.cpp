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

// The text's groups must not outlive it; the three walks run while it is alive.
DXFDocument parseWithoutCarriageReturns(std::string_view text) {
  const auto groups = dxf::readGroups(text);
  DXFDocument document;
  document.lineTypes = dxf::readLineTypes(groups);
  document.units = dxf::readUnits(groups);
  document.entities = dxf::readEntities(groups);
  return document;
}

void removeCarriageReturns(std::string& text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

// The bytes without carriage returns, compacted in place; answers the new length.
std::size_t removeCarriageReturns(char* data, std::size_t size) {
  return static_cast<std::size_t>(std::remove(data, data + size, '\r') - data);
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
  if (text.find('\r') == std::string_view::npos) return parseWithoutCarriageReturns(text);
  std::string copy(text);
  removeCarriageReturns(copy);
  return parseWithoutCarriageReturns(copy);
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
    char* const start = data + (body.data() - raw.data());
    return parseWithoutCarriageReturns({start, removeCarriageReturns(start, body.size())});
  }
  std::string decoded = text::latin1ToUtf8(body);
  bytes = {};
  removeCarriageReturns(decoded);
  return parseWithoutCarriageReturns(decoded);
}

}  // namespace vf
