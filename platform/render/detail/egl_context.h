#pragma once
// A headless OpenGL 3.3 core context through EGL: the surfaceless Mesa platform first (no
// window system, no device needed), then the default display with a 1 x 1 pbuffer.

#include <epoxy/egl.h>

#include <string>

namespace vf::render::detail {

class EglContext {
 public:
  // Throws RenderError::unavailable naming why each way failed.
  EglContext();
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Makes the context current on the calling thread / releases it from the calling thread.
  void makeCurrent() const;
  void release() const;

  // "surfaceless" or "pbuffer", for diagnostics.
  const std::string& kind() const { return kind_; }

 private:
  bool tryCreate(EGLDisplay display, bool surfaceless, std::string& why);
  void destroy();

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  std::string kind_;
};

// Makes an EGL context current for the scope and releases it at the end.
class CurrentContext {
 public:
  explicit CurrentContext(const EglContext& context) : context_(context) { context_.makeCurrent(); }
  ~CurrentContext() { context_.release(); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  const EglContext& context_;
};

}  // namespace vf::render::detail
