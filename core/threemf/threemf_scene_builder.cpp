/*
 * Turns a 3MF package, from a file or from memory, into a lit scene with a colour controller and
 * file information. Both ways in open a LoadEnding and meet in buildScene(), which loads the
 * contents, places the plates, makes one job per component and has the geometry prepared from
 * them. Nodes, plates and debug labels are then gathered in one container, which is normalised
 * before it joins the scene. The jobs point into the loaded model, so its build items must stay
 * unchanged until the geometry is prepared.
 */
#include "core/threemf/threemf_scene_builder.h"

#include <exception>
#include <map>
#include <optional>

#include "core/threemf/geometry_preparation.h"
#include "core/threemf/metadata/slicer_metadata.h"
#include "core/threemf/package/package_reader.h"
#include "core/threemf/plate_placement.h"
#include "core/threemf/transform_debug.h"
#include "core/viewer/scene_error.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/timing.h"
#include "platform/concurrency/background_pool.h"
#include "platform/io/read_file.h"
#include "platform/log/signposter.h"

namespace vf {
namespace {

using threemf::ComponentBuildJob;
using threemf::PreparedComponent;

// Built on first use; the language makes that initialisation thread-safe, which matters because
// loads can run on several threads at once.
const log::Signposter& sceneBuilderSignposter() {
  static const log::Signposter signposter("com.tallowbrook.Vistaform", "SceneBuilder");
  return signposter;
}

// Ends the "loadScene" interval and then its timing, on every way out of a load.
class LoadEnding {
 public:
  LoadEnding() : interval_(sceneBuilderSignposter().interval("loadScene")), timing_("loadScene") {}
  ~LoadEnding() {
    interval_.end();
    timing_.end();
  }
  // A copy would run the destructor's two end calls a second time for the same load.
  LoadEnding(const LoadEnding&) = delete;
  LoadEnding& operator=(const LoadEnding&) = delete;

