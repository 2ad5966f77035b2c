#pragma once
// An OpenGL 3.3 core renderer of a scene graph, shared by the on-screen view and the offscreen
// snapshots. It draws into whatever framebuffer is bound when render() is called.
//
// What it draws: every visible node's geometry (hidden nodes are skipped with their
// subtrees), lit by the scene's own lights (there is no default light), with SceneKit's
// composition of the constant, Lambert, Phong and Blinn models in linear space and a manual
// sRGB encode at the end (the target framebuffer is not sRGB). Physically based materials are
// lit as Blinn. Opaque geometry is drawn first, then transparent geometry sorted back to front
// per node (lower renderingOrder first). Output colours are premultiplied by alpha.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/color.h"

namespace vf::scene {
class Scene;
class Node;
}  // namespace vf::scene

namespace vf::render {

struct FrameSettings {
  // Size of the target in device pixels.
  int pixelWidth = 1;
  int pixelHeight = 1;
  // Device pixels per logical pixel: point sizes are given in logical pixels.
  double devicePixelRatio = 1.0;
  // Overrides Scene::background; with neither, the frame is cleared to transparent.
  std::optional<Color> clearColor;
  // On screen: node transforms as they are animated now. Snapshots draw the model values.
  bool usePresentationValues = false;
  // Draw each kind of draw (lighting model, texture, vertex colours, normals) with a program
  // compiled for it rather than the one general program: the same pixels, drawn much faster
  // by a software rasteriser, for a compile per kind on first use. For snapshots; on screen
  // the compiles would show as pauses.
  bool shaderVariants = false;
  // Bytes of vertex and index data this frame may upload; 0 sets no limit (snapshots). Under a
  // limit a big buffer is filled over several frames, and a geometry is drawn only from the
  // frame its data is all on the GPU, so no frame waits for a whole mesh's upload.
  std::uint64_t uploadBudgetBytes = 0;
  // Draw a triangle mesh in slices of at most this many triangles, each issued once the slice
  // before the last has been drawn; 0 draws it in one call. The same pixels in the same order,
  // but a software rasteriser holds the binned triangles of about two slices instead of the
  // whole mesh's (llvmpipe: some 250 bytes a triangle at four samples). For snapshots; on
  // screen the waits would only slow a GPU down.
  std::int64_t trianglesPerSlice = 0;
};

// Live GPU resources a renderer holds, for tests and diagnostics.
struct CacheStatistics {
  std::size_t vertexBuffers = 0;
  std::size_t indexBuffers = 0;
  std::size_t textures = 0;
  std::size_t vertexArrays = 0;
  std::size_t lineBatches = 0;  // merged line and point drawings

  std::size_t total() const {
    return vertexBuffers + indexBuffers + textures + vertexArrays + lineBatches;
  }
};

class SceneRenderer {
 public:
  // Needs a current OpenGL 3.3 core context; throws RenderError when the shaders do not build.
  SceneRenderer();
  // Does not touch GL: call releaseAll() first while the context is current.
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears and draws the scene as seen from `pointOfView` (a node of the scene). With no point
  // of view, the first node with a camera (pre-order from the root) is used; when the scene
  // has none, a 60-degree perspective camera on the scene's +Z side, looking down -Z at the
  // centre of the scene's bounds from far enough to frame them. A point of view without a
  // camera uses a default camera at that node.
  //
  // An orthographic camera's depth range is widened to enclose the scene's bounds as seen from
  // the camera (the near plane may lie behind it), so zooming in never cuts the model; the
  // camera's own zNear and zFar are left as set.
  //
  // GPU buffers are cached per vertex buffer, element and image, held weakly: entries whose
  // scene objects are gone are freed at the start of the next frame. Runs of consecutive opaque
  // constant-lit line or point draws that shade alike are merged into one draw call.
  void render(const scene::Scene& scene, const scene::Node* pointOfView,
              const FrameSettings& settings);

  // The last frame left uploads unfinished (and did not draw what needs them): render again.
  bool uploadsPending() const;

  // Frees every cached GPU resource; needs the context current. The cache refills on demand.
  void releaseAll();

  CacheStatistics cacheStatistics() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vf::render
