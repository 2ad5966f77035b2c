/*
 * Turns a project's canvases into one scene. makeScene loads each listed canvas through loadCanvas
 * and attaches the device's mode for it, then gives either the first 3D canvas to
 * make3DCanvasScene or all of them to makePlateScene. The latter sends each element through
 * makeFlatElementNode, which picks the node builder for its type. The plates draw on one budget in
 * list order, so earlier canvases and elements use it first.
 */
#include "core/xs/xs_scene_builder.h"

#include <algorithm>
#include <cstdio>

#include "core/laser/canvas_primitives.h"
#include "core/laser/canvas_scenes.h"
#include "core/laser/work_area.h"
#include "core/viewer/scene_helpers.h"
#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"
#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// Shortens the canvas id in makeScene's debug line; the error lines give it in full.
constexpr std::size_t kIdPrefixCharacters = 8;

std::string describe(const std::exception& error) {
  // Errors of the project's own base class carry a localised description; any other exception
  // falls back to what().
  if (const auto* own = dynamic_cast<const Error*>(&error)) return own->localizedDescription();
  return error.what();
}

// C's "%f": six decimals.
std::string fixed(double value) {
  // snprintf stops at the buffer's size, so a huge value, which "%f" can write with over 300
  // digits, is cut short instead of overrunning it.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

// Gives none when there is no device document, no processing section or no entry for this canvas.
std::optional<std::string> activeMode(const std::optional<XSDeviceDTO>& device,
                                      std::string_view canvasId) {
  if (!device || !device->processing) return std::nullopt;
  const auto* processing = device->processing->find(canvasId);
  if (!processing) return std::nullopt;
  return processing->activeMode;
}

// The canvas's descriptor and elements, or none (logged) when the canvas does not load.
std::optional<XSLoadedCanvas> loadCanvas(const std::string& id, XSPackage& archive,
                                         XSDisplayChunkReader& chunks) {
  const log::Logger& logger = XSSceneBuilder::logger();
  XSLoadedCanvas canvas;
  // The inner handler gives a descriptor that does not decode its own log line; the outer one
  // takes the other errors derived from Error, whether from the descriptor or a chunk. Exceptions
  // of other types pass through to the caller.
  try {
    const auto bytes = archive.readMember(xs_members::canvas(id), XSMemberKind::document);
    // Thrown so that the outer handler logs an absent descriptor in the same way as an unreadable
    // one.
    if (!bytes) throw XSReaderError::missingFile(xs_members::canvas(id));
    try {
      canvas.descriptor = decodeXSCanvasDescriptor(*bytes);
    } catch (const json::DecodingError& error) {
      logger.error("Canvas " + id + " descriptor decode failed: " + describe(error));
      return std::nullopt;
    }
    const auto& indexes = canvas.descriptor.chunkLayout.chunkIndexes;
    // The order admittedChunks returns becomes the order of displays, and so the order in which
    // makePlateScene adds nodes.
    for (const std::int64_t index : chunks.admittedChunks(id, indexes)) {
      XSChunkRead chunk = chunks.read(id, index);
      switch (chunk.outcome) {
        // A missing or undecodable chunk costs only its own elements and the loop goes on. A read
        // that throws discards the canvas together with the elements already gathered.
        case XSChunkRead::Outcome::absent:
          logger.error("Canvas " + id + " chunk " + std::to_string(index) + " missing");
          break;
        case XSChunkRead::Outcome::undecodable:
          logger.error("Canvas " + id + " chunk " + std::to_string(index) +
                       " decode failed: " + localizedDescription(chunk.error));
          break;
        case XSChunkRead::Outcome::decoded:
          canvas.displays.insert(canvas.displays.end(),
                                 std::make_move_iterator(chunk.displays.begin()),
                                 std::make_move_iterator(chunk.displays.end()));
          break;
      }
    }
  } catch (const Error& error) {
    // The descriptor or a chunk member cannot be read: the whole canvas is left out.
    logger.error("Canvas " + id + " load failed: " + describe(error));
    return std::nullopt;
  }
  return canvas;
}

// The element's node, or null when it is skipped. Only a bitmap member that cannot be read
// throws.
std::shared_ptr<scene::Node> makeFlatElementNode(const XSAnyDisplay& element, XSPackage& archive,
                                                 const image::DecodeLimits& imageLimits,
                                                 LaserSceneBudget& budget) {
  // The lambda is instantiated once per record type, and if constexpr drops the branches that do
  // not apply, so a record needs only the members its own branch uses. The kinds without a flat
  // drawing are therefore sorted out before visible and layerTag are touched.
  return std::visit(
      [&](const auto& record) -> std::shared_ptr<scene::Node> {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, XSUnknownDisplay> ||
                      std::is_same_v<Record, XSDisplayText3D> ||
                      std::is_same_v<Record, XSDisplayModel3D>) {
          return nullptr;  // 3D kinds are drawn only on 3D canvases
        } else {
          // Tested before a builder runs, so a hidden element reads no member and spends no
          // budget.
          if (!record.visible) return nullptr;
          const Color color = XSSceneBuilder::elementColor(record.layerTag);
          if constexpr (std::is_same_v<Record, XSDisplayPath>) {
            return XSSceneBuilder::makePathNode(record, archive, color, budget);
          } else if constexpr (std::is_same_v<Record, XSDisplayText>) {
            return XSSceneBuilder::makeTextNode(record, color, budget);
          } else if constexpr (std::is_same_v<Record, XSDisplayBitmap>) {
            return XSSceneBuilder::makeBitmapNode(record, archive, color, imageLimits);
          } else if constexpr (std::is_same_v<Record, XSDisplayCircle>) {
            return XSSceneBuilder::makeEllipseNode(record, color);
          } else if constexpr (std::is_same_v<Record, XSDisplayLine>) {
            return XSSceneBuilder::makeLineSegmentNode(record, color);
          } else {
            // A record type added to the variant without a branch of its own lands here, and
            // compiles only if it converts to the box type.
            return XSSceneBuilder::makeBoxOutlineNode(record, color);  // rect, star, polygon
          }
        }
      },
      element.value);
}

}  // namespace

