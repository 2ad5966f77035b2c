#pragma once
// The fixed-function state draws change, set only when it differs from what the previous draw
// left (drawings of many small nodes are bound by per-draw GL calls).

#include <epoxy/gl.h>

namespace vf::render::detail {

class GlState {
 public:
  // Forgets what is known, so the next set of each kind reaches GL.
  void invalidate() { *this = GlState(); }

  // A blend of (source, destination) factors, or none when both are 0.
  void blend(GLenum source, GLenum destination) {
    const bool enabled = source != GL_ZERO || destination != GL_ZERO;
    if (enabled != blending_ || !known_) enabled ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    if (enabled && (source != source_ || destination != destination_ || !known_)) {
      glBlendFunc(source, destination);
      source_ = source;
      destination_ = destination;
    }
    blending_ = enabled;
    knownAfterFirst();
  }

  void depth(bool test, bool write) {
    if (test != depthTest_ || !knownDepth_)
      test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (write != depthWrite_ || !knownDepth_) glDepthMask(write ? GL_TRUE : GL_FALSE);
    depthTest_ = test;
    depthWrite_ = write;
    knownDepth_ = true;
  }

  // GL_NONE for no culling, else GL_BACK or GL_FRONT; front faces wind `frontFace`.
  void faces(GLenum cull, GLenum frontFace) {
    if (cull != cull_ || !knownFaces_) {
      cull == GL_NONE ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
      if (cull != GL_NONE) glCullFace(cull);
    }
    if (frontFace != frontFace_ || !knownFaces_) glFrontFace(frontFace);
    cull_ = cull;
    frontFace_ = frontFace;
    knownFaces_ = true;
  }

  void vertexArray(GLuint vertexArray) {
    if (vertexArray != vertexArray_ || !knownVertexArray_) glBindVertexArray(vertexArray);
    vertexArray_ = vertexArray;
    knownVertexArray_ = true;
  }

 private:
  void knownAfterFirst() { known_ = true; }

  bool known_ = false;
  bool blending_ = false;
  GLenum source_ = GL_ONE;
  GLenum destination_ = GL_ZERO;
  bool knownDepth_ = false;
  bool depthTest_ = true;
  bool depthWrite_ = true;
  bool knownFaces_ = false;
  GLenum cull_ = GL_NONE;
  GLenum frontFace_ = GL_CCW;
  bool knownVertexArray_ = false;
  GLuint vertexArray_ = 0;
};

}  // namespace vf::render::detail
