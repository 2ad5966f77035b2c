#include "core/xcs/xcs_scene.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "core/laser/canvas_primitives.h"
#include "core/laser/work_area.h"
#include "core/viewer/scene_helpers.h"
#include "core/xcs/detail/element_access.h"
#include "core/xcs/diagnostics.h"
#include "core/xcs/xcs_canvas_3d_scene.h"
#include "core/xcs/xcs_element_nodes.h"
#include "core/xcs/xcs_scene_budget.h"
#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

constexpr std::size_t kIdPrefixCharacters = 8;
constexpr float kPlateGap = 20;
constexpr float kLabelHeight = 12;
// Debug lines show at most this much of a title or an element summary.
constexpr std::size_t kMaxPrintedCharacters = 200;

std::string swift(float value) {
  return text::formatSwiftFloat(value);
}

// Canvas id → processing mode, later pairs replacing earlier ones.
std::map<std::string, std::string, std::less<>> modeTable(const xcs::DocumentDTO& document) {
  std::map<std::string, std::string, std::less<>> modes;
  for (const auto& item : document.device.data.value) {
    for (const auto& [canvasId, value] : item.value)
      modes[canvasId] = value.mode;
  }
  return modes;
}

std::shared_ptr<scene::Scene> emptyScene() {
  auto result = scene::Scene::make();
  xcs::printDiagnosticLine("[XCS] No canvases — returning empty scene");
  addTopDownCamera(*result, {0, 0}, 1);
  return result;
}

struct Bounds {
  float minX = std::numeric_limits<float>::infinity();
  float minY = std::numeric_limits<float>::infinity();
  float maxX = -std::numeric_limits<float>::infinity();
  float maxY = -std::numeric_limits<float>::infinity();
};

void addElements(scene::Node& canvasNode, const xcs::CanvasDTO& canvas, XCSSceneBudget& budget) {
  for (const xcs::AnyDisplayElement& element : canvas.displays) {
    const std::string id(text::prefixCodePoints(element.id(), kIdPrefixCharacters));
    if (auto node = makeXCSElementNode(element, budget)) {
      xcs::printDiagnosticLine("[XCS]   + element '" + std::string(toString(element.type())) +
                               "' id=" + id +
                               " → node children=" + std::to_string(node->childNodes().size()));
      canvasNode.addChildNode(std::move(node));
    } else {
      xcs::printDiagnosticLine("[XCS]   - element '" + xcs::summaryText(element) + "' id=" + id +
                               " → nil (skipped)");
    }
  }
}

}  // namespace

std::string displayTitle(const xcs::CanvasDTO& canvas) {
  if (!canvas.title) return "Canvas";
  const std::string& title = *canvas.title;
  if (!title.starts_with('{')) return title;
  const std::size_t close = title.find('}');
  if (close == std::string::npos) return title;
  const std::string_view rest =
      text::trimSpaceSeparatorsAndTabs(std::string_view(title).substr(close + 1));
  return rest.empty() ? "Canvas" : std::string(rest);
}

bool isCanvas3D(const xcs::CanvasDTO& canvas) {
  return canvas.extendInfo && canvas.extendInfo->type && *canvas.extendInfo->type == "3d";
}

std::shared_ptr<scene::Scene> makeScene(const xcs::DocumentDTO& document,
                                        const ModelColors& colors) {
  xcs::printDiagnosticLine("[XCS] makeScene: extId=" + document.extId +
                           " canvases=" + std::to_string(document.canvas.size()));
  if (document.canvas.empty()) return emptyScene();
  XCSSceneBudget budget;
  for (const xcs::CanvasDTO& canvas : document.canvas) {
    if (isCanvas3D(canvas)) return makeCanvas3DScene(canvas, *canvas.extendInfo, colors, budget);
  }

  auto result = scene::Scene::make();
  const auto modes = modeTable(document);
  Bounds bounds;
  float offset = 0;
  for (std::size_t i = 0; i < document.canvas.size(); ++i) {
    const xcs::CanvasDTO& canvas = document.canvas[i];
    const auto mode = modes.find(canvas.id);
    const std::optional<std::string_view> modeText =
        mode == modes.end() ? std::nullopt : std::optional<std::string_view>(mode->second);
    const Size area = workArea(document.extId, modeText);
    const auto width = static_cast<float>(area.width);
    const auto height = static_cast<float>(area.height);
    const std::string title = displayTitle(canvas);
    xcs::printDiagnosticLine("[XCS] Canvas[" + std::to_string(i) + "] '" +
                             std::string(text::prefixCodePoints(title, kMaxPrintedCharacters)) +
                             "' mode=" + (modeText ? std::string(*modeText) : std::string("nil")) +
                             " workArea=" + swift(width) + "×" + swift(height) +
                             " elements=" + std::to_string(canvas.displays.size()));

    auto canvasNode = scene::Node::make();
    canvasNode->setPosition({offset, 0, 0});
    const scene::Vec3 plate[] = {{0, 0, 0}, {width, 0, 0}, {width, -height, 0}, {0, -height, 0}};
    if (auto fill = makePlateFillNode(plate, colors.lightPlate)) {
      fill->setName("plateFillNode");
      canvasNode->addChildNode(std::move(fill));
    }
    if (auto outline = makePlateLineNode(plate, colors.lightPlateGrid)) {
      outline->setName("plateOutlineNode");
      canvasNode->addChildNode(std::move(outline));
    }
    auto label = makePlateLabelNode(title, colors, {0, kLabelHeight, 0});
    label->setName("plateLabelNode");
    canvasNode->addChildNode(std::move(label));
    addElements(*canvasNode, canvas, budget);
    result->rootNode()->addChildNode(std::move(canvasNode));

    bounds.minX = std::min(bounds.minX, offset);
    bounds.maxX = std::max(bounds.maxX, offset + width);
    bounds.minY = std::min(bounds.minY, -height);
    bounds.maxY = std::max(bounds.maxY, kLabelHeight);
    offset += width + kPlateGap;
  }

  const scene::Vec2 center{(bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2};
  const float span = std::max(1.0f, std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY));
  xcs::printDiagnosticLine("[XCS] layout bounds x=[" + swift(bounds.minX) + ".." +
                           swift(bounds.maxX) + "] y=[" + swift(bounds.minY) + ".." +
                           swift(bounds.maxY) + "] center=SIMD3<Float>(" + swift(center.x) + ", " +
                           swift(center.y) + ", 0.0) span=" + swift(span));
  addTopDownCamera(*result, center, span);
  return result;
}

}  // namespace vf
