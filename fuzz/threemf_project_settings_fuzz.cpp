// Arbitrary bytes read as "/Metadata/project_settings.config" (JSON) by every reader of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/plate_render_data.h"
#include "fuzz/threemf_metadata_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::threemf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The second document is withheld, so the summary rests on the project settings alone.
  fuzzing::checkSummary(parseBambuSlicerInfo(text, std::nullopt));
  // An absent area passes, but a returned one needs three points to enclose anything: two points
  // abort, three pass.
  if (const auto area = parsePrintableArea(text); area && area->size() < 3) std::abort();
  for (const auto& color : filamentColors(text)) {
    if (color.alpha < 0 || color.alpha > 1) std::abort();
  }
  return 0;
}
