#pragma once
// A framebuffer to draw a snapshot into: multisampled colour (a texture) and depth resolved
// into a single-sample colour buffer that is read back top row first.

#include <epoxy/gl.h>

#include "platform/image/image.h"

namespace vf::render::detail {

class SampleResolve;

class OffscreenFramebuffer {
 public:
  // Needs a current context. `samples` <= 1 draws without multisampling. Throws
  // RenderError::failed when GL cannot make the buffers (out of memory, incomplete).
  OffscreenFramebuffer(int width, int height, int samples);
  ~OffscreenFramebuffer();
  OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
  OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;

  void bindForDrawing() const;
  // Resolves the samples (with `resolve`, else by a blit) and reads RGBA8 back, rows
  // top-down, as drawn (premultiplied).
  image::Image read(const SampleResolve* resolve = nullptr) const;

 private:
  void destroy();

  int width_;
  int height_;
  int samples_;
  GLuint drawFramebuffer_ = 0;
  GLuint colorBuffer_ = 0;   // single-sample
  GLuint colorTexture_ = 0;  // multisampled
  GLuint depthBuffer_ = 0;
  GLuint resolveFramebuffer_ = 0;
  GLuint resolveColorBuffer_ = 0;
};

}  // namespace vf::render::detail
