// Arbitrary bytes as a whole 3MF package, through every metadata loader.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/plate_render_data.h"
#include "core/threemf/metadata/prusa_slicer_info.h"
#include "fuzz/threemf_metadata_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::threemf;
  const auto* first = reinterpret_cast<const std::byte*>(data);
  // The bytes are copied once into a shared, immutable buffer that all four loaders read, so none
  // can alter what the next one sees.
  const auto package = std::make_shared<const std::vector<std::byte>>(first, first + size);
  // Nothing is caught here: a loader has to report a malformed package by returning no value,
  // since an escaping exception would end the run.
  if (const auto info = loadSlicerInfo(package)) fuzzing::checkSummary(*info);
  if (const auto info = loadPrusaSlicerInfo(package)) fuzzing::checkSummary(*info);
  (void)loadBambuPlateRenderData(package);
  (void)loadPrusaObjectColors(package);
  return 0;
}
