/*
 * Loads a package in a fixed order: project, device, scene, then file information, all through one
 * open package. The project comes first because the later steps take their ids from it. A project
 * that doesn't decode or a scene that can't be built ends the load with a logged error, whereas
 * the information pass skips the canvases and chunks it can't read. That pass walks all canvases
 * with one summary and one set of layer tallies, which become rows only at the end.
 */
#include "core/xs/xs_file_loader.h"

#include <optional>
#include <utility>

#include "core/viewer/file_info/layer_rows.h"
#include "core/xs/detail/xs_package_documents.h"
#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_model_file_type.h"
#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"
#include "platform/json/decoding.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// An empty result means the document did not decode, and is logged and turned into XSParseError
// here. Errors thrown by the read itself pass through without this log line.
XSProjectDTO readProject(XSPackage& package, std::string_view fileName) {
  auto project = detail::readXSProjectDocument(package);
  if (project) return std::move(*project);
  const XSParseError error = XSParseError::invalidJSON();
  XSFileLoader::logger().error("Project JSON decode failed for " + std::string(fileName) + ": " +
                               error.localizedDescription());
  throw error;
}

// Picks the tag by asking at compile time whether the record has a `layerTag` field. Renaming that
// field in one record type would still compile, but its elements would drop out of the layer
// counts. The pointer leads into `element` and is valid only as long as it is.
const std::string* flatLayerTag(const XSAnyDisplay& element) {
  return std::visit(
      [](const auto& record) -> const std::string* {
        if constexpr (requires { record.layerTag; }) {
          return &record.layerTag;
        } else {
          return nullptr;
        }
      },
      element.value);
}

bool is3DElement(const XSAnyDisplay& element) {
  const XSDisplayTypeName kind = element.kind();
  return kind == XSDisplayTypeName::text3d || kind == XSDisplayTypeName::model3d;
}

// The layer's display name: braces removed, a palette colour named by the palette.
std::string layerName(const std::string& name) {
  // "{#FF7F56}" becomes "#FF7F56", is looked up as "#ff7f56" and shown as "Orange". The lower-case
  // form serves the lookup only: a colour outside the palette keeps its own spelling.
  const std::string stripped = layerNameWithoutBraces(name);
  if (!stripped.starts_with('#')) return stripped;
  const auto& names = XSFileLoader::layerColorNames();
  const auto found = names.find(text::toLowerASCII(stripped));
  return found != names.end() ? found->second : stripped;
}

// Adds one canvas to totals shared by all of them. `is3D` is only ever set, never cleared, so one
// 3D canvas decides it for the project. A canvas that fails to read or decode returns before
// either total is touched.
void countCanvas(const std::string& id, XSPackage& archive, XSDisplayChunkReader& chunks,
                 XSFileLoader::FileInfoSummary& summary, LayerAccumulator& layers) {
  std::optional<std::vector<std::byte>> bytes;
  XSCanvasDescriptor descriptor;
  try {
    bytes = archive.readMember(xs_members::canvas(id), XSMemberKind::document);
    if (!bytes) return;
    descriptor = decodeXSCanvasDescriptor(*bytes);
  } catch (const Error&) {
    return;
  }
  // No early return here: flat elements on a 3D canvas still count towards the layers.
  if (descriptor.is3D()) summary.is3D = true;
  // Goes by the listed indexes, not by `chunkCount`. A canvas without a chunk layout has the
  // default list {0}, so its chunk 0 is asked for.
  for (const std::int64_t index : chunks.admittedChunks(id, descriptor.chunkLayout.chunkIndexes)) {
    XSChunkRead chunk;
    try {
      chunk = chunks.read(id, index);
    } catch (const Error&) {
      continue;  // only this chunk is left out of the summary
    }
    for (const XSAnyDisplay& element : chunk.displays) {
      if (is3DElement(element)) {
        summary.is3D = true;
        // Leaves before the tag is looked at, so 3D elements never add to a layer row.
        continue;
      }
      const std::string* tag = flatLayerTag(element);
      if (!tag || tag->empty()) continue;
      // Tallies are keyed by tag alone, across canvases: three elements in one canvas and two in
      // another give a count of 5. Name and visibility are rewritten for each element, so the last
      // canvas using the tag sets them.
      LayerTally& tally = layers[*tag];
      if (const auto* layer = descriptor.layerData.find(*tag)) {
        tally.name = layerName(layer->name);
        tally.visible = layer->visible;
      } else {
        // Without a table entry the tag is shown as it stands: "#2366ff" is not turned into "Blue"
        // here.
        tally.name = *tag;
        tally.visible = true;
      }
      ++tally.count;
    }
  }
}

}  // namespace

