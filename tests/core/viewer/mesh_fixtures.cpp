/*
 * Builds STL files in memory as strings, binary or ASCII, from a plain list of triangles. The
 * binary writer can declare a count that differs from what it writes, which makes truncated or
 * inconsistent files possible. Both writers store zero normals, so a reader has to work them out
 * from the corner order, and the box helper therefore winds its faces outward.
 */
#include "tests/core/viewer/mesh_fixtures.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <fstream>

namespace vf::testing {
namespace {

// The bytes go out in the machine's own order, so the files match the little-endian STL layout
// only on a little-endian host.
void appendFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

// Without a precision, to_chars writes the shortest digits that read back as the same float,
// whatever the locale: 1 becomes "1e+00".
std::string numberText(float value) {
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string binarySTL(const std::vector<Triangle>& triangles, std::string_view header,
                      std::optional<std::uint32_t> declaredCount,
                      std::optional<std::size_t> keepTriangles) {
  std::string out(header.substr(0, 80));
  out.resize(80, ' ');
  const std::uint32_t count = declaredCount.value_or(static_cast<std::uint32_t>(triangles.size()));
  char countBytes[4];
  std::memcpy(countBytes, &count, 4);
  out.append(countBytes, 4);
  // The cap keeps the loop inside the list when more triangles are asked for than exist. The
  // declared count is not changed by it. Each triangle written takes 12 + 36 + 2 = 50 bytes, so a
  // full box is 84 + 12 * 50 = 684 bytes.
  const std::size_t keep = std::min(keepTriangles.value_or(triangles.size()), triangles.size());
  for (std::size_t t = 0; t < keep; ++t) {
    for (int k = 0; k < 3; ++k)
      appendFloat(out, 0);  // normal left to the reader
    for (const auto& corner : triangles[t]) {
      for (int k = 0; k < 3; ++k)
        appendFloat(out, corner[k]);
    }
    out.append(2, '\0');
  }
  return out;
}

std::vector<Triangle> boxTriangles(const glm::vec3& min, const glm::vec3& max) {
  // The bits of the index choose the maximum for x, y and z in turn: corner 5 is binary 101, so it
  // takes max.x, min.y and max.z.
  const auto corner = [&](int i) {
    return glm::vec3(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
  };
  // Each face as four corner indices, counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Triangle> out;
  for (const auto& f : faces) {
    // Both halves start at the face's first corner and keep its order, so they keep its winding:
    // {0, 2, 3, 1} gives 0, 2, 3 and 0, 3, 1.
    out.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    out.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
  }
  return out;
}

std::string asciiSTL(const std::vector<Triangle>& triangles, std::string_view name,
                     std::string_view lineEnd, bool upperCase) {
  // Only the letters a to z change. The vertex line passes through here whole, so its exponents
  // change too and "1e+00" becomes "1E+00", while the solid's name is added outside and keeps its
  // case.
  const auto word = [upperCase](std::string text) {
    if (upperCase) {
      for (auto& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return text;
  };
  std::string out = word("solid ") + std::string(name) + std::string(lineEnd);
  for (const auto& t : triangles) {
    out += "  " + word("facet normal") + " 0 0 0" + std::string(lineEnd);
    out += "    " + word("outer loop") + std::string(lineEnd);
    for (const auto& v : t) {
      out += "      " +
             word("vertex " + numberText(v.x) + " " + numberText(v.y) + " " + numberText(v.z)) +
             std::string(lineEnd);
    }
    out += "    " + word("endloop") + std::string(lineEnd) + "  " + word("endfacet") +
           std::string(lineEnd);
  }
  out += word("endsolid ") + std::string(name) + std::string(lineEnd);
  return out;
}

}  // namespace vf::testing
