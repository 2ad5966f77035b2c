#include "platform/render/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/render/detail/color_space.h"
#include "platform/render/detail/draw_list.h"
#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/gpu_cache.h"
#include "platform/render/detail/render_log.h"
#include "platform/render/detail/surface_shader.h"
#include "platform/render/detail/view_setup.h"
#include "platform/scene/scene.h"

namespace vf::render {
namespace {

using detail::DrawItem;
using detail::logRenderProblem;
using detail::IndexEntry;
using detail::TextureEntry;
using detail::VertexArrayEntry;

// One element ready to draw, with the GPU resources it uses.
struct PreparedDraw {
  const DrawItem* item = nullptr;
  const scene::Material* material = nullptr;
  const scene::GeometryElement* element = nullptr;
  const VertexArrayEntry* vertices = nullptr;
  const IndexEntry* indices = nullptr;
  const TextureEntry* texture = nullptr;
  float opacity = 1.0f;  // material transparency times the node's inherited opacity
  bool transparent = false;
  float viewDepth = 0.0f;  // view-space z of the geometry's centre (more negative: farther)
  int renderingOrder = 0;
};

float unitInterval(double value) {
  return std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.0, 1.0)) : 1.0f;
}

float finiteOr(double value, float fallback) {
  return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

scene::Vec3 propertyColor(const scene::MaterialProperty& property, const scene::Vec3& none) {
  const Color* color = property.color();
  if (!color) return property.hasContents() ? scene::Vec3(0.0f) : none;
  return detail::linearRgb(*color) * std::max(0.0f, finiteOr(property.intensity, 1.0f));
}

detail::ShaderLighting shaderLighting(scene::LightingModel model) {
  switch (model) {
    case scene::LightingModel::constant:
      return detail::ShaderLighting::constant;
    case scene::LightingModel::lambert:
      return detail::ShaderLighting::lambert;
    case scene::LightingModel::phong:
      return detail::ShaderLighting::phong;
    case scene::LightingModel::blinn:
    case scene::LightingModel::physicallyBased:
      return detail::ShaderLighting::blinn;
  }
  return detail::ShaderLighting::blinn;
}

detail::MaterialUniforms materialUniforms(const scene::Material& material, bool textured) {
  detail::MaterialUniforms uniforms;
  uniforms.lighting = shaderLighting(material.lightingModel);
  const auto& diffuse = material.diffuse;
  if (const Color* color = diffuse.color()) {
    uniforms.diffuse = scene::Vec4(propertyColor(diffuse, scene::Vec3(1.0f)), unitInterval(color->alpha));
  } else {
    // An image (or nothing) gives white, which the texture then modulates.
    uniforms.diffuse = scene::Vec4(scene::Vec3(std::max(0.0f, finiteOr(diffuse.intensity, 1.0f))), 1.0f);
  }
  uniforms.ambient = propertyColor(material.ambient, scene::Vec3(0.0f));
  uniforms.ambientLockedToDiffuse = material.locksAmbientWithDiffuse;
  uniforms.specular = propertyColor(material.specular, scene::Vec3(0.0f));
  uniforms.emission = propertyColor(material.emission, scene::Vec3(0.0f));
  uniforms.shininess = std::max(1e-3f, finiteOr(material.shininess, 1.0f));
  uniforms.hasDiffuseTexture = textured;
  return uniforms;
}

bool isSurface(GLenum mode) { return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP; }

// Draws in pieces when a count exceeds what one GL call takes; strips overlap by two vertices
// and restart on an even vertex, keeping their winding.
void drawChunked(GLenum mode, std::int64_t count, bool indexed, GLenum type, int bytesPerIndex) {
  const std::int64_t unit = mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 1;
  const std::int64_t perCall = mode == GL_TRIANGLE_STRIP ? (INT_MAX & ~1) : (INT_MAX / unit) * unit;
  const std::int64_t step = mode == GL_TRIANGLE_STRIP ? perCall - 2 : perCall;
  for (std::int64_t first = 0; first < count; first += step) {
    const auto n = static_cast<GLsizei>(std::min(perCall, count - first));
    if (mode == GL_TRIANGLE_STRIP && n < 3) break;
    if (indexed) {
      glDrawElements(mode, n, type, reinterpret_cast<const void*>(first * bytesPerIndex));
    } else {
      glDrawArrays(mode, static_cast<GLint>(first), n);
    }
    if (count - first <= perCall) break;
  }
}

}  // namespace

