// Arbitrary bytes read as "/Metadata/model_settings.config" by its three readers: plates,
// extruders and parts, and the assemble-transform scanner.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/threemf/metadata/plate_render_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::threemf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto plates = parsePlates(text)) {
    for (const auto& plate : *plates) {
      // No result at all is accepted, but a plate that is returned must name at least one object.
      if (plate.objectIDs.empty()) std::abort();
    }
  }
  for (const auto& [objectID, rows] : parseAssembleTransforms(text)) {
    for (const auto& row : rows) {
      for (const double number : row) {
        // Rejects NaN as well as both infinities, in every row of every object's transform.
        if (!std::isfinite(number)) std::abort();
      }
    }
  }
  // The colour list is fixed at two entries, so only the model settings vary between inputs.
  const auto colors = objectColors(text, R"({"filament_colour": ["#FF0000", "#00FF00"]})");
  for (const auto& [key, color] : colors.partColorByPartKey) {
    // A coloured part must belong to an object the same result lists.
    if (!colors.partIDsByObjectID.contains(key.objectID)) std::abort();
  }
  return 0;
}
