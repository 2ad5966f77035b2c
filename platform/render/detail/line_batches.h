#pragma once
// Drawings of many small line and point nodes (a DXF file has one node per entity) are bound
// by the cost of a draw call, about 25 us each on llvmpipe. Consecutive opaque draws that
// shade alike are therefore merged: their vertices, moved to world space, go into one buffer
// drawn with one call. GL draws a call's primitives in order, so the picture is the same.
//
// A merged batch is cached under a fingerprint of its members (geometry and element ids and
// world transforms); any change makes a new batch, and batches a frame did not use are freed
// when it ends.

#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <unordered_map>

#include "platform/render/detail/draw_list.h"
#include "platform/scene/geometry.h"

namespace vf::render::detail {

// Whether a draw may join a batch: constant lighting without texture or vertex colours, opaque,
// testing and writing depth, lines or points of one fixed pixel size.
bool mergeable(const DrawItem& item);

// Whether two mergeable draws shade alike (same material values, primitive and point size).
bool shadeAlike(const DrawItem& a, const DrawItem& b);

struct LineBatch {
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  GLenum mode = GL_LINES;
  std::int64_t vertexCount = 0;
  bool usable = false;
  std::uint64_t lastFrame = 0;
};

class LineBatches {
 public:
  LineBatches() = default;
  ~LineBatches() = default;
  LineBatches(const LineBatches&) = delete;
  LineBatches& operator=(const LineBatches&) = delete;

  // The batch of these mergeable, alike draws (at least two), made on first use.
  const LineBatch& batch(std::span<const DrawItem* const> items, const DrawList& list);
  // Frees the batches this frame did not use and starts the next frame.
  void endFrame();
  void releaseAll();
  std::size_t size() const { return batches_.size(); }

 private:
  std::unordered_map<std::uint64_t, LineBatch> batches_;
  std::uint64_t frame_ = 1;
};

}  // namespace vf::render::detail
