#pragma once
// The GLSL program every surface, line and point is drawn with: the lighting models, vertex
// colours, diffuse textures, normals from screen-space derivatives when a mesh has none, point
// sizes in pixels, and the sRGB encode with premultiplied alpha at the end. The general program
// chooses among them per draw by uniforms; a variant fixes the choices at compile time and
// draws the same pixels faster where shaders run on the CPU (no branches, fewer inputs to
// interpolate), at the price of a compile per variant.

#include <epoxy/gl.h>

#include <compare>
#include <optional>
#include <vector>

#include "platform/scene/math.h"

namespace vf::render::detail {

inline constexpr int kMaxLights = 16;

enum class ShaderLightType : int { omni = 0, directional = 1, spot = 2 };

// A light in view space with linear colour (intensity applied).
struct ShaderLight {
  ShaderLightType type = ShaderLightType::omni;
  scene::Vec3 position{0.0f};
  scene::Vec3 direction{0.0f, 0.0f, -1.0f};  // the way the light travels
  scene::Vec3 color{1.0f};
  scene::Vec3 attenuation{0.0f};           // start, end (0: none), falloff exponent
  scene::Vec2 spotCosines{1.0f, 0.7071f};  // cos of the inner and outer half angles
};

struct FrameUniforms {
  scene::Mat4 projection{1.0f};
  bool orthographic = false;
  float devicePixelRatio = 1.0f;
  scene::Vec3 ambientLight{0.0f};
  std::vector<ShaderLight> lights;  // at most kMaxLights are used
};

// Shader lighting model numbers; physically based materials use Blinn.
enum class ShaderLighting : int { constant = 0, lambert = 1, phong = 2, blinn = 3 };

// Where a fragment's normal comes from: the interpolated vertex normals, the screen-space
// derivatives of its position (a flat face normal), or nowhere (lines and points face the
// viewer).
enum class ShaderNormals : int { attribute, derivative, none };

// The per-draw choices a variant fixes.
struct ShaderVariant {
  ShaderLighting lighting = ShaderLighting::blinn;
  bool diffuseTexture = false;
  bool vertexColors = false;
  ShaderNormals normals = ShaderNormals::attribute;

  friend auto operator<=>(const ShaderVariant&, const ShaderVariant&) = default;
};

struct MaterialUniforms {
  ShaderLighting lighting = ShaderLighting::blinn;
  scene::Vec4 diffuse{1.0f};  // linear RGB, alpha
  scene::Vec3 ambient{0.0f};
  bool ambientLockedToDiffuse = true;
  scene::Vec3 specular{0.0f};
  scene::Vec3 emission{0.0f};
  float shininess = 1.0f;
  bool hasDiffuseTexture = false;  // bound to texture unit 0

  friend bool operator==(const MaterialUniforms&, const MaterialUniforms&) = default;
};

struct DrawUniforms {
  scene::Mat4 modelView{1.0f};
  glm::mat3 normalMatrix{1.0f};
  bool hasNormals = false;
  bool derivativeNormals = false;
  bool hasColors = false;
  float opacity = 1.0f;
  float pointSize = 1.0f;                  // scene units
  float pointPixelsPerUnit = 1.0f;         // logical pixels per scene unit at unit distance
  scene::Vec2 pointSizeRange{0.0f, 1.0f};  // logical pixels
};

class SurfaceShader {
 public:
  // Compiles and links the general program, or a variant; throws RenderError with the
  // compiler's log on failure.
  explicit SurfaceShader(std::optional<ShaderVariant> variant = std::nullopt);
  // Does not touch GL: call release() first while the context is current.
  ~SurfaceShader();
  SurfaceShader(const SurfaceShader&) = delete;
  SurfaceShader& operator=(const SurfaceShader&) = delete;

  void release();
  // None for the general program.
  const std::optional<ShaderVariant>& variant() const { return variant_; }
  // Binds the program and forgets the uniforms set before (a frame starts with use()).
  void use();
  void setFrame(const FrameUniforms& frame) const;
  void setMaterial(const MaterialUniforms& material) const;
  // Sets only what differs from the previous draw.
  void setDraw(const DrawUniforms& draw);

 private:
  GLint location(int uniform) const { return locations_[static_cast<std::size_t>(uniform)]; }

  std::optional<ShaderVariant> variant_;
  GLuint program_ = 0;
  std::vector<GLint> locations_;
  DrawUniforms lastDraw_;
  bool drawKnown_ = false;
};

}  // namespace vf::render::detail
