#include "core/meshes/dxf/dxf_scene_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "core/meshes/dxf/detail/dxf_groups.h"
#include "core/meshes/dxf/detail/dxf_line_batches.h"
#include "core/meshes/dxf/dxf_dashes.h"
#include "core/meshes/dxf/dxf_tessellation.h"
#include "platform/glyphs/text.h"
#include "platform/log/logger.h"
#include "platform/scene/primitives.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

using dxf::toFloat;

constexpr Color kSystemYellow = Color::rgb(1.0, 0.8, 0.0);

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "DXFSceneBuilder");
  return instance;
}

std::shared_ptr<scene::Material> constantMaterial(const Color& color) {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  return material;
}

// Labels are tessellated at most this tall and scaled up from there: their outlines then stay
// within flatness / kLabelOutlineSize of the glyph size (0.08 %), and tall labels of equal text
// share one geometry whatever their height.
constexpr double kLabelOutlineSize = 256;
constexpr double kLabelFlatness = 0.2;

// Coordinates stay within this of the origin in the scene, so that every float the scene and
// the renderer compute from them (squared lengths included) is finite.
constexpr double kLargestSceneCoordinate = 0x1p60;

// 1, or the power of two (exact in every product) that brings the drawing's box within
// kLargestSceneCoordinate of the origin.
double drawingScale(const std::optional<DXFBounds>& bounds) {
  if (!bounds) return 1;
  const double reach =
      std::max({std::abs(bounds->min.x), std::abs(bounds->min.y), std::abs(bounds->min.z),
                std::abs(bounds->max.x), std::abs(bounds->max.y), std::abs(bounds->max.z)});
  if (!(reach > kLargestSceneCoordinate)) return 1;
  int exponent = 0;
  // A circle of huge radius can reach beyond the largest double.
  std::frexp(std::min(reach, std::numeric_limits<double>::max()), &exponent);  // < 2^exponent
  return std::ldexp(1.0, std::ilogb(kLargestSceneCoordinate) - exponent);
}

// One scene build: the shared resources and what is left of the limits.
class Build {
 public:
  Build(scene::Scene& scene, const ModelColors& colors, const DXFSceneBuilder::Limits& limits,
        double scale)
      : scene_(scene),
        limits_(limits),
        scale_(scale),
        lineMaterial_(constantMaterial(colors.lightWireframe)),
        lines_(*scene.rootNode(), lineMaterial_, limits.batchVertices, scale),
        splineBudget_{limits.splineWork} {}

  void addEntityGeometry(const DXFDocument& document) {
    for (const auto& entity : document.entities) {
      if (const auto* point = std::get_if<DXFPoint>(&entity)) {
        addPointMarker(point->position);
      } else if (!std::holds_alternative<DXFText>(entity)) {
        addCurve(entity, document);
      }
    }
    lines_.finish();
  }

  void addTextLabels(const DXFDocument& document);
  void addCameraAndLight(const DXFBounds& bounds);

 private:
  scene::Vec3 toVec3(const DXFPoint3D& p) const {
    return {toFloat(p.x * scale_), toFloat(p.y * scale_), toFloat(p.z * scale_)};
  }
  void setSize(scene::Node& node, double size) const {
    node.setScale(scene::Vec3(static_cast<float>(size * scale_)));
  }

  std::size_t remainingVertices() const {
    return limits_.sceneVertices > usedVertices_ ? limits_.sceneVertices - usedVertices_ : 0;
  }

  // A line type's dashes and the length of one cycle of them.
  struct Dashes {
    std::vector<double> pattern;
    double cycle = 0;
  };

  void addCurve(const DXFEntity& entity, const DXFDocument& document);
  const Dashes* dashesOf(const std::string& lineTypeName, const DXFDocument& document);
  bool addDashes(const DXFPath& path, const Dashes& dashes);
  void addPointMarker(const DXFPoint3D& position);
  void warnOnce(bool& warned, std::string_view text) {
    if (!warned) logger().notice(text);
    warned = true;
  }

  scene::Scene& scene_;
  const DXFSceneBuilder::Limits& limits_;
  double scale_;  // scene units per drawing unit
  std::shared_ptr<scene::Material> lineMaterial_;
  dxf::LineBatches lines_;
  DXFSplineBudget splineBudget_;
  std::shared_ptr<scene::Geometry> sphere_;
  // Worked out once per line type name (in capitals, as the table matches them): a pattern of
  // many elements is not copied and summed again for every curve drawn with it.
  std::unordered_map<std::string, std::optional<Dashes>> dashesByName_;
  std::size_t usedVertices_ = 0;
  std::size_t markers_ = 0;
  bool warnedVertices_ = false;
  bool warnedSplines_ = false;
  bool warnedDashes_ = false;
  bool warnedMarkers_ = false;
  bool warnedLabels_ = false;
  bool warnedLabelVertices_ = false;
};

