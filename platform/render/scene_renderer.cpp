/*
 * Draws one frame of a scene into the framebuffer that is bound. render() flattens the scene into
 * a draw list, sets up the camera and clears, then prepare() turns the list's items into draws,
 * uploading what they need. Opaque draws are ordered and runs of them merged into batches;
 * transparent ones follow, far to near. The draws then go out one by one, each skipping texture
 * and material work it shares with the one before. Programs, GPU resources and batches live in
 * Impl across frames until releaseAll(), which, like render(), needs the GL context current.
 */
#include "platform/render/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/render/detail/draw_list.h"
#include "platform/render/detail/gl_draw.h"
#include "platform/render/detail/gl_state.h"
#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/gpu_cache.h"
#include "platform/render/detail/line_batches.h"
#include "platform/render/detail/material_uniforms.h"
#include "platform/render/detail/render_log.h"
#include "platform/render/detail/surface_shader.h"
#include "platform/render/detail/view_setup.h"
#include "platform/render/render_error.h"
#include "platform/scene/scene.h"

namespace vf::render {
namespace {

using detail::DrawItem;
using detail::logRenderProblem;

// One draw call to make: an element with its GPU resources, or a merged batch of elements.
struct PreparedDraw {
  const DrawItem* item = nullptr;  // the first one, for a batch
  const scene::Material* material = nullptr;
  // This and the two pointers below are filled by resolve() and refer to cache entries, which must
  // stay in place until the frame is drawn. In a batch they stay null.
  const detail::VertexArrayEntry* vertices = nullptr;
  const detail::IndexEntry* indices = nullptr;
  const detail::TextureEntry* texture = nullptr;
  const detail::LineBatch* batch = nullptr;
  bool mergeable = false;  // resources are looked up only if it ends up drawn alone
  float opacity = 1.0f;    // material transparency times the node's inherited opacity
  bool transparent = false;
  float viewDepth = 0.0f;  // view-space z of the geometry's centre (more negative: farther)
  int renderingOrder = 0;
};

}  // namespace

struct SceneRenderer::Impl {
  std::unique_ptr<detail::SurfaceShader> shader;  // the general program
  // Filled on demand by shaderFor(), one program for each combination of features met so far.
  std::map<detail::ShaderVariant, std::unique_ptr<detail::SurfaceShader>> variants;
  // This frame's: whether draws use variants, the frame uniforms, and the programs given them.
  bool useVariants = false;
  std::int64_t trianglesPerSlice = 0;
  bool variantsFailed = false;  // once one does not build, none are tried again
  detail::FrameUniforms frame;
  // Emptied at the start of a frame, so a program gets new frame uniforms the first time it is
  // bound in it.
  std::vector<const detail::SurfaceShader*> framed;
  detail::SurfaceShader* current = nullptr;
  // Reused while material and texture stay the same, even if the program changes in between.
  detail::MaterialUniforms shading;  // of the previous draw
  detail::GpuCache cache;
  detail::LineBatches batches;
  detail::GlState state;
  // Kept across frames; otherwise a broken element would fill the log on every redraw.
  std::unordered_set<std::uint64_t> reportedElements;  // logged once each
  std::unordered_set<std::uint64_t> reportedDraws;
  bool reportedLightLimit = false;

