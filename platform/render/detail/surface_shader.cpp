/*
 * Assembles a GLSL program from a fixed vertex shader and a fragment shader made of a version
 * line, the lighting and input choices, and a shared body, then feeds it uniforms through
 * locations looked up once by name. The setters write to whichever program is bound, so use() has
 * to come before them. A choice that a variant turns into a constant has no uniform: its location
 * is -1, and GL ignores writes there, so the same setters serve both kinds of program. Only
 * setDraw() remembers what it sent.
 */
#include "platform/render/detail/surface_shader.h"

#include <algorithm>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/detail/gl_program.h"

namespace vf::render::detail {
namespace {

// Point size worked through: 0.1 units at 800 pixels per unit and depth 4 is 20 logical pixels,
// and at a device pixel ratio of 2 the point is 40 pixels wide, if the range allows 20. The 1e-6
// floor keeps the division finite for vertices at or behind the camera. An orthographic view
// divides by 1, so distance does not change the size. GL heeds gl_PointSize only while
// GL_PROGRAM_POINT_SIZE is enabled.
constexpr const char* kVertexShader = R"glsl(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexcoord;

uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uOrthographic;
uniform float uDevicePixelRatio;
uniform float uPointSize;
uniform float uPointPixelsPerUnit;
uniform vec2 uPointSizeRange;

out vec3 vViewPosition;
out vec3 vNormal;
out vec4 vColor;
out vec2 vTexcoord;

void main() {
  vec4 viewPosition = uModelView * vec4(aPosition, 1.0);
  vViewPosition = viewPosition.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  vTexcoord = aTexcoord;
  gl_Position = uProjection * viewPosition;
  // Point size: scene units projected to logical pixels, clamped, then in device pixels.
  float depth = uOrthographic ? 1.0 : max(-viewPosition.z, 1e-6);
  float pixels = clamp(uPointSize * uPointPixelsPerUnit / depth, uPointSizeRange.x, uPointSizeRange.y);
  gl_PointSize = max(1.0, floor(pixels * uDevicePixelRatio + 0.5));
}
)glsl";

// Kept apart from the body because GLSL wants the version line before any declaration, and the
// choices have to be declared between the two.
constexpr const char* kFragmentVersion = "#version 330 core\n";

// After the version line and the choices (see choiceDeclarations()).
constexpr const char* kFragmentShader = R"glsl(
const int kMaxLights = 16;

in vec3 vViewPosition;
in vec3 vNormal;
in vec4 vColor;
in vec2 vTexcoord;

uniform vec4 uDiffuse;
uniform vec3 uAmbient;
uniform bool uAmbientLocked;
uniform vec3 uSpecular;
uniform vec3 uEmission;
uniform float uShininess;
uniform sampler2D uDiffuseTexture;
uniform float uOpacity;

uniform bool uOrthographic;
uniform vec3 uAmbientLight;
uniform int uLightCount;
uniform int uLightType[kMaxLights];
uniform vec3 uLightPosition[kMaxLights];
uniform vec3 uLightDirection[kMaxLights];
uniform vec3 uLightColor[kMaxLights];
uniform vec3 uLightAttenuation[kMaxLights];
uniform vec2 uLightSpot[kMaxLights];

out vec4 fragColor;

vec3 srgbToLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 linearToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 surfaceNormal(vec3 towardViewer) {
  if (uDerivativeNormals) {
    // Flat face normal; it faces the viewer, so back faces need no flip.
    vec3 n = normalize(cross(dFdx(vViewPosition), dFdy(vViewPosition)));
    return dot(n, towardViewer) < 0.0 ? -n : n;
  }
  if (uHasNormals) {
    vec3 n = normalize(vNormal);
    return gl_FrontFacing ? n : -n;
  }
  return towardViewer;
}

float attenuation(int i, float distance) {
  vec3 a = uLightAttenuation[i];
  if (a.y <= 0.0 || distance <= a.x) return 1.0;
  if (distance >= a.y) return 0.0;
  return pow(1.0 - (distance - a.x) / (a.y - a.x), a.z);
}

void main() {
  vec4 diffuse = uDiffuse;
  if (uHasDiffuseTexture) diffuse *= texture(uDiffuseTexture, vTexcoord);
  if (uHasColors) diffuse *= vec4(srgbToLinear(clamp(vColor.rgb, 0.0, 1.0)), clamp(vColor.a, 0.0, 1.0));
  float alpha = clamp(diffuse.a * uOpacity, 0.0, 1.0);
  if (alpha <= 0.0) discard;

  vec3 ambient = uAmbientLocked ? diffuse.rgb : uAmbient;
  vec3 color = uEmission + ambient * uAmbientLight;
  if (uLighting == 0) {
    color += diffuse.rgb;
  } else {
    vec3 towardViewer = uOrthographic ? vec3(0.0, 0.0, 1.0) : normalize(-vViewPosition);
    vec3 n = surfaceNormal(towardViewer);
    vec3 diffuseLight = vec3(0.0);
    vec3 specularLight = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
      vec3 l;
      float strength = 1.0;
      if (uLightType[i] == 1) {
        l = -uLightDirection[i];
      } else {
        vec3 toLight = uLightPosition[i] - vViewPosition;
        float distance = length(toLight);
        l = distance > 0.0 ? toLight / distance : towardViewer;
        strength = attenuation(i, distance);
        if (uLightType[i] == 2) {
          strength *= smoothstep(uLightSpot[i].y, uLightSpot[i].x, dot(-l, uLightDirection[i]));
        }
      }
      float nDotL = dot(n, l);
      if (nDotL <= 0.0 || strength <= 0.0) continue;
      vec3 light = uLightColor[i] * strength;
      diffuseLight += nDotL * light;
      if (uLighting == 2) {
        specularLight += pow(max(dot(reflect(-l, n), towardViewer), 0.0), uShininess) * light;
      } else if (uLighting == 3) {
        specularLight += pow(max(dot(n, normalize(l + towardViewer)), 0.0), uShininess) * light;
      }
    }
    color += diffuse.rgb * diffuseLight + uSpecular * specularLight;
  }
  fragColor = vec4(linearToSrgb(color) * alpha, alpha);
}
)glsl";

