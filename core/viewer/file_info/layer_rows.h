#pragma once
// The layer tally the laser-project loaders (XCS and XS) keep while they count elements, and
// its conversion into the file information's layer rows.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/viewer/file_info/xcs_file_info.h"

namespace vf {

struct LayerTally {
  std::string name;  // the display name
  bool visible = true;
  std::int64_t count = 0;
};

// Keyed by layer key. Ordered, so that the rows come out the same on every run.
using LayerAccumulator = std::map<std::string, LayerTally, std::less<>>;

// A layer name as the panels show it: its braces removed ("{Cut}" -> "Cut").
inline std::string layerNameWithoutBraces(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c != '{' && c != '}') out.push_back(c);
  }
  return out;
}

// One row per entry, in the accumulator's order (by key): name, key, count, visibility.
inline std::vector<XCSLayerInfo> makeLayerRows(const LayerAccumulator& from) {
  std::vector<XCSLayerInfo> rows;
  rows.reserve(from.size());
  for (const auto& [key, tally] : from)
    rows.push_back({tally.name, key, tally.count, tally.visible});
  return rows;
}

}  // namespace vf