void Build::addCurve(const DXFEntity& entity, const DXFDocument& document) {
  const std::size_t remaining = remainingVertices();
  const auto path = entityPath(entity, std::min(remaining, kMaxDXFPathPoints), &splineBudget_);
  if (splineBudget_.exhausted) {
    warnOnce(warnedSplines_,
             "The drawing has more spline work than one scene spends; the rest of its splines "
             "are drawn through their points.");
  }
  if (!path) {
    // Whether the budget is the reason, worked out only until it has been said once.
    if (!warnedVertices_ && remaining < kMaxDXFPathPoints &&
        (remaining == 0 || entityPath(entity, kMaxDXFPathPoints, &splineBudget_).has_value())) {
      warnOnce(warnedVertices_,
               "The drawing has more line work than one scene holds; the rest of its curves are "
               "not drawn.");
    }
    return;
  }
  const std::string* lineTypeName = std::visit(
      [](const auto& e) -> const std::string* {
        if constexpr (requires { e.lineTypeName; }) return &e.lineTypeName;
        return nullptr;
      },
      entity);
  if (lineTypeName) {
    if (const Dashes* dashes = dashesOf(*lineTypeName, document)) {
      if (addDashes(*path, *dashes)) return;
    }
  }
  lines_.addPath(path->points, path->closed);
  usedVertices_ += path->points.size();
}

