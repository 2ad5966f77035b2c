#pragma once
// Small STL and OBJ files made in the tests: a temporary folder, a binary STL writer with a
// chosen header and declared count, and the triangles of a few shapes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/url/url.h"
#include "tests/support/temp_folder.h"

namespace vf::testing {

using Triangle = std::array<glm::vec3, 3>;

// A binary STL: an 80-byte header (the text, padded with spaces), the declared triangle count
// (the real one unless given) and 50 bytes per triangle, of which `keepTriangles` are written.
std::string binarySTL(const std::vector<Triangle>& triangles, std::string_view header = "binary",
                      std::optional<std::uint32_t> declaredCount = std::nullopt,
                      std::optional<std::size_t> keepTriangles = std::nullopt);

// The twelve triangles of the axis-aligned box from `min` to `max`, wound outward.
std::vector<Triangle> boxTriangles(const glm::vec3& min, const glm::vec3& max);

// The same as ASCII STL of one solid, with the line ending and keyword case given.
std::string asciiSTL(const std::vector<Triangle>& triangles, std::string_view name,
                     std::string_view lineEnd = "\n", bool upperCase = false);

}  // namespace vf::testing
