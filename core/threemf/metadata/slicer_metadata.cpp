/*
 * Looks up the colour of an object's component in maps that are already filled, trying the part at
 * that position before the object. The loaders here give none without reading the package bytes.
 */
#include "core/threemf/metadata/slicer_metadata.h"

namespace vf::threemf {

std::optional<Color> PlateRenderData::colorOfComponent(std::int64_t objectID,
                                                       std::int64_t componentIndex) const {
  if (const auto parts = partIDsByObjectID.find(objectID);
      parts != partIDsByObjectID.end() && componentIndex >= 0 &&
      static_cast<std::uint64_t>(componentIndex) < parts->second.size()) {
    // The part id is paired with its object's id for the lookup, since part ids may repeat across
    // objects.
    const auto partID = parts->second[static_cast<std::size_t>(componentIndex)];
    if (const auto part = partColorByPartKey.find({objectID, partID});
        part != partColorByPartKey.end()) {
      return part->second;
    }
  }
  // Also reached when the part is listed but has no colour of its own.
  if (const auto object = objectColorByObjectID.find(objectID);
      object != objectColorByObjectID.end()) {
    return object->second;
  }
  return std::nullopt;
}

// Placeholders until the readers land: no project metadata.
std::optional<BambuSlicerInfo> loadSlicerInfo(const PackageBytes&) {
  return std::nullopt;
}
std::optional<BambuSlicerInfo> loadPrusaSlicerInfo(const PackageBytes&) {
  return std::nullopt;
}
std::optional<PlateRenderData> loadPlateRenderData(const PackageBytes&) {
  return std::nullopt;
}

}  // namespace vf::threemf
