#pragma once
// Draw calls of any size: GL takes at most INT_MAX vertices or indices per call.

#include <epoxy/gl.h>

#include <cstdint>

namespace vf::render::detail {

inline bool isSurface(GLenum mode) {
  return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP;
}

// Draws `count` vertices (indexed: indices of `type`, `bytesPerIndex` wide, from the bound
// element buffer) in as many calls as needed; strips overlap by two vertices and restart on an
// even vertex, keeping their winding. With `trianglesPerSlice` above 0, GL_TRIANGLES go in
// calls of at most that many triangles, and each call after the second waits until the one
// before the last has been drawn (see FrameSettings::trianglesPerSlice).
void drawChunked(GLenum mode, std::int64_t count, bool indexed, GLenum type, int bytesPerIndex,
                 std::int64_t trianglesPerSlice = 0);

}  // namespace vf::render::detail
