// The first byte picks the reader (even: STL, odd: OBJ); the rest is the file. Whatever the
// reader keeps is built into a scene the way the loaders build it, counted, and its plate
// fill triangulated from the positions, so every index the scene holds is checked in range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/viewer/detail/asset_scene.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/asset/obj_reader.h"
#include "platform/asset/stl_reader.h"

namespace {

void checkIndices(const vf::scene::Node& node) {
  if (const auto& geometry = node.geometry()) {
    const auto vertices = geometry->source(vf::scene::Semantic::vertex)->vectorCount();
    for (const auto& element : geometry->elements()) {
      for (std::int64_t i = 0; i < element->indexCount(); ++i) {
        if (element->index(i) >= static_cast<std::uint64_t>(vertices)) __builtin_trap();
      }
    }
  }
  for (const auto& child : node.childNodes())
    checkIndices(*child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);
  auto asset = data[0] % 2 == 0 ? vf::asset::readSTL(bytes) : vf::asset::readOBJ(bytes);
  const float crease = data[0] % 4 < 2 ? 0.0f : 0.78539813f;
  try {
    auto [scene, model] = vf::detail::makeAssetScene(
        asset, {.creaseThreshold = crease, .texcoords = true, .materialPerElement = true});
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
    vf::countGeometry(*scene->rootNode(), vertices, triangles);
    checkIndices(*scene->rootNode());
    (void)vf::makeThumbnailCameraNode(*model);
  } catch (const vf::Error&) {
    // Nothing renderable: the loaders' answer for such bytes.
  }

  // The first few positions as a plate outline: any order, any shape.
  std::vector<vf::scene::Vec3> outline;
  for (std::size_t i = 0; i + 12 <= bytes.size() && outline.size() < 64; i += 12) {
    vf::scene::Vec3 p;
    std::memcpy(&p[0], bytes.data() + i, sizeof p);
    outline.push_back(p);
  }
  if (const auto fill = vf::makePlateFillNode(outline, vf::Color{})) checkIndices(*fill);
  return 0;
}