// Indices into both kUniformNames and locations_. The order here must match the order of the
// names, or a setter would write its value to another uniform.
enum Uniform : int {
  uModelView,
  uProjection,
  uNormalMatrix,
  uOrthographic,
  uDevicePixelRatio,
  uPointSize,
  uPointPixelsPerUnit,
  uPointSizeRange,
  // This one and the four flags uHasDiffuseTexture, uHasNormals, uDerivativeNormals and uHasColors
  // are constants in a variant, so their locations are -1 there.
  uLighting,
  uDiffuse,
  uAmbient,
  uAmbientLocked,
  uSpecular,
  uEmission,
  uShininess,
  uHasDiffuseTexture,
  uDiffuseTexture,
  uHasNormals,
  uDerivativeNormals,
  uHasColors,
  uOpacity,
  uAmbientLight,
  uLightCount,
  uLightType,
  uLightPosition,
  uLightDirection,
  uLightColor,
  uLightAttenuation,
  uLightSpot,
  // Stays last: it sizes the name table and the location vector.
  kUniformCount
};

// The light arrays are looked up by their element [0]; a glUniform*v call with a count then fills
// the elements that follow from that one location.
constexpr const char* kUniformNames[kUniformCount] = {"uModelView",
                                                      "uProjection",
                                                      "uNormalMatrix",
                                                      "uOrthographic",
                                                      "uDevicePixelRatio",
                                                      "uPointSize",
                                                      "uPointPixelsPerUnit",
                                                      "uPointSizeRange",
                                                      "uLighting",
                                                      "uDiffuse",
                                                      "uAmbient",
                                                      "uAmbientLocked",
                                                      "uSpecular",
                                                      "uEmission",
                                                      "uShininess",
                                                      "uHasDiffuseTexture",
                                                      "uDiffuseTexture",
                                                      "uHasNormals",
                                                      "uDerivativeNormals",
                                                      "uHasColors",
                                                      "uOpacity",
                                                      "uAmbientLight",
                                                      "uLightCount",
                                                      "uLightType[0]",
                                                      "uLightPosition[0]",
                                                      "uLightDirection[0]",
                                                      "uLightColor[0]",
                                                      "uLightAttenuation[0]",
                                                      "uLightSpot[0]"};

