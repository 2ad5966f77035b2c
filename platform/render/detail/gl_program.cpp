/*
 * Turns two GLSL sources into one linked program, or throws with the driver's log as the reason.
 * buildProgram compiles the vertex stage, then the fragment stage, then links; when a step fails,
 * the log is read before the object holding it is deleted, and the objects made so far are deleted
 * before the exception leaves. The caller owns the returned program.
 */
#include "platform/render/detail/gl_program.h"

#include <algorithm>
#include <string>

#include "platform/render/render_error.h"

namespace vf::render::detail {
namespace {

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports counts the terminating null and is 0 without a log; one byte is the
  // least kept, and returning through c_str() drops the terminator.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.c_str();
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return log.c_str();
}

GLuint compile(GLenum stage, const char* source, std::string_view what) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    const std::string log = shaderLog(shader);
    glDeleteShader(shader);
    throw RenderError::failed("the " + std::string(what) + " does not compile: " + log);
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string_view what) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, what);
  GLuint fragment = 0;
  try {
    fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
  } catch (...) {
    // compile() deletes only the shader that failed, so the finished vertex shader is released
    // here.
    glDeleteShader(vertex);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion; they go when the program does.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = programLog(program);
    glDeleteProgram(program);
    throw RenderError::failed("the " + std::string(what) + " does not link: " + log);
  }
  return program;
}

}  // namespace vf::render::detail