struct SceneRenderer::Impl {
  std::unique_ptr<detail::SurfaceShader> shader;
  detail::GpuCache cache;
  std::unordered_set<std::uint64_t> reportedElements;
  bool reportedLightLimit = false;

  detail::FrameUniforms frameUniforms(const detail::DrawList& list, const detail::ViewSetup& view,
                                      float devicePixelRatio);
  std::vector<PreparedDraw> prepare(const detail::DrawList& list, const detail::ViewSetup& view);
  void draw(const PreparedDraw& draw, const detail::DrawList& list, const detail::ViewSetup& view,
            const PreparedDraw* previous);
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {
  impl_->shader = std::make_unique<detail::SurfaceShader>();
}

SceneRenderer::~SceneRenderer() = default;

detail::FrameUniforms SceneRenderer::Impl::frameUniforms(const detail::DrawList& list,
                                                         const detail::ViewSetup& view,
                                                         float devicePixelRatio) {
  detail::FrameUniforms frame;
  frame.projection = view.projection;
  frame.orthographic = view.orthographic;
  frame.devicePixelRatio = devicePixelRatio;
  const glm::mat3 viewRotation(view.view);
  for (const detail::LightItem& item : list.lights) {
    const scene::Light& light = *item.light;
    const float strength = std::max(0.0f, finiteOr(light.intensity, 0.0f)) / 1000.0f;
    const scene::Vec3 color = detail::linearRgb(light.color) * strength;
    if (light.type == scene::LightType::ambient) {
      frame.ambientLight += color;
      continue;
    }
    if (frame.lights.size() >= static_cast<std::size_t>(detail::kMaxLights)) {
      if (!reportedLightLimit) {
        logRenderProblem("a scene has more than " + std::to_string(detail::kMaxLights) +
                         " lights; the rest are ignored");
        reportedLightLimit = true;
      }
      continue;
    }
    detail::ShaderLight shaderLight;
    shaderLight.type = light.type == scene::LightType::directional ? detail::ShaderLightType::directional
                       : light.type == scene::LightType::spot       ? detail::ShaderLightType::spot
                                                                    : detail::ShaderLightType::omni;
    shaderLight.position = scene::Vec3(view.view * scene::Vec4(item.position, 1.0f));
    const scene::Vec3 direction = viewRotation * item.direction;
    const float length = glm::length(direction);
    shaderLight.direction = length > 0 ? direction / length : scene::Vec3(0, 0, -1);
    shaderLight.color = color;
    shaderLight.attenuation = {std::max(0.0f, finiteOr(light.attenuationStartDistance, 0)),
                               std::max(0.0f, finiteOr(light.attenuationEndDistance, 0)),
                               std::max(0.0f, finiteOr(light.attenuationFalloffExponent, 2))};
    const double degrees = 3.14159265358979323846 / 180.0;
    const float inner = static_cast<float>(std::cos(finiteOr(light.spotInnerAngle, 0) * degrees / 2));
    const float outer = static_cast<float>(std::cos(finiteOr(light.spotOuterAngle, 45) * degrees / 2));
    shaderLight.spotCosines = {inner, std::min(outer, inner - 1e-4f)};
    frame.lights.push_back(shaderLight);
  }
  return frame;
}

std::vector<PreparedDraw> SceneRenderer::Impl::prepare(const detail::DrawList& list,
                                                       const detail::ViewSetup& view) {
  std::vector<PreparedDraw> draws;
  draws.reserve(list.items.size());
  for (const DrawItem& item : list.items) {
    const auto& geometry = item.node->geometry();
    const auto& element = geometry->elements()[item.element];
    const VertexArrayEntry& vertices = cache.vertexArray(geometry);
    if (!vertices.usable) continue;
    const IndexEntry& indices = cache.indices(element);
    if (!indices.usable || indices.count == 0) continue;
    if (indices.buffer && indices.maxIndex >= vertices.vertexCount) {
      if (reportedElements.insert(element->id()).second) {
        logRenderProblem("an element indexes vertex " + std::to_string(indices.maxIndex) +
                         " of a geometry with " + std::to_string(vertices.vertexCount) +
                         "; it is not drawn");
      }
      continue;
    }
    PreparedDraw draw;
    draw.item = &item;
    draw.material = item.material;
    draw.element = element.get();
    draw.vertices = &vertices;
    draw.indices = &indices;
    const scene::Material& material = *item.material;
    if (const auto* image = material.diffuse.image(); image && *image && vertices.hasTexcoords) {
      const TextureEntry& texture = cache.texture(*image);
      if (texture.usable) draw.texture = &texture;
    }
    draw.opacity = unitInterval(material.transparency) * std::clamp(item.opacity, 0.0f, 1.0f);
    if (std::isnan(item.opacity)) draw.opacity = unitInterval(material.transparency);
    const Color* diffuseColor = material.diffuse.color();
    const float diffuseAlpha = diffuseColor ? unitInterval(diffuseColor->alpha) : 1.0f;
    draw.transparent = diffuseAlpha * draw.opacity < 1.0f || vertices.colorsTranslucent ||
                       (draw.texture && draw.texture->translucent) ||
                       material.blendMode == scene::BlendMode::add;
    const scene::Mat4& world = list.transforms[item.transform];
    const scene::Vec3 center = geometry->boundingBox().center();
    draw.viewDepth = (view.view * (world * scene::Vec4(center, 1.0f))).z;
    draw.renderingOrder = item.node->renderingOrder();
    draws.push_back(draw);
  }
  return draws;
}

void SceneRenderer::Impl::draw(const PreparedDraw& draw, const detail::DrawList& list,
                               const detail::ViewSetup& view, const PreparedDraw* previous) {
  const scene::Material& material = *draw.material;
  const bool sameMaterial = previous && previous->material == draw.material &&
                            previous->texture == draw.texture;
  if (!sameMaterial) {
    shader->setMaterial(materialUniforms(material, draw.texture != nullptr));
    glBindTexture(GL_TEXTURE_2D, draw.texture ? draw.texture->texture : 0);
  }

  if (draw.transparent && material.blendMode != scene::BlendMode::replace) {
    glEnable(GL_BLEND);
    if (material.blendMode == scene::BlendMode::add) {
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
  } else {
    glDisable(GL_BLEND);
  }
  if (material.readsFromDepthBuffer) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(material.writesToDepthBuffer ? GL_TRUE : GL_FALSE);

  const IndexEntry& indices = *draw.indices;
  const scene::Mat4& world = list.transforms[draw.item->transform];
  if (isSurface(indices.mode) && !material.isDoubleSided) {
    glEnable(GL_CULL_FACE);
    glCullFace(material.cullMode == scene::CullMode::front ? GL_FRONT : GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  // A mirroring transform turns counter-clockwise faces clockwise on screen.
  glFrontFace(glm::determinant(glm::mat3(world)) < 0 ? GL_CW : GL_CCW);

  detail::DrawUniforms uniforms;
  uniforms.modelView = view.view * world;
  const glm::mat3 linear(uniforms.modelView);
  uniforms.normalMatrix = glm::transpose(glm::inverse(linear));
  uniforms.hasNormals = draw.vertices->hasNormals;
  uniforms.derivativeNormals = !draw.vertices->hasNormals && isSurface(indices.mode);
  uniforms.hasColors = draw.vertices->hasColors;
  uniforms.opacity = draw.opacity;
  const scene::GeometryElement& element = *draw.element;
  const float minimum = std::max(0.0f, finiteOr(element.minimumPointScreenSpaceRadius, 0));
  uniforms.pointSize = std::max(0.0f, finiteOr(element.pointSize, 1));
  uniforms.pointSizeRange = {minimum,
                             std::max(minimum, finiteOr(element.maximumPointScreenSpaceRadius, 1))};
  // Point sizes are in the node's own units.
  const float scale = std::cbrt(std::abs(glm::determinant(linear)));
  uniforms.pointPixelsPerUnit = static_cast<float>(view.pixelsPerUnit) * (std::isfinite(scale) ? scale : 1.0f);
  shader->setDraw(uniforms);

  glBindVertexArray(draw.vertices->vertexArray);
  if (indices.buffer) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
    drawChunked(indices.mode, indices.count, true, indices.type, indices.bytesPerIndex);
  } else {
    drawChunked(indices.mode, std::min(indices.count, draw.vertices->vertexCount), false, GL_NONE, 0);
  }
  if (glGetError() == GL_OUT_OF_MEMORY) {
    logRenderProblem("the GPU ran out of memory drawing an element; it is skipped");
  }
}

void SceneRenderer::render(const scene::Scene& scene, const scene::Node* pointOfView,
                           const FrameSettings& settings) {
  Impl& impl = *impl_;
  if (!impl.shader) impl.shader = std::make_unique<detail::SurfaceShader>();
  impl.cache.sweep();
  if (settings.pixelWidth <= 0 || settings.pixelHeight <= 0) return;

  const float ratio = settings.devicePixelRatio > 0 && std::isfinite(settings.devicePixelRatio)
                          ? static_cast<float>(settings.devicePixelRatio)
                          : 1.0f;
  const double aspect = static_cast<double>(settings.pixelWidth) / settings.pixelHeight;
  const bool presentation = settings.usePresentationValues;
  const detail::DrawList list = detail::collectDrawList(scene, presentation);
  const detail::CameraPlacement camera =
      detail::resolveCamera(scene, pointOfView, presentation, list.worldBounds, aspect);
  const detail::ViewSetup view =
      detail::makeViewSetup(camera, list.worldBounds, aspect, settings.pixelHeight / ratio);

  detail::clearGlErrors();
  glViewport(0, 0, settings.pixelWidth, settings.pixelHeight);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_PROGRAM_POINT_SIZE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  const Color clear = settings.clearColor.value_or(scene.background.value_or(Color::grey(0, 0)));
  const float alpha = unitInterval(clear.alpha);
  // The framebuffer holds premultiplied, sRGB-encoded colour.
  glClearColor(unitInterval(clear.red) * alpha, unitInterval(clear.green) * alpha,
               unitInterval(clear.blue) * alpha, alpha);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<PreparedDraw> draws = impl.prepare(list, view);
  const auto transparentBegin = std::stable_partition(
      draws.begin(), draws.end(), [](const PreparedDraw& d) { return !d.transparent; });
  std::stable_sort(draws.begin(), transparentBegin, [](const PreparedDraw& a, const PreparedDraw& b) {
    return a.renderingOrder < b.renderingOrder;
  });
  std::stable_sort(transparentBegin, draws.end(), [](const PreparedDraw& a, const PreparedDraw& b) {
    if (a.renderingOrder != b.renderingOrder) return a.renderingOrder < b.renderingOrder;
    return a.viewDepth < b.viewDepth;
  });

  impl.shader->use();
  impl.shader->setFrame(impl.frameUniforms(list, view, ratio));
  glActiveTexture(GL_TEXTURE0);
  const PreparedDraw* previous = nullptr;
  for (const PreparedDraw& draw : draws) {
    impl.draw(draw, list, view, previous);
    previous = &draw;
  }

  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::releaseAll() {
  impl_->cache.releaseAll();
  if (impl_->shader) impl_->shader->release();
  impl_->shader.reset();
}

CacheStatistics SceneRenderer::cacheStatistics() const { return impl_->cache.statistics(); }

}  // namespace vf::render
