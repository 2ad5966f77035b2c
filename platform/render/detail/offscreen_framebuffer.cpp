/*
 * Gives a caller an off-screen target and hands its picture back as pixels. The constructor builds
 * one framebuffer to draw into and, for more than one sample, a second with single samples. After
 * bindForDrawing() and the draws, read() resolves the first into the second if there is one,
 * copies the pixels out and flips the rows. The destructor needs the GL context current as well.
 */
#include "platform/render/detail/offscreen_framebuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/sample_resolve.h"
#include "platform/render/render_error.h"

namespace vf::render::detail {
namespace {

void allocateRenderbuffer(GLuint buffer, int samples, GLenum format, int width, int height) {
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  if (samples > 1) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
}

}  // namespace

OffscreenFramebuffer::OffscreenFramebuffer(int width, int height, int samples)
    : width_(width), height_(height), samples_(std::max(1, samples)) {
  // Errors left by earlier calls would otherwise be taken for a failure of this constructor at
  // glGetError() below.
  clearGlErrors();
  glGenFramebuffers(1, &drawFramebuffer_);
  glGenRenderbuffers(1, &depthBuffer_);
  // Depth and colour must have the same number of samples, or the framebuffer is incomplete.
  allocateRenderbuffer(depthBuffer_, samples_, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  if (samples_ > 1) {
    // A texture, so that a program can read its samples.
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colorTexture_);
    // GL_TRUE fixes the sample positions, which GL requires of a multisampled texture that shares
    // a framebuffer with a renderbuffer, here the depth buffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_RGBA8, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                           colorTexture_, 0);
  } else {
    glGenRenderbuffers(1, &colorBuffer_);
    allocateRenderbuffer(colorBuffer_, 1, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthBuffer_);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE && samples_ > 1) {
    glGenFramebuffers(1, &resolveFramebuffer_);
    glGenRenderbuffers(1, &resolveColorBuffer_);
    allocateRenderbuffer(resolveColorBuffer_, 1, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolveColorBuffer_);
    // Replaces the first status, known to be complete here, so one test below covers both
    // framebuffers.
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  const GLenum error = glGetError();
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) {
    // No destructor runs for an object whose constructor throws, so what was made is freed here.
    destroy();
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    throw RenderError::failed(error == GL_OUT_OF_MEMORY
                                  ? "out of memory for a " + size + " framebuffer"
                                  : "a " + size + " framebuffer is not supported");
  }
}

OffscreenFramebuffer::~OffscreenFramebuffer() {
  destroy();
}

void OffscreenFramebuffer::destroy() {
  const GLuint framebuffers[] = {drawFramebuffer_, resolveFramebuffer_};
  const GLuint renderbuffers[] = {colorBuffer_, depthBuffer_, resolveColorBuffer_};
  // GL ignores the name 0, so objects that were not made do no harm here.
  glDeleteFramebuffers(2, framebuffers);
  glDeleteRenderbuffers(3, renderbuffers);
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  drawFramebuffer_ = resolveFramebuffer_ = 0;
  colorBuffer_ = depthBuffer_ = resolveColorBuffer_ = colorTexture_ = 0;
}

void OffscreenFramebuffer::bindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

image::Image OffscreenFramebuffer::read(const SampleResolve* resolve) const {
  GLuint source = drawFramebuffer_;
  if (samples_ > 1) {
    if (resolve) {
      // The resolve pass is handed only the texture and its size, so its target must be bound
      // first.
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
      resolve->resolve(colorTexture_, samples_, width_, height_);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
      // The two rectangles are equal because a plain blit cannot resolve samples and scale at
      // once.
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    source = resolveFramebuffer_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  // Packs rows tightly, whatever pixel settings other code left behind.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  image::Image image;
  image.width = width_;
  image.height = height_;
  image.premultiplied = true;
  image.pixels.resize(image.rowBytes() * static_cast<std::size_t>(height_));
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // Drawing into this object again needs another bindForDrawing().
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's row 0 is the bottom one.
  const std::size_t rowBytes = image.rowBytes();
  // Swaps from both ends inwards: with 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
  // A single row needs no swap.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(image.pixel(0, top), image.pixel(0, top) + rowBytes, image.pixel(0, bottom));
  }
  return image;
}

}  // namespace vf::render::detail
