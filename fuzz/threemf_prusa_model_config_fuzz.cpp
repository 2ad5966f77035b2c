// Arbitrary bytes read as "/Metadata/Slic3r_PE_model.config", with a fixed colour list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/threemf/metadata/prusa_slicer_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::threemf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto colors = prusaObjectColors("; filament_colour = #FF0000;#00FF00;#0000FF\n", text);
  // Only objects that were read can have a colour.
  for (const auto& [objectID, color] : colors.colorByObjectID) {
    if (std::find(colors.objectIDs.begin(), colors.objectIDs.end(), objectID) ==
        colors.objectIDs.end()) {
      std::abort();
    }
  }
  return 0;
}
