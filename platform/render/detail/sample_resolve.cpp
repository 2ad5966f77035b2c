#include "platform/render/detail/sample_resolve.h"

#include "platform/render/detail/gl_program.h"

namespace vf::render::detail {
namespace {

// One triangle that covers the viewport.
constexpr const char* kVertexShader = R"glsl(#version 330 core
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)glsl";

// Sums in sample order and scales by 1/n, as the driver's own resolve does, so both give the
// same bytes.
constexpr const char* kFragmentShader = R"glsl(#version 330 core
uniform sampler2DMS uColor;
uniform int uSamples;
out vec4 fragColor;
void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < uSamples; ++i) sum += texelFetch(uColor, texel, i);
  fragColor = sum * (1.0 / float(uSamples));
}
)glsl";

}  // namespace

SampleResolve::SampleResolve() {
  program_ = buildProgram(kVertexShader, kFragmentShader, "sample resolve shader");
  samplesLocation_ = glGetUniformLocation(program_, "uSamples");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uColor"), 0);
  glUseProgram(0);
  // A core context draws nothing without a vertex array, even one with no attributes.
  glGenVertexArrays(1, &vertexArray_);
}

void SampleResolve::release() {
  if (program_) glDeleteProgram(program_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  program_ = 0;
  vertexArray_ = 0;
}

void SampleResolve::resolve(GLuint texture, int samples, int width, int height) const {
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  glUniform1i(samplesLocation_, samples);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
  glUseProgram(0);
}

}  // namespace vf::render::detail
