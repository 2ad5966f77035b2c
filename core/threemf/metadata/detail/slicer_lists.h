#pragma once
// List rules shared by the slicer readers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/base/color.h"

namespace vf::threemf::detail {

// The entries that are not empty after trimming white space and line breaks, kept untrimmed.
std::vector<std::string> nonBlankEntries(std::span<const std::string_view> entries);

// The points of the non-empty entries that read as area points, in entry order.
std::vector<glm::vec2> areaPoints(std::span<const std::string_view> entries);

// The filament colour of a 1-based extruder number; none for 0, negatives and numbers past the
// last colour.
std::optional<Color> colorOfExtruder(std::span<const Color> colors, std::int64_t extruder);

}  // namespace vf::threemf::detail
