#pragma once
// Small PLY and ASC files written by the tests: header lines given literally, binary bodies
// appended value by value in little-endian order; the files go into temporary folders
// (vf::testing::TempFile).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/meshes/ply/ply_parser.h"
#include "tests/support/temp_folder.h"

namespace vf::testing {

inline std::vector<std::byte> bytesOf(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

// "ply", the given header lines, "end_header" and a line feed, each line ended by "\n".
inline std::string plyHeader(std::initializer_list<std::string_view> lines) {
  std::string text = "ply\n";
  for (const auto line : lines) {
    text += line;
    text += '\n';
  }
  return text + "end_header\n";
}

// Appends values as their little-endian bytes.
class LittleEndian {
 public:
  template <typename T>
  LittleEndian& put(T value) {
    static_assert(std::endian::native == std::endian::little);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    text_.append(bytes, sizeof(T));
    return *this;
  }
  template <typename T>
  LittleEndian& put(std::initializer_list<T> values) {
    for (const T v : values)
      put(v);
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

struct ParsedFile {
  PLYParser::ParsedHeader header;
  PLYParser::ParsedBody body;
};

// The header and the body reader its format names, as every caller runs them.
inline ParsedFile parsePLY(std::string_view file) {
  const auto bytes = bytesOf(file);
  ParsedFile parsed{PLYParser::parseHeader(bytes), {}};
  parsed.body = parsed.header.format == PLYParser::Format::binaryLittle
                    ? PLYParser::parseBinaryBody(bytes, parsed.header)
                    : PLYParser::parseASCIIBody(bytes, parsed.header);
  return parsed;
}

}  // namespace vf::testing
