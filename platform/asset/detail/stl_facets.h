#pragma once
// What the binary and the ASCII STL readers share: the facet normal rule, and turning the
// triangles of one solid into an object.

#include <cmath>
#include <optional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/asset/mesh_asset.h"
#include "platform/asset/stl_reader.h"
#include "platform/io/read_file.h"

namespace vf::asset::detail {

// facetNormal for the triangles float cannot normalise exactly: computed in double.
glm::vec3 carefulFacetNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& stored);

// The unit normal from the winding of a, b, c; when that is degenerate the stored normal
// (normalised), and when that is unusable too, +Z. Float is exact enough while the squared
// length stays well inside its normal range; tiny, huge and degenerate triangles take the
// careful path.
inline glm::vec3 facetNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& stored) {
  const glm::vec3 cross = glm::cross(b - a, c - a);
  const float lengthSquared = glm::dot(cross, cross);
  if (lengthSquared > 1e-30f && lengthSquared < 1e30f) [[likely]] {
    return cross * (1.0f / std::sqrt(lengthSquared));
  }
  return carefulFacetNormal(a, b, c, stored);
}

bool isFinite(const glm::vec3& v);

// A solid's object: its mesh holds `positions` and `normals` (packed float3, three vertices
// per triangle; no "normal" attribute when `normals` is empty) and one triangle submesh,
// `triangles` when it indexes exactly those vertices in order; no mesh when there are no
// triangles.
MeshObject makeSolidObject(std::string name, ByteBuffer positions, ByteBuffer normals,
                           std::optional<Submesh> triangles = std::nullopt);

// A binary STL file whose size is exactly what its count needs, read in blocks straight into
// the mesh, without a copy of the whole file; as readSTL of its bytes would read it. None for
// any other file, and for one that shrank while it was read: the caller reads those whole.
std::optional<MeshAsset> readExactBinarySTLFile(const io::RegularFile& file,
                                                STLNormals normals = STLNormals::facet);

// Reads ASCII STL text into `asset`, one object per solid … endsolid. Returns the number of
// triangles read.
std::size_t readASCIISTL(std::string_view text, MeshAsset& asset,
                         STLNormals normals = STLNormals::facet);

}  // namespace vf::asset::detail
