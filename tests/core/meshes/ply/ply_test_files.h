#pragma once
// Small PLY and ASC files written by the tests: header lines given literally, binary bodies
// appended value by value in little-endian order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/meshes/ply/ply_parser.h"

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

// A file in a fresh directory that is removed with this object.
class TemporaryFile {
 public:
  TemporaryFile(std::string_view name, std::string_view contents) {
    char pattern[] = "/tmp/vf-meshes-test-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    path_ = directory_ / std::string(name);
    std::ofstream(path_, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path path_;
};

}  // namespace vf::testing
