// Arbitrary bytes read as "/Metadata/slice_info.config": the plate totals of whatever parses.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "fuzz/threemf_metadata_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vf::threemf::fuzzing::checkSummary(vf::threemf::parseBambuSlicerInfo(std::nullopt, text));
  return 0;
}
