#pragma once
// Surface appearance of geometry. Fields are public; code that changes a material of a scene
// on screen calls bumpRevision() (platform/scene/revision.h) so the view repaints.

#include <memory>
#include <string>
#include <variant>

#include "platform/base/color.h"
#include "platform/image/image.h"

namespace vf::scene {

enum class LightingModel { constant, lambert, phong, blinn, physicallyBased };

enum class CullMode { back, front };

enum class BlendMode { alpha, add, replace };

// A material slot: nothing, a colour, or an image (a texture read with the geometry's
// texcoord source; row 0 of the image is the top, at texcoord v = 0).
struct MaterialProperty {
  std::variant<std::monostate, Color, std::shared_ptr<const image::Image>> contents;
  double intensity = 1.0;

  bool hasContents() const { return contents.index() != 0; }
  const Color* color() const { return std::get_if<Color>(&contents); }
  const std::shared_ptr<const image::Image>* image() const {
    return std::get_if<std::shared_ptr<const image::Image>>(&contents);
  }
};

class Material {
 public:
  static std::shared_ptr<Material> make() { return std::make_shared<Material>(); }

  std::string name;
  LightingModel lightingModel = LightingModel::blinn;
  MaterialProperty diffuse{Color::grey(1.0)};
  MaterialProperty ambient{Color::grey(0.0)};
  MaterialProperty specular{Color::grey(0.0)};
  MaterialProperty emission{Color::grey(0.0)};
  // Specular exponent, as the Blinn and Phong models use it directly.
  double shininess = 1.0;
  bool isDoubleSided = false;
  CullMode cullMode = CullMode::back;
  // Overall opacity; 1 is opaque. The diffuse alpha multiplies it.
  double transparency = 1.0;
  BlendMode blendMode = BlendMode::alpha;
  bool writesToDepthBuffer = true;
  bool readsFromDepthBuffer = true;
  // The ambient term uses the diffuse colour.
  bool locksAmbientWithDiffuse = true;
  bool litPerPixel = true;

  // A copy sharing nothing (property images are shared).
  std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }
};

}  // namespace vf::scene
