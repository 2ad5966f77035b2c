/*
 * Lays a document out as a scene in one of three ways: an empty scene when there are no canvases,
 * the 3D scene of the first 3D canvas, or a row of flat plates. In the flat case each canvas gets
 * a plate sized from the machine and the canvas's mode, and its elements become children of that
 * plate. The row keeps track of its bounds as plates are added, and the camera is aimed from them
 * at the end. One budget serves the whole document.
 */
#include "core/xcs/xcs_scene.h"

#include <map>
#include <optional>
#include <string_view>

#include "core/laser/canvas_primitives.h"
#include "core/laser/canvas_scenes.h"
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

// Ids are shortened by code points and not by bytes, so a multi-byte character stays whole.
constexpr std::size_t kIdPrefixCharacters = 8;
// Debug lines show at most this much of a title, a mode or an element summary.
constexpr std::size_t kMaxPrintedCharacters = 200;

std::string swift(float value) {
  return text::formatSwiftFloat(value);
}

// Canvas id → processing mode, later pairs replacing earlier ones.
std::map<std::string, std::string, std::less<>> modeTable(const xcs::DocumentDTO& document) {
  // The map owns copies of the mode strings. If two items name the same canvas, the later mode
  // wins: "a" with "X" and then "a" with "Y" leaves "Y".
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
  // There are no plates to measure here, so the camera gets a fixed centre at the origin and a
  // span of 1.
  addTopDownCamera(*result, {0, 0}, 1);
  return result;
}

void addElements(scene::Node& canvasNode, const xcs::CanvasDTO& canvas, XCSSceneBudget& budget) {
  for (const xcs::AnyDisplayElement& element : canvas.displays) {
    const std::string id(text::prefixCodePoints(element.id(), kIdPrefixCharacters));
    // A null node is normal for hidden elements, 3D kinds and empty drawings: it is logged as
    // skipped and the loop goes on.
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
  // Strips one leading tag in braces: "{a} Front" becomes "Front", and "{a}" alone becomes
  // "Canvas". A title without a closing brace is returned unchanged, and an empty title stays
  // empty, since the fallback covers only an absent title or one with nothing after its tag.
  if (!title.starts_with('{')) return title;
  const std::size_t close = title.find('}');
  if (close == std::string::npos) return title;
  const std::string_view rest =
      text::trimSpaceSeparatorsAndTabs(std::string_view(title).substr(close + 1));
  return rest.empty() ? "Canvas" : std::string(rest);
}

bool isCanvas3D(const xcs::CanvasDTO& canvas) {
  // The comparison is exact, so "3D" in capitals does not count. A true result also guarantees
  // that extendInfo is present, which makeScene relies on when it dereferences it.
  return canvas.extendInfo && canvas.extendInfo->type && *canvas.extendInfo->type == "3d";
}

std::shared_ptr<scene::Scene> makeScene(const xcs::DocumentDTO& document,
                                        const ModelColors& colors) {
  xcs::printDiagnosticLine("[XCS] makeScene: extId=" + document.extId +
                           " canvases=" + std::to_string(document.canvas.size()));
  if (document.canvas.empty()) return emptyScene();
  // Declared outside the loops so that all canvases draw on the same allowance; one budget per
  // canvas would let the total grow with their number.
  XCSSceneBudget budget;
  // The first 3D canvas in document order takes over the whole scene, and the other canvases, flat
  // ones included, are then not drawn. This search has to finish before any plate is laid out.
  for (const xcs::CanvasDTO& canvas : document.canvas) {
    if (isCanvas3D(canvas)) return makeCanvas3DScene(canvas, *canvas.extendInfo, colors, budget);
  }

  auto result = scene::Scene::make();
  const auto modes = modeTable(document);
  PlateRow plates;
  for (std::size_t i = 0; i < document.canvas.size(); ++i) {
    const xcs::CanvasDTO& canvas = document.canvas[i];
    const auto mode = modes.find(canvas.id);
    // The view points into the table's string, which stays valid because the table is not changed
    // during the loop. A canvas that no device entry names has no mode, and workArea is given
    // nullopt.
    const std::optional<std::string_view> modeText =
        mode == modes.end() ? std::nullopt : std::optional<std::string_view>(mode->second);
    const Size area = workArea(document.extId, modeText);
    const auto width = static_cast<float>(area.width);
    const auto height = static_cast<float>(area.height);
    const std::string title = displayTitle(canvas);
    // Canvases with one id share its mode: the line shows a bounded part of it.
    const std::string modeLabel =
        modeText ? std::string(text::prefixCodePoints(*modeText, kMaxPrintedCharacters)) : "nil";
    xcs::printDiagnosticLine("[XCS] Canvas[" + std::to_string(i) + "] '" +
                             std::string(text::prefixCodePoints(title, kMaxPrintedCharacters)) +
                             "' mode=" + modeLabel + " workArea=" + swift(width) + "×" +
                             swift(height) + " elements=" + std::to_string(canvas.displays.size()));

    // The plate's node is filled before it is handed to the root, since the move leaves canvasNode
    // empty.
    auto canvasNode = plates.addPlate(width, height, title, colors);
    addElements(*canvasNode, canvas, budget);
    result->rootNode()->addChildNode(std::move(canvasNode));
  }

  // Centre and span are read only after the last plate is added; read earlier, they would leave
  // later plates out of the camera's framing.
  const scene::Vec2 center = plates.center();
  const float span = plates.span();
  xcs::printDiagnosticLine("[XCS] layout bounds x=[" + swift(plates.minX()) + ".." +
                           swift(plates.maxX()) + "] y=[" + swift(plates.minY()) + ".." +
                           swift(plates.maxY()) + "] center=SIMD3<Float>(" + swift(center.x) +
                           ", " + swift(center.y) + ", 0.0) span=" + swift(span));
  addTopDownCamera(*result, center, span);
  return result;
}

}  // namespace vf
