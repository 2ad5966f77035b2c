#pragma once
// The PrusaSlicer project summary ("/Metadata/Slic3r_PE.config", lines "; key = value") and
// the object colours from the per-object extruders of "/Metadata/Slic3r_PE_model.config".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/threemf/metadata/slicer_metadata.h"
#include "platform/base/color.h"

namespace vf::threemf {

// The settings of the config text: lines (cut at every line break) that start with "; " and
// hold " = ", split at the first " = " into key and value, neither trimmed; the last line of
// a key wins. Empty when the bytes are not valid UTF-8; a leading byte-order mark is skipped.
std::map<std::string, std::string> prusaConfigValues(std::string_view config);

// The summary of the config text: printer, layer height, filament colours and names, plate size
// from "bed_shape". Never a plate type or totals. Always a value, possibly empty.
BambuSlicerInfo parsePrusaSlicerInfo(std::string_view config);

// The filament colours of the config's "filament_colour" list that read as colours, in order.
std::vector<Color> prusaFilamentColors(std::string_view config);

struct PrusaObjectColors {
  std::map<std::int64_t, Color> colorByObjectID;  // objects whose extruder has a colour
  std::vector<std::int64_t> objectIDs;            // every object read, in order, repeats kept

  friend bool operator==(const PrusaObjectColors&, const PrusaObjectColors&) = default;
};

// The object colours from the bytes of both members: each object's extruder picks its colour
// from the config's filament colours, and an object read to its end without an extruder entry
// takes the first one's (PrusaSlicer prints it with extruder 1). Objects read before an XML
// error keep their extruders.
PrusaObjectColors prusaObjectColors(std::string_view config, std::string_view modelConfig);

// The object colours of a PrusaSlicer package; none when the bytes are no ZIP archive or
// either member is absent.
std::optional<PrusaObjectColors> loadPrusaObjectColors(const PackageBytes& from);

}  // namespace vf::threemf
