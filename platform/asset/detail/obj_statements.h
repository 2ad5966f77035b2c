#pragma once
// Lines of OBJ text as the statements the reader builds meshes from, as tinyobjloader's
// streaming reader (LoadObjWithCallback) reports them; big texts are read in parts of whole
// lines on the shared pool. The common lines (plain "v", "vn", "vt" and "f") are read by a
// parser of our own, every other line by tinyobjloader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vf::asset::detail {

// One face corner as written: 1-based, negative counting back, 0 when absent.
struct OBJCorner {
  std::int32_t v = 0;
  std::int32_t t = 0;
  std::int32_t n = 0;
  bool operator==(const OBJCorner&) const = default;
};

// What a run of lines says, in order. Consecutive statements of one kind form one run: its
// values are the next `count` entries of that kind's list. Object, group and material runs
// are one statement each whose text is names[count]: the rest of an "o" or "usemtl" line as
// written, the names of a "g" line joined by single spaces.
struct OBJStatements {
  enum class Kind : std::uint8_t { position, normal, texcoord, face, object, group, material };
  struct Run {
    Kind kind;
    std::uint32_t count;
    bool operator==(const Run&) const = default;
  };

  std::vector<Run> runs;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> texcoords;  // u and v; a third coordinate is read and dropped
  std::vector<std::uint32_t> faceSizes;
  std::vector<OBJCorner> corners;  // faceSizes[i] per face, in order
  std::vector<std::string> names;

  void add(Kind kind, std::uint32_t count = 1);
};

// Reads one line (without its line end) when it is empty, a comment, or a "v", "vn", "vt" or
// "f" line in the plain form writers use, recording what tinyobjloader would report for it
// (coordinates correctly rounded, where tinyobjloader's may be one unit in the last place
// off). Returns false for any other line, leaving `out` as it was: such lines go to
// tinyobjloader.
bool readCommonOBJLine(std::string_view line, OBJStatements& out);

// Appends the statements of whole lines of text as tinyobjloader alone reports them.
void readOBJLinesWithTinyObj(std::string_view lines, OBJStatements& out);

constexpr std::size_t objBytesPerPart = std::size_t{1} << 19;

// The statements of `text`, in order, in parts of whole lines: a part runs to the first line
// end at or past `bytesPerPart` bytes from its start.
std::vector<OBJStatements> parseOBJStatements(std::string_view text,
                                              std::size_t bytesPerPart = objBytesPerPart);

}  // namespace vf::asset::detail
