/*
 * Filters the text lists of slicer settings and looks up colours by extruder number.
 */
#include "core/threemf/metadata/detail/slicer_lists.h"

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "platform/text/unicode.h"

namespace vf::threemf::detail {

std::vector<std::string> nonBlankEntries(std::span<const std::string_view> entries) {
  std::vector<std::string> kept;
  for (const auto entry : entries) {
    // Trimming serves only the test. Dropped entries shift later ones down, so positions can
    // differ from the input.
    if (!text::trimWhitespaceAndNewlines(entry).empty()) kept.emplace_back(entry);
  }
  return kept;
}

std::vector<glm::vec2> areaPoints(std::span<const std::string_view> entries) {
  std::vector<glm::vec2> points;
  for (const auto entry : entries) {
    if (entry.empty()) continue;
    if (const auto point = areaPoint(entry)) points.push_back(*point);
  }
  return points;
}

std::optional<Color> colorOfExtruder(std::span<const Color> colors, std::int64_t extruder) {
  // Testing for values below 1 first keeps a negative number from becoming huge in the unsigned
  // cast. Extruder 2 reads index 1.
  if (extruder < 1 || static_cast<std::uint64_t>(extruder) > colors.size()) return std::nullopt;
  return colors[static_cast<std::size_t>(extruder - 1)];
}

}  // namespace vf::threemf::detail