const Build::Dashes* Build::dashesOf(const std::string& lineTypeName, const DXFDocument& document) {
  std::string key = dxf::upperASCII(lineTypeName);
  auto found = dashesByName_.find(key);
  if (found == dashesByName_.end()) {
    std::optional<Dashes> dashes;
    if (auto pattern = dashPattern(key, document.lineTypes)) {
      const double cycle = std::accumulate(pattern->begin(), pattern->end(), 0.0);
      dashes = Dashes{std::move(*pattern), cycle};
    }
    found = dashesByName_.emplace(std::move(key), std::move(dashes)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// False when the path is to be drawn solid instead.
bool Build::addDashes(const DXFPath& path, const Dashes& dashes) {
  const std::vector<double>& pattern = dashes.pattern;
  const double cycles = dashedPathLength(path.points, path.closed) / dashes.cycle;
  // Each cycle yields at most one dash per drawn element, each piece end at most one more.
  const double estimate = 2 * ((cycles + 1) * static_cast<double>(pattern.size()) +
                               static_cast<double>(path.points.size()));
  if (!(cycles <= limits_.dashCycles) || estimate > static_cast<double>(remainingVertices())) {
    warnOnce(warnedDashes_,
             "Some dashed curves are drawn solid: their dashes are finer than the "
             "drawing can show.");
    return false;
  }
  const auto segments = dashSegments(path.points, path.closed, pattern);
  lines_.addSegments(segments);
  usedVertices_ += 2 * segments.size();
  return true;
}

void Build::addPointMarker(const DXFPoint3D& position) {
  if (markers_ >= limits_.pointMarkers) {
    warnOnce(warnedMarkers_,
             "The drawing has more points than one scene shows; the rest are "
             "not drawn.");
    return;
  }
  ++markers_;
  if (!sphere_) {
    sphere_ = scene::makeSphere(0.12);
    sphere_->materials = {lineMaterial_};
  }
  auto node = scene::Node::make(sphere_);
  node->setName("DXFPoint");
  node->setPosition(toVec3(position));
  setSize(*node, 1);
  scene_.rootNode()->addChildNode(std::move(node));
}

struct LabelKey {
  std::string_view text;
  double fontSize;
  bool operator==(const LabelKey&) const = default;
};

struct LabelKeyHash {
  std::size_t operator()(const LabelKey& k) const {
    return std::hash<std::string_view>{}(k.text) ^ (std::hash<double>{}(k.fontSize) << 1);
  }
};

void Build::addTextLabels(const DXFDocument& document) {
  const auto baseFont = glyphs::systemFont(1);
  const auto yellow = constantMaterial(kSystemYellow);
  // Repeated labels (survey numbers, grid marks) share their geometry.
  std::unordered_map<LabelKey, std::shared_ptr<scene::Geometry>, LabelKeyHash> made;
  std::size_t labels = 0;
  // Vertices of the label geometries made; once one does not fit, no more are made.
  std::size_t labelVertices = 0;
  bool labelVerticesFull = false;
  for (const auto& entity : document.entities) {
    const auto* text = std::get_if<DXFText>(&entity);
    if (!text) continue;
    const std::string_view value = text::trimWhitespaceAndNewlines(text->value);
    if (value.empty()) continue;
    if (labels++ >= limits_.textLabels) {
      warnOnce(warnedLabels_,
               "The drawing has more texts than one scene shows; the rest are "
               "not drawn.");
      break;
    }
    const double fontSize = std::min(std::max(1.0, text->height), limits_.maximumFontSize);
    const double outlineSize = std::min(fontSize, kLabelOutlineSize);
    const auto found = made.find(LabelKey{value, outlineSize});
    std::shared_ptr<scene::Geometry> geometry;
    if (found != made.end()) {
      geometry = found->second;
    } else {
      if (labelVerticesFull) continue;
      glyphs::TextDescriptor descriptor;
      descriptor.string = std::string(value);
      if (baseFont) descriptor.font = baseFont->withSize(outlineSize);
      descriptor.extrusionDepth = 0;
      descriptor.flatness = kLabelFlatness;
      geometry = glyphs::makeText(descriptor);
      geometry->materials = {yellow};
      const auto vertices = geometry->source(scene::Semantic::vertex);
      const std::size_t count = vertices ? static_cast<std::size_t>(vertices->vectorCount()) : 0;
      if (count > limits_.labelVertices - labelVertices) {
        labelVerticesFull = true;
        warnOnce(warnedLabelVertices_,
                 "The drawing's texts have more outline than one scene holds; the rest of "
                 "them are not drawn.");
        continue;
      }
      labelVertices += count;
      made.emplace(LabelKey{value, outlineSize}, geometry);
    }
    auto node = scene::Node::make(geometry);
    node->setPosition(toVec3(text->position));
    setSize(*node, 0.06 * fontSize / outlineSize);
    node->setEulerAngles({0.0f, 0.0f, toFloat(text->rotationDegrees * std::numbers::pi / 180.0)});
    scene_.rootNode()->addChildNode(std::move(node));
  }
}

void Build::addCameraAndLight(const DXFBounds& drawingBounds) {
  // Within reach of the origin already, except the infinities of an overflowing box.
  const auto fit = [&](const DXFPoint3D& p) {
    const auto one = [&](double v) {
      return std::clamp(v * scale_, -kLargestSceneCoordinate, kLargestSceneCoordinate);
    };
    return DXFPoint3D{one(p.x), one(p.y), one(p.z)};
  };
  const DXFBounds bounds{fit(drawingBounds.min), fit(drawingBounds.max)};
  const double width = bounds.max.x - bounds.min.x;
  const double height = bounds.max.y - bounds.min.y;
  const double e = std::max({width, height, 1.0});
  auto camera = scene::Camera::make();
  camera->usesOrthographicProjection = true;
  camera->orthographicScale = 0.7 * e;
  camera->zNear = 0.1;
  camera->zFar = std::max(20 * e, 1000.0);
  auto cameraNode = scene::Node::make();
  cameraNode->setCamera(std::move(camera));
  const DXFPoint3D c = bounds.center();
  cameraNode->setPosition({toFloat(c.x), toFloat(c.y), toFloat(c.z + 2 * e)});
  cameraNode->setEulerAngles({0.0f, 0.0f, 0.0f});
  scene_.rootNode()->addChildNode(std::move(cameraNode));

  auto lightNode = scene::Node::make();
  lightNode->setLight(scene::Light::make(scene::LightType::ambient, 600));
  scene_.rootNode()->addChildNode(std::move(lightNode));
}

}  // namespace

std::shared_ptr<scene::Scene> DXFSceneBuilder::makeDXFScene(const DXFDocument& from,
                                                            const ModelColors& colors) {
  return makeDXFScene(from, colors, Limits{});
}

std::shared_ptr<scene::Scene> DXFSceneBuilder::makeDXFScene(const DXFDocument& from,
                                                            const ModelColors& colors,
                                                            const Limits& limits) {
  auto scene = scene::Scene::make();
  const auto bounds = from.bounds();
  Build build(*scene, colors, limits, drawingScale(bounds));
  build.addEntityGeometry(from);
  build.addTextLabels(from);
  if (bounds) build.addCameraAndLight(*bounds);
  return scene;
}

}  // namespace vf