const log::Logger& XSFileLoader::logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "XSFileLoader");
  return instance;
}

// Keys must be in lower case, since layerName lowers the colour before it searches.
const std::map<std::string, std::string, std::less<>>& XSFileLoader::layerColorNames() {
  static const std::map<std::string, std::string, std::less<>> names{
      {"#000000", "Black"},  {"#2366ff", "Blue"},   {"#00c715", "Green"},
      {"#a958ff", "Purple"}, {"#00befe", "Cyan"},   {"#e1c000", "Yellow"},
      {"#fe0002", "Red"},    {"#ff7f56", "Orange"}, {"#ffffff", "White"}};
  return names;
}

SceneLoadResult XSFileLoader::loadSceneNow(const Url& from, ColorMode,
                                           const ModelColors& colors) const {
  const std::string fileName = from.lastPathComponent();
  logger().debug("loadScene: " + fileName);
  XSPackage package = XSPackage::open(from.path());
  return loadPackage(package, fileName, colors);
}

SceneLoadResult XSFileLoader::loadPackage(XSPackage& package, std::string_view fileName,
                                          const ModelColors& colors) {
  // Declared before everything else so that it is destroyed last, on return and on throw alike. It
  // needs a name: an unnamed temporary would be gone at the end of this statement, before the
  // reads below.
  const detail::ClosingXSPackage closing(package);
  const XSProjectDTO project = readProject(package, fileName);
  const std::optional<XSDeviceDTO> device = detail::readXSDeviceDocument(package, project);

  std::shared_ptr<scene::Scene> scene;
  bool drewCanvas3D = false;
  try {
    // Reports through the last argument whether a 3D canvas was drawn; the choice of file type
    // below depends on it.
    scene = XSSceneBuilder::makeScene(package, project, device, colors, {}, &drewCanvas3D);
  } catch (const Error& error) {
    logger().error("Scene build failed for " + std::string(fileName) + ": " +
                   error.localizedDescription());
    // Rethrows the caught object itself, so callers still see its concrete type; `throw error`
    // would slice it to Error.
    throw;
  }

  // Runs after the scene build, so a failed build costs no second read, and while the package is
  // still open.
  FileInfoSummary summary = makeFileInfoSummary(project, package);
  // The controls follow what the scene shows: 3D elements on flat canvases are not drawn, so a
  // project shown as plates keeps the flat controls although its information says 3D.
  const ModelCapabilities fileType = drewCanvas3D ? XS3DModelFileType() : XSModelFileType();
  // The canvas count is the number of ids the project lists: with three listed and one unreadable
  // it is still 3. `is3D` comes from the summary, not from `drewCanvas3D`, and the two can differ.
  XSFileInfo info{project.projectName,
                  device ? std::optional<std::string>(device->extName) : std::nullopt,
                  project.activeDeviceId,
                  static_cast<std::int64_t>(project.modules.canvases.size()),
                  project.versionInfo ? project.versionInfo->appVersion : project.version,
                  summary.is3D,
                  std::move(summary.layers)};
  return SceneLoadResult{std::move(scene), std::make_shared<SceneColorController>(),
                         ModelFileInfo::xs(std::move(info)),
                         ModelCapabilities::copying(fileType, std::nullopt)};
}

XSFileLoader::FileInfoSummary XSFileLoader::makeFileInfoSummary(const XSProjectDTO& project,
                                                                XSPackage& archive) {
  FileInfoSummary summary;
  LayerAccumulator layers;
  XSDisplayChunkReader chunks(archive);
  for (const std::string& id : project.modules.canvases)
    countCanvas(id, archive, chunks, summary, layers);
  // Must follow the loop, because any later canvas can still raise a count or change a layer's
  // name.
  summary.layers = makeLayerRows(layers);
  return summary;
}

}  // namespace vf