  std::vector<PreparedDraw> prepare(const detail::DrawList& list, const detail::ViewSetup& view);
  bool resolve(PreparedDraw& draw);
  std::vector<PreparedDraw> mergeRuns(std::vector<PreparedDraw> opaque,
                                      const detail::DrawList& list);
  void draw(const PreparedDraw& draw, const detail::DrawList& list, const detail::ViewSetup& view,
            const PreparedDraw* previous);
  detail::SurfaceShader& shaderFor(const detail::MaterialUniforms& material,
                                   const detail::DrawUniforms& uniforms);
  void bind(detail::SurfaceShader& program);
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {
  impl_->shader = std::make_unique<detail::SurfaceShader>();
}

SceneRenderer::~SceneRenderer() = default;

// Looks up (uploading on first use) what the draw needs; false when it cannot be drawn.
bool SceneRenderer::Impl::resolve(PreparedDraw& draw) {
  // Called from prepare() for ordinary draws, and from mergeRuns() for mergeable ones that found
  // no partner.
  const DrawItem& item = *draw.item;
  const auto& geometry = item.node->geometry();
  const auto& element = geometry->elements()[item.element];
  const detail::VertexArrayEntry& vertices = cache.vertexArray(geometry);
  if (!vertices.usable) return false;
  // Indices upload alongside the vertices, and the draw waits for both to be complete.
  const detail::IndexEntry& indices = cache.indices(element);
  if (!vertices.complete) return false;
  if (!indices.usable || !indices.complete || indices.count == 0) return false;
  // Indices count from 0, so with 8 vertices the highest valid one is 7, and 8 would read past the
  // buffers. Elements without an index buffer are cut to the vertex count in draw() instead.
  if (indices.buffer && indices.maxIndex >= vertices.vertexCount) {
    if (reportedElements.insert(element->id()).second) {
      logRenderProblem("an element indexes vertex " + std::to_string(indices.maxIndex) +
                       " of a geometry with " + std::to_string(vertices.vertexCount) +
                       "; it is not drawn");
    }
    return false;
  }
  draw.vertices = &vertices;
  draw.indices = &indices;
  // A missing or unusable texture, or a geometry without texture coordinates, does not stop the
  // draw: it goes ahead untextured.
  if (const auto* image = item.material->diffuse.image();
      image && *image && vertices.hasTexcoords) {
    const detail::TextureEntry& texture = cache.texture(*image);
    if (texture.usable) draw.texture = &texture;
  }
  // Adds what is known only after the lookup, translucent vertex colours or texels, to what
  // prepare() found in the material.
  draw.transparent =
      draw.transparent || vertices.colorsTranslucent || (draw.texture && draw.texture->translucent);
  return true;
}

std::vector<PreparedDraw> SceneRenderer::Impl::prepare(const detail::DrawList& list,
                                                       const detail::ViewSetup& view) {
  std::vector<PreparedDraw> draws;
  draws.reserve(list.items.size());
  for (const DrawItem& item : list.items) {
    const scene::Material& material = *item.material;
    PreparedDraw draw;
    // Points into the draw list, which therefore has to outlive the prepared draws.
    draw.item = &item;
    draw.material = item.material;
    // Both factors are limited to 0..1 first; 0.5 and 0.5 give 0.25.
    draw.opacity = detail::unitInterval(material.transparency) * detail::unitInterval(item.opacity);
    // Additive surfaces count as transparent even at full alpha: they add to what lies behind
    // them, so that has to be drawn first.
    draw.transparent = detail::surfaceAlpha(material, item.opacity) < 1.0f ||
                       material.blendMode == scene::BlendMode::add;
    draw.mergeable = detail::mergeable(item);
    // Mergeable draws skip the lookup here, so elements that end up in a batch cause no uploads of
    // their own.
    if (!draw.mergeable && !resolve(draw)) continue;
    const scene::Mat4& world = list.transforms[item.transform];
    const scene::Vec3 center = item.node->geometry()->boundingBox().center();
    // With the camera at z = 10 looking at the origin, a centre at z = 0 gets -10 and one at z = 5
    // gets -5, so ascending order is far to near.
    draw.viewDepth = (view.view * (world * scene::Vec4(center, 1.0f))).z;
    draw.renderingOrder = item.node->renderingOrder();
    draws.push_back(draw);
  }
  return draws;
}

// Replaces each run of two or more consecutive mergeable draws that shade alike by one batch;
// a mergeable draw left alone is drawn as usual.
std::vector<PreparedDraw> SceneRenderer::Impl::mergeRuns(std::vector<PreparedDraw> opaque,
                                                         const detail::DrawList& list) {
  std::vector<PreparedDraw> result;
  result.reserve(opaque.size());
  std::vector<const DrawItem*> run;
  // Expects draws already sorted by rendering order. Joining only neighbours keeps that order
  // intact.
  for (std::size_t i = 0; i < opaque.size();) {
    if (!opaque[i].mergeable) {
      result.push_back(opaque[i++]);
      continue;
    }
    std::size_t end = i + 1;
    // Candidates are compared with the first draw of the run, whose item and material stand for
    // the whole batch.
    while (end < opaque.size() && opaque[end].mergeable &&
           opaque[end].renderingOrder == opaque[i].renderingOrder &&
           detail::shadeAlike(*opaque[i].item, *opaque[end].item)) {
      ++end;
    }
    if (end - i == 1) {
      if (resolve(opaque[i])) result.push_back(opaque[i]);
    } else {
      run.clear();
      for (std::size_t k = i; k < end; ++k)
        run.push_back(opaque[k].item);
      // The batch takes material, opacity and rendering order from the first draw, which is why
      // its members must shade alike.
      PreparedDraw merged = opaque[i];
      merged.batch = &batches.batch(run, list);
      if (merged.batch->usable && merged.batch->vertexCount > 0) result.push_back(merged);
    }
    i = end;
  }
  return result;
}

detail::SurfaceShader& SceneRenderer::Impl::shaderFor(const detail::MaterialUniforms& material,
                                                      const detail::DrawUniforms& uniforms) {
  if (!useVariants) return *shader;
  // A normal attribute wins; surfaces without one use derivatives, and lines and points without
  // one have no normals.
  const detail::ShaderVariant key{.lighting = material.lighting,
                                  .diffuseTexture = material.hasDiffuseTexture,
                                  .vertexColors = uniforms.hasColors,
                                  .normals = uniforms.hasNormals ? detail::ShaderNormals::attribute
                                             : uniforms.derivativeNormals
                                                 ? detail::ShaderNormals::derivative
                                                 : detail::ShaderNormals::none};
  // The lookup inserts a null entry for a new key. The handler below erases it if the build fails,
  // since releaseAll() calls release() on every entry without a null check.
  auto& variant = variants[key];
  if (!variant) {
    try {
      variant = std::make_unique<detail::SurfaceShader>(key);
    } catch (const RenderError& error) {
      // The general program draws the same; a variant that does not build is not fatal.
      variants.erase(key);
      logRenderProblem("a shader variant does not build; the general program draws from now on: " +
                       error.detail());
      // This flag lasts beyond the frame, while useVariants is worked out anew in each render()
      // and only stops the rest of this one.
      variantsFailed = true;
      useVariants = false;
      return *shader;
    }
  }
  return *variant;
}

// Makes the program current, with this frame's uniforms.
void SceneRenderer::Impl::bind(detail::SurfaceShader& program) {
  // Relies on no other code changing the program during the draw loop; render() resets `current`
  // before it.
  if (current == &program) return;
  program.use();
  current = &program;
  if (std::find(framed.begin(), framed.end(), &program) == framed.end()) {
    program.setFrame(frame);
    framed.push_back(&program);
  }
}

void SceneRenderer::Impl::draw(const PreparedDraw& draw, const detail::DrawList& list,
                               const detail::ViewSetup& view, const PreparedDraw* previous) {
  const scene::Material& material = *draw.material;
  // Compares pointers, so two equal but separate materials count as different and are set again.
  const bool sameTexture =
      previous && previous->material == draw.material && previous->texture == draw.texture;
  if (!sameTexture) glBindTexture(GL_TEXTURE_2D, draw.texture ? draw.texture->texture : 0);
  // Replace mode overwrites the picture even when the draw is transparent, though it is still
  // sorted among the transparent ones.
  if (!draw.transparent || material.blendMode == scene::BlendMode::replace) {
    state.blend(GL_ZERO, GL_ZERO);
  } else if (material.blendMode == scene::BlendMode::add) {
    state.blend(GL_ONE, GL_ONE);
  } else {
    // The source colour already contains its alpha, so it is added whole: at alpha 0.25 the
    // picture behind keeps 0.75 of its value.
    state.blend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied colour
  }
  state.depth(material.readsFromDepthBuffer, material.writesToDepthBuffer);

  // A batch is already in world space.
  const scene::Mat4 world = draw.batch ? scene::Mat4(1.0f) : list.transforms[draw.item->transform];
  const GLenum mode = draw.batch ? draw.batch->mode : draw.indices->mode;
  // Lines and points have no sides to cull. For single-sided surfaces every mode other than front
  // culls the back.
  const GLenum cull = !detail::isSurface(mode) || material.isDoubleSided ? GL_NONE
                      : material.cullMode == scene::CullMode::front      ? GL_FRONT
                                                                         : GL_BACK;
  // A mirroring transform turns counter-clockwise faces clockwise on screen.
  state.faces(cull, glm::determinant(glm::mat3(world)) < 0 ? GL_CW : GL_CCW);

  detail::DrawUniforms uniforms;
  uniforms.modelView = view.view * world;
  const glm::mat3 linear(uniforms.modelView);
  // The inverse transpose keeps normals perpendicular under uneven scaling. Scaling x by 2 turns
  // the slope (1, -1, 0) into (2, -1, 0) and its normal (1, 1, 0) into (0.5, 1, 0), still at right
  // angles.
  uniforms.normalMatrix = glm::transpose(glm::inverse(linear));
  // A batch has no vertex entry, so it must be tested before `vertices` is read, here and for the
  // colours.
  uniforms.hasNormals = !draw.batch && draw.vertices->hasNormals;
  uniforms.derivativeNormals = !uniforms.hasNormals && detail::isSurface(mode);
  uniforms.hasColors = !draw.batch && draw.vertices->hasColors;
  uniforms.opacity = draw.opacity;
  // For a batch this is the first member's element, which supplies the point settings and the id
  // used for logging.
  const scene::GeometryElement& element =
      *draw.item->node->geometry()->elements()[draw.item->element];
  const float minimum = std::max(0.0f, detail::finiteOr(element.minimumPointScreenSpaceRadius, 0));
  uniforms.pointSize = std::max(0.0f, detail::finiteOr(element.pointSize, 1));
  // The upper limit never falls below the lower one: a minimum of 3 with a maximum of 2 gives 3 to
  // 3.
  uniforms.pointSizeRange = {
      minimum, std::max(minimum, detail::finiteOr(element.maximumPointScreenSpaceRadius, 1))};
  // Point sizes are in the node's own units.
  const float scale = std::cbrt(std::abs(glm::determinant(linear)));
  // The cube root of the determinant averages uneven scaling into one factor: (2, 4, 1) has
  // determinant 8 and so scales points by 2.
  uniforms.pointPixelsPerUnit =
      static_cast<float>(view.pixelsPerUnit) * (std::isfinite(scale) ? scale : 1.0f);

  if (!sameTexture) shading = detail::materialUniforms(material, draw.texture != nullptr);
  // Taken before bind() changes it, to tell whether this draw switches programs and must set the
  // material again.
  detail::SurfaceShader* const before = current;
  detail::SurfaceShader& program = shaderFor(shading, uniforms);
  bind(program);
  // Each program keeps its own uniforms.
  if (!sameTexture || &program != before) program.setMaterial(shading);
  program.setDraw(uniforms);

  if (draw.batch) {
    state.vertexArray(draw.batch->vertexArray);
    detail::drawChunked(mode, draw.batch->vertexCount, false, GL_NONE, 0);
  } else if (draw.indices->buffer) {
    state.vertexArray(draw.vertices->vertexArray);
    // The index buffer binding is part of the vertex array's state, so it comes after the array is
    // bound. Elements of one geometry share that array, so each draw binds its own indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices->buffer);
    detail::drawChunked(mode, draw.indices->count, true, draw.indices->type,
                        draw.indices->bytesPerIndex, trianglesPerSlice);
  } else {
    state.vertexArray(draw.vertices->vertexArray);
    // Sequential vertices are cut to those that exist: an element asking for 9 from a geometry of
    // 6 draws 6.
    detail::drawChunked(mode, std::min(draw.indices->count, draw.vertices->vertexCount), false,
                        GL_NONE, 0, trianglesPerSlice);
  }
  // The error is read after every draw, so that it is blamed on the right element and does not
  // carry over to the next.
  if (glGetError() == GL_OUT_OF_MEMORY && reportedDraws.insert(element.id()).second) {
    logRenderProblem("out of GPU memory drawing an element; it is skipped");
  }
}

void SceneRenderer::render(const scene::Scene& scene, const scene::Node* pointOfView,
                           const FrameSettings& settings) {
  Impl& impl = *impl_;
  // releaseAll() drops the general program; a later frame builds it again.
  if (!impl.shader) impl.shader = std::make_unique<detail::SurfaceShader>();
  impl.cache.beginFrame(settings.uploadBudgetBytes);
  if (settings.pixelWidth <= 0 || settings.pixelHeight <= 0) return;

  // A zero, negative or non-finite ratio counts as 1.
  const float ratio = settings.devicePixelRatio > 0 && std::isfinite(settings.devicePixelRatio)
                          ? static_cast<float>(settings.devicePixelRatio)
                          : 1.0f;
  const double aspect = static_cast<double>(settings.pixelWidth) / settings.pixelHeight;
  const bool presentation = settings.usePresentationValues;
  const detail::DrawList list = detail::collectDrawList(scene, presentation);
  const detail::CameraPlacement camera =
      detail::resolveCamera(scene, pointOfView, presentation, list.worldBounds, aspect);
  // The camera works in logical pixels: a frame 1200 pixels high at ratio 2 has a logical height
  // of 600.
  const detail::ViewSetup view =
      detail::makeViewSetup(camera, list.worldBounds, aspect, settings.pixelHeight / ratio);

  // Errors left by earlier GL calls would otherwise be taken for failures of this frame's draws.
  detail::clearGlErrors();
  glViewport(0, 0, settings.pixelWidth, settings.pixelHeight);
  // Scissor test and write masks also limit glClear(), so leftovers from other GL users are reset
  // before it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  // Colours are written already sRGB-encoded; with this on, GL would encode them a second time.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_PROGRAM_POINT_SIZE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  // The caller's colour comes first, then the scene's background, then transparent.
  const Color clear = settings.clearColor.value_or(scene.background.value_or(Color::grey(0, 0)));
  const float alpha = detail::unitInterval(clear.alpha);
  // The framebuffer holds premultiplied, sRGB-encoded colour.
  glClearColor(detail::unitInterval(clear.red) * alpha, detail::unitInterval(clear.green) * alpha,
               detail::unitInterval(clear.blue) * alpha, alpha);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<PreparedDraw> draws = impl.prepare(list, view);
  // Runs after prepare(), whose lookups can still turn a draw transparent. Being stable, it keeps
  // scene order within both groups.
  const auto transparentBegin = std::stable_partition(
      draws.begin(), draws.end(), [](const PreparedDraw& d) { return !d.transparent; });
  std::vector<PreparedDraw> transparent(transparentBegin, draws.end());
  draws.erase(transparentBegin, draws.end());
  std::stable_sort(draws.begin(), draws.end(), [](const PreparedDraw& a, const PreparedDraw& b) {
    return a.renderingOrder < b.renderingOrder;
  });
  std::vector<PreparedDraw> ordered = impl.mergeRuns(std::move(draws), list);
  // Rendering order decides first and depth only breaks ties, so a far surface with a higher order
  // still covers a nearer one.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const PreparedDraw& a, const PreparedDraw& b) {
                     if (a.renderingOrder != b.renderingOrder) {
                       return a.renderingOrder < b.renderingOrder;
                     }
                     return a.viewDepth < b.viewDepth;
                   });
  // Transparent draws come after every opaque one whatever their rendering order, so they blend
  // over finished surfaces and can be hidden by them.
  ordered.insert(ordered.end(), transparent.begin(), transparent.end());

