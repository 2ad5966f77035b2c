#pragma once
// Averages the samples of a multisampled colour texture into the bound framebuffer with a
// program of our own. glBlitFramebuffer does the same, but a software driver builds its blit
// programs anew in every process, which costs more than the rest of a small snapshot; this
// program goes through the driver's shader cache like any other.

#include <epoxy/gl.h>

namespace vf::render::detail {

class SampleResolve {
 public:
  // Needs a current context; throws RenderError::failed when the program does not build.
  SampleResolve();
  // Does not touch GL: call release() first while the context is current.
  ~SampleResolve() = default;
  SampleResolve(const SampleResolve&) = delete;
  SampleResolve& operator=(const SampleResolve&) = delete;

  void release();

  // Writes the mean of the `samples` samples of each texel of `texture` (a
  // GL_TEXTURE_2D_MULTISAMPLE of width × height) to the framebuffer bound for drawing, which
  // must be as large. Leaves blending, depth, culling and the scissor test off.
  void resolve(GLuint texture, int samples, int width, int height) const;

 private:
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  GLint samplesLocation_ = -1;
};

}  // namespace vf::render::detail