 private:
  log::Signposter::Interval interval_;
  Timing timing_;
};

// What the three child loads answer.
struct PackageContents {
  threemf::Model model;
  std::optional<threemf::PlateRenderData> plateRenderData;
  std::optional<threemf::BambuSlicerInfo> slicerInfo;
};

// The PrusaSlicer reader is asked only when the Bambu one finds nothing, so a package with both
// kinds of data reports the Bambu summary.
std::optional<threemf::BambuSlicerInfo> slicerSummary(const threemf::PackageBytes& bytes) {
  if (auto bambu = threemf::loadSlicerInfo(bytes)) return bambu;
  return threemf::loadPrusaSlicerInfo(bytes);
}

// The model, the plate data and the summary, loaded at once on the pool. Only the model's
// failure fails the load; the others answer nothing instead.
PackageContents loadContents(const threemf::PackageBytes& bytes) {
  std::optional<threemf::Model> model;
  std::optional<threemf::PlateRenderData> plates;
  std::optional<threemf::BambuSlicerInfo> summary;
  // Each task writes a result of its own, so no lock is needed. Task 0 stands outside the try
  // block so that an error from the model can leave the load, while a failed metadata task leaves
  // its result empty.
  concurrency::parallelFor(3, [&](std::size_t task) {
    if (task == 0) {
      model = threemf::loadModel(bytes);
      return;
    }
    try {
      if (task == 1) plates = threemf::loadPlateRenderData(bytes);
      if (task == 2) summary = slicerSummary(bytes);
    } catch (...) {
      // Slicer metadata never fails a load.
    }
  });
  // Dereferencing the model relies on parallelFor() having finished every task and passed on an
  // exception from task 0; otherwise it could be empty here.
  return {std::move(*model), std::move(plates), std::move(summary)};
}

ThreeMFFileInfo fileInfo(const PackageContents& contents) {
  ThreeMFFileInfo info;
  // Counts build items, not distinct objects: one object placed three times counts as 3.
  info.objectCount = static_cast<std::int64_t>(contents.model.buildItems.size());
  if (const auto& summary = contents.slicerInfo) {
    info.printerName = summary->printerName;
    info.plateType = summary->plateType;
    info.layerHeight = summary->layerHeight;
    info.buildPlateWidth = summary->buildPlateWidth;
    info.buildPlateHeight = summary->buildPlateHeight;
    info.estimatedPrintSeconds = summary->totalPrintSeconds;
    info.filamentUsedM = summary->totalFilamentM;
    info.filamentUsedG = summary->totalFilamentG;
    info.filamentColors = summary->filamentColors;
    info.filamentNames = summary->filamentNames;
  }
  return info;
}

// One job per component of every build item, with its plate offset; fills the debug entries
// when they are asked for.
std::vector<ComponentBuildJob> makeJobs(const PackageContents& contents,
                                        const std::optional<threemf::PlatePlacement>& placement,
                                        std::map<std::int64_t, TransformDebugEntry>* debugEntries) {
  std::vector<ComponentBuildJob> jobs;
  // Each job keeps a pointer to a component inside contents, so contents must outlive the jobs and
  // its component lists must not be resized meanwhile.
  jobs.reserve(contents.model.componentCount());
  for (const threemf::BuildItem& item : contents.model.buildItems) {
    const std::int64_t objectID = item.objectID;
    std::optional<TransformRows> assemble;
    TransformSource source = TransformSource::buildOnly;
    if (contents.plateRenderData) {
      const auto& transforms = contents.plateRenderData->assembleTransformsByObjectID;
      if (const auto found = transforms.find(objectID); found != transforms.end()) {
        assemble = found->second;
        // A transform within 1e-6 of identity is still recorded in the debug entry, but the source
        // stays buildOnly because it would change nothing.
        if (!isApproximatelyIdentity(found->second, 1e-6)) {
          source = TransformSource::buildOnlyWithAssembleMetadata;
        }
      }
    }
    // Objects that no placed plate lists keep a zero offset and no plate id.
    glm::vec2 plateOffset(0.0f);
    std::optional<std::int64_t> plateID;
    if (placement) {
      if (const auto found = placement->offsetsByObjectID.find(objectID);
          found != placement->offsetsByObjectID.end()) {
        plateOffset = found->second;
      }
      if (const auto found = placement->plateIDsByObjectID.find(objectID);
          found != placement->plateIDsByObjectID.end()) {
        plateID = found->second;
      }
    }
    // The entry is keyed by object id, so when several build items place the same object the last
    // one's entry remains. The final transform stays empty until the nodes are built.
    if (debugEntries) {
      (*debugEntries)[objectID] = {objectID,       source,      threemf::itemPosition(item),
                                   item.transform, assemble,    plateOffset,
                                   plateID,        std::nullopt};
    }
    for (std::size_t c = 0; c < item.components.size(); ++c) {
      // The size before the push serves as the job's running index across all items; c counts anew
      // within each item.
      jobs.push_back({static_cast<std::int64_t>(jobs.size()), objectID,
                      static_cast<std::int64_t>(c), &item.components[c], plateOffset});
    }
  }
  return jobs;
}

}  // namespace

namespace {
// The scene of a package read into memory.
SceneLoadResult buildScene(const threemf::PackageBytes& package, ColorMode colorMode,
                           const ModelColors& colors);
}  // namespace

concurrency::Future<SceneLoadResult> ThreeMFSceneBuilder::loadScene(const Url& from,
                                                                    ColorMode colorMode,
                                                                    const ModelColors& colors) {
  // The arguments are captured by value because the task can run after the caller's references are
  // gone.
  return concurrency::async(
      [from, colorMode, colors] { return loadSceneNow(from, colorMode, colors); });
}

SceneLoadResult ThreeMFSceneBuilder::loadSceneNow(const Url& from, ColorMode colorMode,
                                                  const ModelColors& colors) {
  // The load's timing covers the read, so a file that can't be read still reports one.
  const LoadEnding ending;
  // The bytes are shared and const, so the parallel loads can read the same buffer without copying
  // it.
  auto bytes = std::make_shared<const std::vector<std::byte>>(
      io::readRegularFile(from.path(), kMaxFileBytes));
  return buildScene(bytes, colorMode, colors);
}

SceneLoadResult ThreeMFSceneBuilder::loadScene(
    const std::shared_ptr<const std::vector<std::byte>>& package, ColorMode colorMode,
    const ModelColors& colors) {
  // Opened here as well, since this way in does not pass through loadSceneNow().
  const LoadEnding ending;
  return buildScene(package, colorMode, colors);
}

namespace {

SceneLoadResult buildScene(const threemf::PackageBytes& package, ColorMode colorMode,
                           const ModelColors& colors) {
  PackageContents contents = loadContents(package);

  auto scene = scene::Scene::make();
  auto container = scene::Node::make();
  // Placement reads the bounds of the meshes, so it must run before they are released below.
  const std::optional<threemf::PlatePlacement> placement =
      threemf::placePlates(contents.model, contents.plateRenderData);
  const bool debugTransforms = threemf::debugTransformsEnabled();
  std::map<std::int64_t, TransformDebugEntry> debugEntries;
  const std::vector<ComponentBuildJob> jobs =
      makeJobs(contents, placement, debugTransforms ? &debugEntries : nullptr);
  const std::vector<PreparedComponent> prepared =
      threemf::prepareComponents(jobs, contents.model, contents.plateRenderData);
  // The geometry is packed; the meshes are not needed any more.
  std::vector<threemf::Mesh>().swap(contents.model.meshes);

  std::vector<SceneColorEntry> entries;
  {
    const Timing timing("sceneNodeBuild");
    log::Signposter::Interval interval = sceneBuilderSignposter().interval("sceneNodeBuild");
    entries.reserve(prepared.size());
    // One cache serves every component and both colourings, so it has to live outside the loop.
    threemf::GeometryCache cache;
    for (const PreparedComponent& component : prepared) {
      auto objectGeometry = threemf::makeGeometry(component.objectColorGeometryData, cache);
      auto fullGeometry = threemf::makeGeometry(component.fullColorGeometryData, cache);
      // The node starts with the geometry of the requested mode. Both geometries go into the
      // entry, so the colour controller has the other one at hand without a new load.
      auto node =
          scene::Node::make(colorMode == ColorMode::fullColor ? fullGeometry : objectGeometry);
      node->setTransform(component.nodeTransform);
      container->addChildNode(node);
      entries.push_back({node, std::move(objectGeometry), std::move(fullGeometry)});
      if (debugTransforms) {
        // Only the first prepared component of an object sets the final transform; later ones find
        // it set and leave it.
        if (const auto found = debugEntries.find(component.objectID);
            found != debugEntries.end() && !found->second.finalTransform) {
          found->second.finalTransform = component.nodeTransform;
        }
      }
    }
    timing.end();
    interval.end();
  }
  // Plates alone do not make a scene: a package without a prepared component fails here, before
  // any plate is drawn. LoadEnding still closes its interval and timing as the exception leaves.
  if (prepared.empty()) throw SceneError(SceneError::Case::noRenderableGeometry);

  // Plates and debug labels join the container before normalizeNode(), so that they undergo the
  // same change as the model and stay aligned with it.
  if (auto plates = threemf::makePlatesNode(placement, colors)) {
    container->addChildNode(std::move(plates));
  }
  if (debugTransforms) {
    // The map is walked in key order, which leaves the entries ascending by object id without a
    // separate sort.
    std::vector<TransformDebugEntry> sorted;
    for (auto& [objectID, entry] : debugEntries)
      sorted.push_back(entry);
    threemf::addTransformDebugLabels(*container, sorted);
    threemf::printTransformDebugLines(sorted);
  }
  normalizeNode(*container);
  scene->rootNode()->addChildNode(container);
  addDefaultLights(*scene);

  // The file information needs the build items and the slicer summary, both still in place
  // although the meshes have been released.
  return {scene, std::make_shared<SceneColorController>(std::move(entries)),
          ModelFileInfo::threeMF(fileInfo(contents)), std::nullopt};
}

}  // namespace

}  // namespace vf
