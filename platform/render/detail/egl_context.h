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

  // Makes the context current on the calling thread / releases it when it is current there.
  void makeCurrent() const;
  void release() const;

  EGLContext handle() const { return context_; }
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

// Makes an EGL context current for the scope; at the end the EGL context that was current on
// the thread before (if any) is current again. (A GLX context current on the thread is not
// restored: snapshots are taken off the GUI thread.)
class CurrentContext {
 public:
  explicit CurrentContext(const EglContext& context);
  ~CurrentContext();
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

  // What is current on the calling thread, and putting it back.
  struct Saved {
    EGLenum api = EGL_OPENGL_ES_API;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface draw = EGL_NO_SURFACE;
    EGLSurface read = EGL_NO_SURFACE;
  };
  static Saved save();
  static void restore(const Saved& saved);

 private:
  Saved saved_;
};

}  // namespace vf::render::detail