// The per-draw choices the fragment shader branches on: uniforms in the general program,
// constants in a variant, where the compiler then drops the branches and inputs not taken.
std::string choiceDeclarations(const std::optional<ShaderVariant>& variant) {
  // The general program gets these values at run time, from setMaterial() and setDraw().
  if (!variant) {
    return "uniform int uLighting;\n"
           "uniform bool uHasDiffuseTexture;\n"
           "uniform bool uHasNormals;\n"
           "uniform bool uDerivativeNormals;\n"
           "uniform bool uHasColors;\n";
  }
  // GLSL does not convert an integer to bool implicitly, so the flags have to be spelled as words.
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  // The constants carry the same names as the uniforms, so the body compiles unchanged. Phong with
  // a texture, no vertex colours and normals of none gives uLighting = 2, uHasDiffuseTexture =
  // true and the other three false; with both normal flags false, surfaceNormal() returns the
  // direction toward the viewer.
  return "const int uLighting = " + std::to_string(static_cast<int>(variant->lighting)) +
         ";\n"
         "const bool uHasDiffuseTexture = " +
         flag(variant->diffuseTexture) +
         ";\n"
         "const bool uHasNormals = " +
         flag(variant->normals == ShaderNormals::attribute) +
         ";\n"
         "const bool uDerivativeNormals = " +
         flag(variant->normals == ShaderNormals::derivative) +
         ";\n"
         "const bool uHasColors = " +
         flag(variant->vertexColors) + ";\n";
}

}  // namespace

// Needs a current context, and leaves no program bound when it returns.
SurfaceShader::SurfaceShader(std::optional<ShaderVariant> variant) : variant_(variant) {
  const std::string fragment = kFragmentVersion + choiceDeclarations(variant) + kFragmentShader;
  program_ = buildProgram(kVertexShader, fragment.c_str(), "surface shader");
  locations_.resize(kUniformCount);
  // A uniform the compiler found no use for also gets -1, such as the light arrays in a variant
  // with constant lighting, so a missing location is not treated as an error.
  for (int i = 0; i < kUniformCount; ++i) {
    locations_[static_cast<std::size_t>(i)] = glGetUniformLocation(program_, kUniformNames[i]);
  }
  // glUniform calls act on the bound program, hence the bind. The program keeps its uniform values
  // between uses, so the sampler needs its texture unit, 0, only once.
  glUseProgram(program_);
  glUniform1i(location(uDiffuseTexture), 0);
  glUseProgram(0);
}

SurfaceShader::~SurfaceShader() = default;

// Zeroing the name makes a second call do nothing.
void SurfaceShader::release() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

// Clearing drawKnown_ makes the next setDraw() send every value, whatever lastDraw_ still holds.
void SurfaceShader::use() {
  glUseProgram(program_);
  drawKnown_ = false;
}

// Sends everything on each call without comparing. Light positions and directions must already be
// in view space, since the shader compares them with the view-space position of the fragment.
void SurfaceShader::setFrame(const FrameUniforms& frame) const {
  glUniformMatrix4fv(location(uProjection), 1, GL_FALSE, glm::value_ptr(frame.projection));
  glUniform1i(location(uOrthographic), frame.orthographic ? 1 : 0);
  glUniform1f(location(uDevicePixelRatio), frame.devicePixelRatio);
  glUniform3fv(location(uAmbientLight), 1, glm::value_ptr(frame.ambientLight));

  // With 20 lights the first 16 are used and the rest dropped. The shader body declares its own
  // kMaxLights for the array sizes, and the two numbers must stay equal.
  const int count = std::min(static_cast<int>(frame.lights.size()), kMaxLights);
  // GL takes one array per uniform, so the list of light structs is split into parallel arrays.
  int types[kMaxLights] = {};
  scene::Vec3 positions[kMaxLights], directions[kMaxLights], colors[kMaxLights],
      attenuations[kMaxLights];
  scene::Vec2 spots[kMaxLights];
  for (int i = 0; i < count; ++i) {
    const ShaderLight& light = frame.lights[static_cast<std::size_t>(i)];
    // The shader tests these numbers directly: 1 is directional, 2 adds the spot cone, and
    // anything else is a plain point light.
    types[i] = static_cast<int>(light.type);
    positions[i] = light.position;
    // Must be of unit length: the shader uses it in dot products without normalizing it.
    directions[i] = light.direction;
    colors[i] = light.color;
    // For start 2, end 10 and exponent 2, a fragment at distance 6 gets (1 - 4/8)^2 = 0.25 of the
    // light. Up to the start it gets all of it, from the end on none; an end of 0 turns the
    // falloff off. Directional lights ignore these values.
    attenuations[i] = light.attenuation;
    // The inner cosine must be the larger one, as smoothstep() is undefined otherwise. With 1.0
    // and 0.7071, a fragment whose cosine is halfway, about 0.854, gets half the light.
    spots[i] = light.spotCosines;
  }
  // Sent even when it is zero, or the shader would go on looping over the lights of an earlier
  // frame.
  glUniform1i(location(uLightCount), count);
  if (count == 0) return;
  glUniform1iv(location(uLightType), count, types);
  // Relies on the vectors lying back to back in memory as three floats each, without padding.
  glUniform3fv(location(uLightPosition), count, glm::value_ptr(positions[0]));
  glUniform3fv(location(uLightDirection), count, glm::value_ptr(directions[0]));
  glUniform3fv(location(uLightColor), count, glm::value_ptr(colors[0]));
  glUniform3fv(location(uLightAttenuation), count, glm::value_ptr(attenuations[0]));
  glUniform2fv(location(uLightSpot), count, glm::value_ptr(spots[0]));
}

