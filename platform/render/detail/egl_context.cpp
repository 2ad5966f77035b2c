/*
 * Creates an OpenGL 3.3 core context through EGL without a window and makes it current for a
 * scope. The constructor tries a surfaceless display, then the default display with a tiny
 * pbuffer, and throws with both reasons if neither works. tryCreate stores handles in the members
 * as it obtains them, so that destroy() can undo a half-finished attempt. CurrentContext saves the
 * thread's current context, switches to the given one and puts the old one back when destroyed,
 * which must happen on the same thread.
 */
#include "platform/render/detail/egl_context.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/render/render_error.h"

namespace vf::render::detail {
namespace {

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    // The list is separated by spaces, so a hit counts only as a whole word:
    // "EGL_EXT_platform_base" must not match inside a longer name that begins the same way.
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

std::string eglErrorText(const char* what) {
  // eglGetError describes the latest EGL call and clears the error, so this text must be built
  // before destroy() or any other EGL call.
  const EGLint code = eglGetError();
  char hex[16];
  const char* digits = "0123456789ABCDEF";
  int n = 0;
  // Takes four hex digits from the highest down, at shifts 12, 8, 4 and 0, so 0x3003 becomes
  // "3003".
  for (int shift = 12; shift >= 0; shift -= 4)
    hex[n++] = digits[(code >> shift) & 0xF];
  return std::string(what) + " failed (EGL error 0x" +
         std::string(hex, static_cast<std::size_t>(n)) + ")";
}

EGLDisplay surfacelessDisplay(std::string& why) {
  // May be null where EGL has no client extensions; hasExtension then answers false and the
  // constructor moves on to the default display.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    why = "no surfaceless platform";
    return EGL_NO_DISPLAY;
  }
  // This extension provides eglGetPlatformDisplayEXT, so it is checked before that call.
  if (!hasExtension(clientExtensions, "EGL_EXT_platform_base")) {
    why = "no platform displays";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) why = eglErrorText("eglGetPlatformDisplay");
  return display;
}

}  // namespace

EglContext::EglContext() {
  std::string surfacelessWhy;
  if (EGLDisplay display = surfacelessDisplay(surfacelessWhy); display != EGL_NO_DISPLAY) {
    // A failed attempt leaves no handles behind, so the second one starts afresh.
    if (tryCreate(display, true, surfacelessWhy)) return;
  }
  std::string pbufferWhy;
  if (EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY); display != EGL_NO_DISPLAY) {
    if (tryCreate(display, false, pbufferWhy)) return;
  } else {
    pbufferWhy = "no default display";
  }
  throw RenderError::unavailable("no OpenGL 3.3 context (surfaceless: " + surfacelessWhy +
                                 "; default display: " + pbufferWhy + ")");
}

EglContext::~EglContext() {
  destroy();
}

bool EglContext::tryCreate(EGLDisplay display, bool surfaceless, std::string& why) {
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    why = eglErrorText("eglInitialize");
    return false;
  }
  // Stored as soon as the display is initialized, because destroy() does nothing without it and
  // the failure paths below depend on destroy().
  display_ = display;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (surfaceless && !hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    why = "no surfaceless contexts";
    destroy();
    return false;
  }
  // eglCreateContext makes a context for the API bound on this thread, so desktop OpenGL must be
  // selected first.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    why = eglErrorText("eglBindAPI(OpenGL)");
    destroy();
    return false;
  }
  // The surface type is given even when it is 0, meaning no requirement; left out, EGL would ask
  // for window support by default.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     surfaceless ? 0 : EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // The call can succeed with no match, so the count is checked as well.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
    why = "no RGBA8 OpenGL configuration";
    destroy();
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context_ == EGL_NO_CONTEXT) {
    why = eglErrorText("eglCreateContext(OpenGL 3.3 core)");
    destroy();
    return false;
  }
  if (!surfaceless) {
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface_ == EGL_NO_SURFACE) {
      why = eglErrorText("eglCreatePbufferSurface");
      destroy();
      return false;
    }
  }
  // The version can be read only while the new context is current, so the caller's context is set
  // aside and put back before the result is judged.
  const CurrentContext::Saved saved = CurrentContext::save();
  if (!eglMakeCurrent(display, surface_, surface_, context_)) {
    why = eglErrorText("eglMakeCurrent");
    CurrentContext::restore(saved);
    destroy();
    return false;
  }
  const int version = epoxy_gl_version();
  CurrentContext::restore(saved);
  // The version is major times 10 plus minor: 33 is 3.3, and 32 is refused as "OpenGL 3.2 is older
  // than 3.3".
  if (version < 33) {
    why = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
          " is older than 3.3";
    destroy();
    return false;
  }
  kind_ = surfaceless ? "surfaceless" : "pbuffer";
  return true;
}

void EglContext::makeCurrent() const {
  // The bound client API is per thread, and a new thread starts with OpenGL ES.
  eglBindAPI(EGL_OPENGL_API);
  if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
    throw RenderError::failed(eglErrorText("eglMakeCurrent"));
  }
}

void EglContext::release() const {
  eglBindAPI(EGL_OPENGL_API);
  // Unbinds only this context; another one current on the thread is left alone.
  if (eglGetCurrentContext() == context_) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

CurrentContext::Saved CurrentContext::save() {
  Saved saved;
  // Read before OpenGL is bound below, which would overwrite it. The context queries that follow
  // answer for the bound API.
  saved.api = eglQueryAPI();
  eglBindAPI(EGL_OPENGL_API);
  saved.display = eglGetCurrentDisplay();
  saved.context = eglGetCurrentContext();
  saved.draw = eglGetCurrentSurface(EGL_DRAW);
  saved.read = eglGetCurrentSurface(EGL_READ);
  return saved;
}

void CurrentContext::restore(const Saved& saved) {
  if (saved.context != EGL_NO_CONTEXT) {
    // Puts back the context together with the display and both surfaces it was current with. If
    // none was current before, the other branch unbinds whatever is current now.
    eglMakeCurrent(saved.display, saved.draw, saved.read, saved.context);
  } else if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  // Comes last because the calls above act on the context of the bound API, which must still be
  // OpenGL.
  eglBindAPI(saved.api);
}

// The old state is saved in the initializer, before makeCurrent() replaces it.
CurrentContext::CurrentContext(const EglContext& context) : saved_(save()) {
  context.makeCurrent();
}

CurrentContext::~CurrentContext() {
  restore(saved_);
}

void EglContext::destroy() {
  if (display_ == EGL_NO_DISPLAY) return;
  // Released first, since EGL puts off destroying a context that is still current.
  if (context_ != EGL_NO_CONTEXT) release();
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
  // No eglTerminate: the display is one per process, shared with every other context on it,
  // and terminating it would take their contexts down too.
  display_ = EGL_NO_DISPLAY;
  // Clearing the handles makes a second destroy() return at its first line, as happens when the
  // destructor follows an earlier cleanup.
  context_ = EGL_NO_CONTEXT;
  surface_ = EGL_NO_SURFACE;
}

}  // namespace vf::render::detail
