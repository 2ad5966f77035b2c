#pragma once
// Compiling and linking one GLSL program: the steps every shader of the renderer takes.

#include <epoxy/gl.h>

#include <string_view>

namespace vf::render::detail {

// Compiles both stages and links them into a program (needs a current context). A stage that
// does not compile or a program that does not link throws RenderError::failed naming `what`
// with the driver's log; nothing is left allocated then.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string_view what);

}  // namespace vf::render::detail