  // Comes after the uploads and batch building, which make GL calls of their own; remembered state
  // from before them could be out of date.
  impl.state.invalidate();
  int droppedLights = 0;
  impl.frame = detail::frameUniforms(list, view, ratio, droppedLights);
  impl.framed.clear();
  // The last frame ended with no program in use, so bind() must not take the old one for current.
  impl.current = nullptr;
  impl.useVariants = settings.shaderVariants && !impl.variantsFailed;
  impl.trianglesPerSlice = std::max<std::int64_t>(0, settings.trianglesPerSlice);
  impl.bind(*impl.shader);
  if (droppedLights > 0 && !impl.reportedLightLimit) {
    logRenderProblem("a scene has more than " + std::to_string(detail::kMaxLights) +
                     " lights; the rest are ignored");
    impl.reportedLightLimit = true;
  }
  glActiveTexture(GL_TEXTURE0);
  // Null for the first draw, which therefore sets its texture and material in full.
  const PreparedDraw* previous = nullptr;
  for (const PreparedDraw& draw : ordered) {
    impl.draw(draw, list, view, previous);
    previous = &draw;
  }
  // Waits for the loop to end, because the merged draws point at these batches.
  impl.batches.endFrame();

  // Unbinds what the frame used and restores plain settings, so that GL code running next does not
  // inherit them.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
}

bool SceneRenderer::uploadsPending() const {
  // Draws with incomplete uploads are left out of the frame, so while this is true another frame
  // may show more.
  return impl_->cache.uploadsPending();
}

void SceneRenderer::releaseAll() {
  impl_->cache.releaseAll();
  impl_->batches.releaseAll();
  // GL objects are released explicitly before their owners are destroyed, while the caller still
  // has the context current.
  if (impl_->shader) impl_->shader->release();
  impl_->shader.reset();
  for (auto& [key, variant] : impl_->variants)
    variant->release();
  impl_->variants.clear();
  // Both would otherwise keep pointers to programs that no longer exist.
  impl_->current = nullptr;
  impl_->framed.clear();
}

CacheStatistics SceneRenderer::cacheStatistics() const {
  CacheStatistics statistics = impl_->cache.statistics();
  // Batches are held outside the cache, so their number is added to its figures here.
  statistics.lineBatches = impl_->batches.size();
  return statistics;
}

}  // namespace vf::render