// Sends every value each time. With a variant, the material's lighting model and texture flag must
// agree with the ones compiled in, because writing them has no effect there.
void SurfaceShader::setMaterial(const MaterialUniforms& material) const {
  glUniform1i(location(uLighting), static_cast<int>(material.lighting));
  glUniform4fv(location(uDiffuse), 1, glm::value_ptr(material.diffuse));
  glUniform3fv(location(uAmbient), 1, glm::value_ptr(material.ambient));
  // When locked, the shader takes the diffuse colour as the ambient one, after texture and vertex
  // colours have been multiplied in, and ignores uAmbient.
  glUniform1i(location(uAmbientLocked), material.ambientLockedToDiffuse ? 1 : 0);
  glUniform3fv(location(uSpecular), 1, glm::value_ptr(material.specular));
  glUniform3fv(location(uEmission), 1, glm::value_ptr(material.emission));
  glUniform1f(location(uShininess), material.shininess);
  // Only the flag is set here; the caller binds the texture itself to unit 0.
  glUniform1i(location(uHasDiffuseTexture), material.hasDiffuseTexture ? 1 : 0);
}

// Compares with lastDraw_, which is meaningful only while drawKnown_ is set and this program's
// uniforms have been written by nobody else.
void SurfaceShader::setDraw(const DrawUniforms& draw) {
  const bool all = !drawKnown_;
  const DrawUniforms& last = lastDraw_;
  // The normal matrix is sent only along with a new model-view matrix, so it has to be derived
  // from that matrix: a change to it alone would not reach the shader.
  if (all || draw.modelView != last.modelView) {
    glUniformMatrix4fv(location(uModelView), 1, GL_FALSE, glm::value_ptr(draw.modelView));
    glUniformMatrix3fv(location(uNormalMatrix), 1, GL_FALSE, glm::value_ptr(draw.normalMatrix));
  }
  if (all || draw.hasNormals != last.hasNormals)
    glUniform1i(location(uHasNormals), draw.hasNormals);
  // The shader tests this flag before uHasNormals, so derivative normals win when both are set.
  if (all || draw.derivativeNormals != last.derivativeNormals) {
    glUniform1i(location(uDerivativeNormals), draw.derivativeNormals);
  }
  if (all || draw.hasColors != last.hasColors) glUniform1i(location(uHasColors), draw.hasColors);
  // Multiplies the alpha of the material, texture and vertex colour; fragments whose result is 0
  // are discarded and write no depth either.
  if (all || draw.opacity != last.opacity) glUniform1f(location(uOpacity), draw.opacity);
  if (all || draw.pointSize != last.pointSize) glUniform1f(location(uPointSize), draw.pointSize);
  if (all || draw.pointPixelsPerUnit != last.pointPixelsPerUnit) {
    glUniform1f(location(uPointPixelsPerUnit), draw.pointPixelsPerUnit);
  }
  if (all || draw.pointSizeRange != last.pointSizeRange) {
    glUniform2fv(location(uPointSizeRange), 1, glm::value_ptr(draw.pointSizeRange));
  }
  // Stored whole, including values that were not sent because they were equal, so it matches what
  // the program now holds.
  lastDraw_ = draw;
  drawKnown_ = true;
}

}  // namespace vf::render::detail
