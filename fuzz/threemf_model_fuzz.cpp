// The 3MF model reader. Input that starts like a ZIP archive is read as a whole package;
// anything else as the text of a root model part, read three ways: whole, with its mesh lists
// lifted out in tiny runs, and as it streams in: all reads must fail, or all succeed with the
// same meshes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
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

// The same text read as it streams in, 64 bytes at a time, and whole when the streamed read
// hands it back.
std::optional<detail::PartContent> readStreamed(const std::vector<std::byte>& input,
                                                const detail::SplitOptions& split) {
  std::size_t at = 0;
  const detail::PartSource source = [&](std::span<char> into) {
    const std::size_t n = std::min({std::size_t{64}, into.size(), input.size() - at});
    if (n != 0) std::memcpy(into.data(), input.data() + at, n);
    at += n;
    return n;
  };
  try {
    auto content = detail::readStreamedModelPart(
        source, [](std::uint64_t) {}, "/3D/3dmodel.model", 0, true, split);
    if (content) return content;
  } catch (const ModelError&) {
    return std::nullopt;
  }
  return readPart(input, split);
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
  const std::optional<detail::PartContent> streamed = readStreamed(bytes, {0, 64});
  if (whole.has_value() != streamed.has_value()) std::abort();
  if (whole && !sameMeshes(*whole, *streamed)) std::abort();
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
