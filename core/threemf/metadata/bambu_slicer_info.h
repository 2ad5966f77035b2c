#pragma once
// The Bambu Studio / Orca Slicer project summary, and the small text helpers that every slicer
// reader shares: filament colours, printable-area points and the plate size they span.

#include <optional>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "core/threemf/metadata/slicer_metadata.h"
#include "platform/base/color.h"

namespace vf::threemf {

// The summary from the bytes of "/Metadata/project_settings.config" (JSON) and of
// "/Metadata/slice_info.config" (XML), either absent. Always a value, possibly empty. A summary
// that breaks off keeps the plates completed before the break.
BambuSlicerInfo parseBambuSlicerInfo(std::optional<std::string_view> projectSettings,
                                     std::optional<std::string_view> sliceInfo);

// A filament colour: white space trimmed, one optional "#", then 6 (RRGGBB) or 8 (RRGGBBAA,
// alpha last) hexadecimal digits; anything else gives none.
std::optional<Color> filamentColor(std::string_view fromHex);

// A printable-area point written as x, the letter "x" and y ("256x0"); empty pieces around
// the letter are skipped ("x5x6" is (5, 6)) and exactly two finite numbers are needed.
std::optional<glm::vec2> areaPoint(std::string_view from);

struct AreaSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const AreaSize&, const AreaSize&) = default;
};

// The extent of the points on both axes; none for no points, 0 by 0 for one.
std::optional<AreaSize> areaSize(std::span<const glm::vec2> of);

}  // namespace vf::threemf
