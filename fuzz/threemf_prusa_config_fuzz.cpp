// Arbitrary bytes read as "/Metadata/Slic3r_PE.config": settings lines, summary and colours.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/threemf/metadata/prusa_slicer_info.h"
#include "fuzz/threemf_metadata_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::threemf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& [key, value] : prusaConfigValues(text)) {
    // Lines never carry their line breaks into keys or values.
    if (key.find_first_of("\r\n") != std::string::npos) std::abort();
    if (value.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  const auto info = parsePrusaSlicerInfo(text);
  fuzzing::checkSummary(info);
  if (info.plateType || info.totalPrintSeconds) std::abort();
  (void)prusaFilamentColors(text);
  return 0;
}
