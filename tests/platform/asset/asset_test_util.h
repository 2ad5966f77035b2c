/*
 * Builds STL input for tests and reads back the meshes that come out. A list of facets, such as a
 * cube's, is turned into binary or ASCII STL, and the ASCII text can be viewed as bytes. On the
 * way back, typed helpers copy one vertex attribute or the triangle indices out of a mesh into
 * plain vectors, so tests need not care about strides or index widths.
 */
#pragma once
// Small STL writers and mesh inspectors shared by the asset tests.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/asset/mesh_asset.h"

namespace vf::asset::test {

struct Facet {
  glm::vec3 normal;
  glm::vec3 a, b, c;
};

// The 12 facets of an axis-aligned cube from 0 to `size`, wound outward, with true normals.
inline std::vector<Facet> cubeFacets(float size = 1.0f) {
  // Bits 0, 1 and 2 of the corner number choose x, y and z: corner 5 (binary 101) is (size, 0,
  // size).
  const auto corner = [size](int i) {
    return glm::vec3(i & 1 ? size : 0.0f, i & 2 ? size : 0.0f, i & 4 ? size : 0.0f);
  };
  // Each face: outward normal and four corners counter-clockwise seen from outside.
  const struct {
    glm::vec3 n;
    int q[4];
  } faces[] = {{{0, 0, -1}, {0, 2, 3, 1}}, {{0, 0, 1}, {4, 5, 7, 6}},  {{0, -1, 0}, {0, 1, 5, 4}},
               {{0, 1, 0}, {2, 6, 7, 3}},  {{-1, 0, 0}, {0, 4, 6, 2}}, {{1, 0, 0}, {1, 3, 7, 5}}};
  std::vector<Facet> facets;
  // Splits each quad along its first diagonal, so {0, 2, 3, 1} gives triangles 0-2-3 and 0-3-1,
  // both keeping the outward winding.
  for (const auto& f : faces) {
    facets.push_back({f.n, corner(f.q[0]), corner(f.q[1]), corner(f.q[2])});
    facets.push_back({f.n, corner(f.q[0]), corner(f.q[2]), corner(f.q[3])});
  }
  return facets;
}

// A binary STL: 80-byte header (padded `header`), the count (`declared` or the real one),
// 50 bytes per facet.
inline std::vector<std::byte> binarySTL(const std::vector<Facet>& facets,
                                        std::string_view header = "binary",
                                        std::optional<std::uint32_t> declared = std::nullopt) {
  // Zero-filled, which supplies the header padding and the attribute counts. The size follows the
  // real facets even if `declared` disagrees; the cube takes 84 + 50 * 12 = 684 bytes.
  std::vector<std::byte> bytes(84 + 50 * facets.size());
  std::memcpy(bytes.data(), header.data(), std::min<std::size_t>(header.size(), 80));
  const std::uint32_t count = declared.value_or(static_cast<std::uint32_t>(facets.size()));
  std::memcpy(bytes.data() + 80, &count, 4);
  std::byte* at = bytes.data() + 84;
  for (const auto& f : facets) {
    // Four vectors of 12 bytes make 48; the skipped attribute count completes the 50.
    for (const glm::vec3* v : {&f.normal, &f.a, &f.b, &f.c}) {
      std::memcpy(at, v, 12);
      at += 12;
    }
    at += 2;  // attribute byte count 0
  }
  return bytes;
}

inline std::string numberText(float value) {
  char buffer[32];
  // The shortest text that reads back as the same float, whatever the locale. No terminator is
  // written, so the end must come from `result.ptr`.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// ASCII STL text of one solid, with "\n" between lines.
inline std::string asciiSTL(std::string_view name, const std::vector<Facet>& facets) {
  std::string text = "solid " + std::string(name) + "\n";
  const auto vec = [](const glm::vec3& v) {
    return numberText(v.x) + " " + numberText(v.y) + " " + numberText(v.z);
  };
  for (const auto& f : facets) {
    text += "  facet normal " + vec(f.normal) + "\n    outer loop\n";
    for (const glm::vec3* v : {&f.a, &f.b, &f.c})
      text += "      vertex " + vec(*v) + "\n";
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid " + std::string(name) + "\n";
}

// A view, not a copy: `text` must outlive the span.
inline std::span<const std::byte> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Copies by stride, so interleaved and tightly packed attributes read alike. `Vec` must have the
// byte size of `format`. The result is empty if the mesh has no data under that name and format.
template <typename Vec>
std::vector<Vec> attributeValues(const Mesh& mesh, std::string_view name, VertexFormat format) {
  std::vector<Vec> values;
  auto data = mesh.vertexAttributeData(name, format);
  if (!data) return values;
  values.resize(mesh.vertexCount());
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::memcpy(&values[i], data->start + i * data->stride, sizeof(Vec));
  }
  return values;
}

inline std::vector<glm::vec3> positionsOf(const Mesh& mesh) {
  return attributeValues<glm::vec3>(mesh, vertexAttributePosition, VertexFormat::float3);
}
inline std::vector<glm::vec3> normalsOf(const Mesh& mesh) {
  return attributeValues<glm::vec3>(mesh, vertexAttributeNormal, VertexFormat::float3);
}
inline std::vector<glm::vec2> texcoordsOf(const Mesh& mesh) {
  return attributeValues<glm::vec2>(mesh, vertexAttributeTexcoord, VertexFormat::float2);
}

// All indices of the mesh's triangle submeshes, in order.
inline std::vector<std::uint32_t> triangleIndices(const Mesh& mesh) {
  std::vector<std::uint32_t> indices;
  for (const auto& submesh : mesh.submeshes()) {
    if (submesh.geometryType() != GeometryType::triangles) continue;
    for (std::size_t i = 0; i < submesh.indexCount(); ++i)
      indices.push_back(submesh.index(i));
  }
  return indices;
}

// Leftover indices are dropped by the division: 4 indices count as 1 triangle. Objects without a
// mesh add nothing.
inline std::size_t triangleCount(const MeshAsset& asset) {
  std::size_t count = 0;
  for (const auto& object : asset.objects) {
    if (object.mesh) count += triangleIndices(*object.mesh).size() / 3;
  }
  return count;
}

}  // namespace vf::asset::test
