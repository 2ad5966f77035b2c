// Arbitrary bytes as an XCS project, loaded the way the viewer loads one and thumbnailed the way
// the thumbnailer does up to the render: the decoded document, its scene (a row of plates or the
// first 3D canvas), the file information, the camera the snapshot draws from and the snapshot's
// level of detail. The only failure allowed is the decoder's XCSParseError. The loader ignores
// the colour mode and the viewer and the thumbnailer both draw XCS projects in XCSColorScene,
// so one load per input covers both.
//
// A result has a scene with a camera, XCS file information and the flat or 3D capabilities; its
// nodes and vertices stay within what the scene budget lets through plus a bounded amount per
// input byte; every index of every geometry names one of its vertices; what the load prints
// grows at most linearly with the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/viewer/model_colors.h"
#include "core/viewer/thumbnail_provider.h"
#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_file_loader.h"
#include "core/xcs/xcs_model_file_type.h"
#include "core/xcs/xcs_scene_budget.h"
#include "platform/render/level_of_detail.h"

namespace {

using namespace vf;

// A thumbnail of 256 points at 2 pixels a point, 4 samples a pixel, as the thumbnailer asks.
constexpr int kSnapshotSide = 512;
constexpr int kSnapshotSamples = 4;

// Per input byte, far more than any element needs (an ellipse is 65 points, a glyph some
// hundred vertices, an embedded STL triangle 3 vertices for 50 bytes); the fixed part covers
// the plates' grids and the 3D canvas's block, grid and labels.
constexpr std::int64_t kNodesPerByte = 64;
constexpr std::int64_t kVerticesPerByte = 1024;
constexpr std::int64_t kFixedVertices = 1'000'000;
constexpr std::int64_t kFixedNodes = 100'000;
constexpr std::size_t kPrintedBytesPerByte = 16;
constexpr std::size_t kFixedPrintedBytes = 64 * 1024;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Tally {
  std::int64_t nodes = 0;
  std::int64_t vertices = 0;
};

void checkGeometry(const scene::Geometry& geometry, Tally& tally) {
  const auto vertices = geometry.source(scene::Semantic::vertex);
  const std::int64_t count = vertices ? vertices->vectorCount() : 0;
  tally.vertices += count;
  for (const auto& element : geometry.elements()) {
    for (std::int64_t i = 0; i < element->indexCount(); ++i)
      check(element->index(i) < static_cast<std::uint64_t>(count));
  }
}

void walk(const scene::Node& node, Tally& tally) {
  ++tally.nodes;
  if (const auto& geometry = node.geometry()) checkGeometry(*geometry, tally);
  for (const auto& child : node.childNodes())
    walk(*child, tally);
}

void checkResult(const SceneLoadResult& result, std::size_t size) {
  check(result.scene != nullptr && result.colorController != nullptr);
  check(result.fileInfo.has_value() && result.capabilities.has_value());
  const XCSFileInfo* info = result.fileInfo->asXCS();
  check(info != nullptr && info->machineName.has_value() && info->canvasCount >= 0);
  for (const auto& layer : info->layers)
    check(layer.objectCount >= 0);
  // A scene drawn from a 3D canvas means a 3D project; a flat project keeps the flat controls.
  if (!info->is3D) check(*result.capabilities == XCSModelFileType());

  Tally tally;
  walk(*result.scene->rootNode(), tally);
  const auto bytes = static_cast<std::int64_t>(size);
  check(tally.nodes <=
        static_cast<std::int64_t>(kMaxScenePathPoints) / 2 + kFixedNodes + kNodesPerByte * bytes);
  check(tally.vertices <=
        static_cast<std::int64_t>(kMaxScenePathPoints) + kFixedVertices + kVerticesPerByte * bytes);
}

void thumbnail(scene::Scene& scene) {
  const scene::Node* pointOfView = ThumbnailProvider::firstCameraChild(scene);
  check(pointOfView != nullptr);
  render::simplifyForSnapshot(scene, pointOfView, kSnapshotSide, kSnapshotSide, kSnapshotSamples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  xcs::DiagnosticLineCapture capture;
  try {
    SceneLoadResult result = XCSFileLoader::loadBytes(bytes, XCSColorScene());
    checkResult(result, size);
    thumbnail(*result.scene);
  } catch (const XCSParseError&) {
    check(!capture.lines().empty());
  }
  std::size_t printed = 0;
  for (const auto& line : capture.lines())
    printed += line.size() + 1;
  check(printed <= kFixedPrintedBytes + kPrintedBytesPerByte * size);
  return 0;
}
