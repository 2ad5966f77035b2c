#pragma once
// The readers behind loadPlateRenderData: plates, assemble transforms and per-object and
// per-part extruders from "/Metadata/model_settings.config", and the printable area and
// filament colours from "/Metadata/project_settings.config".

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "core/threemf/metadata/slicer_metadata.h"
#include "core/viewer/transform_helpers.h"
#include "platform/base/color.h"

namespace vf::threemf {

// The Bambu Studio / Orca Slicer plate render data; none when a member is absent, the plates
// don't read or the printable area has fewer than three points.
std::optional<PlateRenderData> loadBambuPlateRenderData(const PackageBytes& from);

// The plates that have a numeric id and at least one model instance; none when there are
// none, and none for a document with an XML error, whatever was read before it.
std::optional<std::vector<PlateInfo>> parsePlates(std::string_view modelSettings);

// The "printable_area" polygon; none unless at least three of its entries are points.
std::optional<std::vector<glm::vec2>> parsePrintableArea(std::string_view projectSettings);

// The "transform" of every "assemble_item" tag whose "object_id" comes before it, when it holds
// exactly twelve finite numbers separated by spaces; a later tag for an object id wins. The
// text is scanned once, in time linear in its length.
std::map<std::int64_t, TransformRows> parseAssembleTransforms(std::string_view modelSettings);

struct ObjectAndPartExtruders {
  std::map<std::int64_t, std::int64_t> objectExtruderByObjectID;  // 1-based extruder numbers
  std::map<PartKey, std::int64_t> partExtruderByPartKey;
  std::map<std::int64_t, std::vector<std::int64_t>> partIDsByObjectID;  // document order

  friend bool operator==(const ObjectAndPartExtruders&, const ObjectAndPartExtruders&) = default;
};

// The extruders of objects and of their parts; all empty for a document with an XML error.
ObjectAndPartExtruders parseObjectAndPartExtruders(std::string_view modelSettings);

// The "filament_colour" entries that read as colours, in order.
std::vector<Color> filamentColors(std::string_view projectSettings);

struct ObjectColors {
  std::map<std::int64_t, Color> objectColorByObjectID;
  std::map<PartKey, Color> partColorByPartKey;  // a part's own extruder, else its object's
  std::map<std::int64_t, std::vector<std::int64_t>> partIDsByObjectID;

  friend bool operator==(const ObjectColors&, const ObjectColors&) = default;
};

// Object and part colours: the filament colour of each extruder number that has one.
ObjectColors objectColors(std::string_view modelSettings, std::string_view projectSettings);

}  // namespace vf::threemf
