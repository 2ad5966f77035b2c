#pragma once
// Slicer metadata of 3MF projects: the summary of Bambu Studio, Orca Slicer and PrusaSlicer
// projects (printer, plate, layer height, totals, filaments) and the plate render data (plates,
// printable area, assemble transforms, object and part colours).
//
// Every function reads the package bytes through its own ZIP archive, so calls may run
// concurrently over one buffer. Nothing here throws: missing, unreadable or malformed members
// leave fields absent or give no result.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "core/viewer/transform_helpers.h"
#include "platform/base/color.h"

namespace vf::threemf {

// The bytes of a whole 3MF file.
using PackageBytes = std::shared_ptr<const std::vector<std::byte>>;

// The slicer summary of a project. Numbers stay in the project's units (mm, s, m, g).
struct BambuSlicerInfo {
  std::optional<std::string> printerName;
  std::optional<std::string> plateType;
  std::optional<double> layerHeight;
  // Both present or both absent.
  std::optional<float> buildPlateWidth;
  std::optional<float> buildPlateHeight;
  // Sums over the sliced plates.
  std::optional<std::int64_t> totalPrintSeconds;
  std::optional<double> totalFilamentM;
  std::optional<double> totalFilamentG;
  std::vector<std::string> filamentColors;  // colour texts as written, in file order
  std::vector<std::string> filamentNames;

  friend bool operator==(const BambuSlicerInfo&, const BambuSlicerInfo&) = default;
};

// One plate of a Bambu Studio or Orca Slicer project.
struct PlateInfo {
  std::int64_t id = 0;              // "plater_id"
  std::optional<std::string> name;  // "plater_name", as written (possibly empty)
  std::vector<std::int64_t>
      objectIDs;  // of its model instances, in order, repeats kept; never empty

  friend bool operator==(const PlateInfo&, const PlateInfo&) = default;
};

// A slicer part, named by its object and its own id: part ids are only looked up together with
// the object they belong to, so an object and a part (or parts of two objects) that share a
// number never take each other's colour.
struct PartKey {
  std::int64_t objectID = 0;
  std::int64_t partID = 0;

  friend auto operator<=>(const PartKey&, const PartKey&) = default;
};

// What a slicer project says about the layout and colouring of its build.
struct PlateRenderData {
  std::vector<PlateInfo> plates;         // document order; empty for PrusaSlicer
  std::vector<glm::vec2> printableArea;  // mm, file order; empty for PrusaSlicer
  std::map<std::int64_t, TransformRows> assembleTransformsByObjectID;
  std::map<std::int64_t, Color> objectColorByObjectID;  // objects whose extruder has a filament
  std::map<PartKey, Color> partColorByPartKey;          // parts whose extruder has a filament
  std::map<std::int64_t, std::vector<std::int64_t>> partIDsByObjectID;  // document order

  // The slicer's colour of the componentIndex-th component of an object: the colour of the part
  // at that position of the object's part list when it has one, else the object's colour.
  std::optional<Color> colorOfComponent(std::int64_t objectID, std::int64_t componentIndex) const;

  friend bool operator==(const PlateRenderData&, const PlateRenderData&) = default;
};

// The Bambu Studio / Orca Slicer summary from "/Metadata/project_settings.config" and
// "/Metadata/slice_info.config"; none when the bytes are no ZIP archive or hold neither member.
std::optional<BambuSlicerInfo> loadSlicerInfo(const PackageBytes& from);

// The PrusaSlicer summary from "/Metadata/Slic3r_PE.config"; none when that member is absent.
std::optional<BambuSlicerInfo> loadPrusaSlicerInfo(const PackageBytes& from);

// The plate render data of a Bambu Studio / Orca Slicer project, else the object colours of a
// PrusaSlicer project, else none. Prints the "loadPlateRenderData" timing line on every call.
std::optional<PlateRenderData> loadPlateRenderData(const PackageBytes& from);

}  // namespace vf::threemf
