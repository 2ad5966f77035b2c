// The 3MF model reader. Input that starts like a ZIP archive is read as a whole package;
// anything else as the text of a root model part, read twice, whole and with its mesh lists
// lifted out in tiny runs: both reads must fail, or both succeed with the same meshes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/threemf/package/detail/component_flattener.h"
#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/package_reader.h"

namespace {

using namespace vf::threemf;

std::optional<detail::PartContent> readPart(const std::vector<std::byte>& input,
                                            const detail::SplitOptions& split) {
  std::vector<std::byte> bytes = input;
  try {
    return detail::readModelPart(bytes, "/3D/3dmodel.model", 0, true, split);
  } catch (const ModelError&) {
    return std::nullopt;
  }
}

bool sameMeshes(const detail::PartContent& a, const detail::PartContent& b) {
  if (a.meshes.size() != b.meshes.size() || a.objects.size() != b.objects.size()) return false;
  for (std::size_t i = 0; i < a.meshes.size(); ++i) {
    const Mesh& x = a.meshes[i];
    const Mesh& y = b.meshes[i];
    if (x.vertices != y.vertices || x.triangleProperties != y.triangleProperties ||
        x.triangles.size() != y.triangles.size()) {
      return false;
    }
    for (std::size_t t = 0; t < x.triangles.size(); ++t) {
      if (x.triangles[t].v1 != y.triangles[t].v1 || x.triangles[t].v2 != y.triangles[t].v2 ||
          x.triangles[t].v3 != y.triangles[t].v3) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(data),
                               reinterpret_cast<const std::byte*>(data) + size);
  ReaderLimits limits;
  limits.maxPartBytes = 16 << 20;
  limits.maxTotalPartBytes = 32 << 20;
  limits.maxComponentReferences = 100'000;
  limits.maxStoredTransforms = 200'000;
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    try {
      loadModel(std::make_shared<const std::vector<std::byte>>(std::move(bytes)), limits);
    } catch (const ModelError&) {
      // The reader's one error for any bad input.
    }
    return 0;
  }

  std::optional<detail::PartContent> whole = readPart(bytes, {SIZE_MAX, SIZE_MAX});
  const std::optional<detail::PartContent> split = readPart(bytes, {0, 64});
  if (whole.has_value() != split.has_value()) std::abort();
  if (whole && !sameMeshes(*whole, *split)) std::abort();
  if (!whole) return 0;
  // The part flattened on its own: references to other parts name nothing.
  detail::LoadedParts loaded;
  loaded.parts.push_back(std::move(*whole));
  loaded.meshOffsets = {0};
  loaded.partIndex = [](const std::string& name) -> std::optional<std::size_t> {
    if (name == "/3D/3dmodel.model") return 0;
    return std::nullopt;
  };
  try {
    detail::flattenBuild(loaded, limits);
  } catch (const ModelError&) {
  }
  return 0;
}
