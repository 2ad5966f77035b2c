// Feeds arbitrary text to the OBJ reader, then checks what every loader relies on: finite
// positions, indices inside the mesh, attributes covering every vertex, and generated normals
// that are finite unit vectors at the OBJ and STL crease thresholds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/asset/mesh_asset.h"
#include "platform/asset/obj_reader.h"

namespace {

void checkFloat3(const vf::asset::Mesh& mesh, std::string_view name, bool unit) {
  const auto data = mesh.vertexAttributeData(name, vf::asset::VertexFormat::float3);
  if (!data) return;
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
  const MeshAsset asset = readOBJ(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& object : asset.objects) {
    if (!object.mesh) std::abort();
    const Mesh& mesh = *object.mesh;
    if (!mesh.vertexAttributeData(vertexAttributePosition, VertexFormat::float3)) std::abort();
    checkFloat3(mesh, vertexAttributePosition, false);
    for (const auto& submesh : mesh.submeshes()) {
      if (submesh.geometryType() != GeometryType::triangles || submesh.indexCount() % 3 != 0) {
        std::abort();
      }
      const auto largest = submesh.maximumIndex();
      if (largest && *largest >= mesh.vertexCount()) std::abort();
    }
    for (float threshold : {0.78539813f, 0.0f}) {
      Mesh copy = mesh;
      addNormals(copy, threshold);
      checkFloat3(copy, vertexAttributeNormal, true);
    }
  }
  return 0;
}