const log::Logger& XSSceneBuilder::logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "XSSceneBuilder");
  return instance;
}

LaserSceneBudget XSSceneBuilder::makeSceneBudget(std::size_t textCharacters,
                                                 std::size_t pathPoints) {
  // The system log has no level between notice and error; a limit reached is a warning, which
  // it writes as an error.
  return LaserSceneBudget(textCharacters, pathPoints,
                          [](const std::string& line) { logger().error(line); });
}

std::shared_ptr<scene::Scene> XSSceneBuilder::makeScene(
    XSPackage& archive, const XSProjectDTO& project, const std::optional<XSDeviceDTO>& device,
    const ModelColors& colors, const image::DecodeLimits& imageLimits, bool* drewCanvas3D) {
  // Set before anything can throw. It turns true only after the 3D scene has been built, so an
  // error from that build leaves it false.
  if (drewCanvas3D) *drewCanvas3D = false;
  const auto& canvasIds = project.modules.canvases;
  logger().debug("makeScene: " + project.projectName +
                 " canvases=" + std::to_string(canvasIds.size()));
  // The device document's extId wins whenever the document is present, even if the text is empty.
  const std::string machineId = device ? device->extId : project.activeDeviceId;

  std::vector<XSLoadedCanvas> loaded;
  XSDisplayChunkReader chunks(archive);
  for (const std::string& id : canvasIds) {
    auto canvas = loadCanvas(id, archive, chunks);
    // A canvas that fails leaves no gap: if the second of three is dropped, the third becomes
    // index 1 in loaded and in the log lines of makePlateScene.
    if (!canvas) continue;
    canvas->activeMode = activeMode(device, id);
    // Worked out here for the log line only; makePlateScene derives the area again from the same
    // machine id and mode.
    const Size area = workArea(machineId, canvas->activeMode);
    logger().debug("Canvas " + std::string(text::prefixCodePoints(id, kIdPrefixCharacters)) +
                   " mode=" + canvas->activeMode.value_or("nil") + " extId=" + machineId +
                   " size=(" + text::formatSwiftDouble(area.width) + ", " +
                   text::formatSwiftDouble(area.height) + ")");
    // Moved last, because the log line above still reads the canvas's mode.
    loaded.push_back(std::move(*canvas));
  }

  // makePlateScene expects at least one canvas, so the empty case has to return before it.
  if (loaded.empty()) {
    auto empty = scene::Scene::make();
    addTopDownCamera(*empty, {0, 0}, 1);
    return empty;
  }
  // The first 3D canvas is the whole scene; every other canvas is left out.
  const auto threeD = std::find_if(loaded.begin(), loaded.end(),
                                   [](const XSLoadedCanvas& c) { return c.descriptor.is3D(); });
  // The search covers only canvases that loaded. If the first 3D canvas was dropped, a later 3D
  // one takes the scene, and with none left the flat canvases are drawn as plates.
  if (threeD != loaded.end()) {
    auto result = make3DCanvasScene(threeD->descriptor, threeD->displays, archive, colors);
    if (drewCanvas3D) *drewCanvas3D = true;
    return result;
  }
  return makePlateScene(loaded, archive, machineId, colors, imageLimits);
}

std::shared_ptr<scene::Scene> XSSceneBuilder::makePlateScene(
    std::span<const XSLoadedCanvas> canvases, XSPackage& archive, std::string_view machineId,
    const ModelColors& colors, const image::DecodeLimits& imageLimits) {
  auto result = scene::Scene::make();
  // Made outside the loop on purpose: a budget for each canvas would let the drawn text and points
  // grow with the number of canvases.
  LaserSceneBudget budget = makeSceneBudget();
  PlateRow plates;
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    const XSLoadedCanvas& canvas = canvases[i];
    const Size area = workArea(machineId, canvas.activeMode);
    // Narrowed to float for the plate; the log line below prints these narrowed values, 400 as
    // "400.000000".
    const auto width = static_cast<float>(area.width);
    const auto height = static_cast<float>(area.height);
    const std::string title = canvas.descriptor.displayTitle();
    logger().debug("Canvas[" + std::to_string(i) + "] '" + title + "' workArea=" + fixed(width) +
                   "\u00D7" + fixed(height) +
                   " elements=" + std::to_string(canvas.displays.size()));

    auto canvasNode = plates.addPlate(width, height, title, colors);

    long rendered = 0, skipped = 0;
    for (const XSAnyDisplay& element : canvas.displays) {
      // Null covers hidden elements, 3D and unknown kinds, blank text and paths or text the budget
      // refuses, and all count as skipped. An exception from an unreadable bitmap abandons the
      // whole scene, not just this canvas.
      if (auto node = makeFlatElementNode(element, archive, imageLimits, budget)) {
        canvasNode->addChildNode(std::move(node));
        ++rendered;
      } else {
        ++skipped;
      }
    }
    logger().debug("Canvas[" + std::to_string(i) + "] rendered=" + std::to_string(rendered) +
                   " skipped=" + std::to_string(skipped));
    // The node is moved into the scene, so canvasNode must not be used after this line.
    result->rootNode()->addChildNode(std::move(canvasNode));
  }

  // Placed after the loop because the centre and span must take in the last plate of the row.
  addTopDownCamera(*result, plates.center(), plates.span());
  return result;
}

}  // namespace vf
