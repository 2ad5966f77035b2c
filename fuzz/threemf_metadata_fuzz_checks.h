#pragma once
// Invariants every slicer summary keeps, whatever the input: quantities are finite and not
// negative, and the plate size comes as a pair.

#include <cmath>
#include <cstdlib>

#include "core/threemf/metadata/slicer_metadata.h"

namespace vf::threemf::fuzzing {

inline void checkSummary(const BambuSlicerInfo& info) {
  const auto bad = [](const auto& value) {
    return value && !(std::isfinite(*value) && *value >= 0);
  };
  if (bad(info.layerHeight) || bad(info.totalFilamentM) || bad(info.totalFilamentG)) std::abort();
  if (info.totalPrintSeconds && *info.totalPrintSeconds < 0) std::abort();
  if (info.buildPlateWidth.has_value() != info.buildPlateHeight.has_value()) std::abort();
  if (bad(info.buildPlateWidth) || bad(info.buildPlateHeight)) std::abort();
}

}  // namespace vf::threemf::fuzzing
