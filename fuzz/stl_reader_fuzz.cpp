// Feeds arbitrary bytes to the STL reader, then checks what every loader relies on: finite
// positions and unit normals on three vertices per triangle, and normals that stay finite when
// generated again at the STL and OBJ crease thresholds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/asset/mesh_asset.h"
#include "platform/asset/stl_reader.h"

namespace {

void checkFloats(const vf::asset::Mesh& mesh, std::string_view name, bool unit) {
  const auto data = mesh.vertexAttributeData(name, vf::asset::VertexFormat::float3);
  if (!data) std::abort();
  for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
    float xyz[3];
    std::memcpy(xyz, data->start + v * data->stride, sizeof xyz);
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) std::abort();
    const float length = std::sqrt(xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2]);
    if (unit && std::abs(length - 1.0f) > 1e-3f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::asset;
  const MeshAsset asset = readSTL(std::span(reinterpret_cast<const std::byte*>(data), size));
  std::size_t triangles = 0;
  for (const auto& object : asset.objects) {
    if (!object.mesh) continue;
    const Mesh& mesh = *object.mesh;
    if (mesh.vertexCount() == 0 || mesh.vertexCount() % 3 != 0) std::abort();
    triangles += mesh.vertexCount() / 3;
    checkFloats(mesh, vertexAttributePosition, false);
    checkFloats(mesh, vertexAttributeNormal, true);
    for (float threshold : {0.0f, 0.78539813f}) {
      Mesh copy = mesh;
      addNormals(copy, threshold);
      checkFloats(copy, vertexAttributeNormal, true);
    }
  }
  // A triangle takes 50 bytes of a binary file, and at least one "vertex x y z" of a text one.
  if (triangles > size / 12 + 1) std::abort();
  return 0;
}
