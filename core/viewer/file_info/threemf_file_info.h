#pragma once
// What the information panel shows about a ThreeMF file: the number of build items and the
// figures of the slicer project, all absent (and both lists empty) without slicer metadata.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vf {

// A plain record, made memberwise in field order: ThreeMFFileInfo{count, printer, …, names}.
struct ThreeMFFileInfo {
  std::int64_t objectCount = 0;  // build items of the root model
  std::optional<std::string> printerName;
  std::optional<std::string> plateType;
  std::optional<double> layerHeight;      // mm
  std::optional<float> buildPlateWidth;   // mm
  std::optional<float> buildPlateHeight;  // mm
  std::optional<std::int64_t> estimatedPrintSeconds;
  std::optional<double> filamentUsedM;
  std::optional<double> filamentUsedG;
  std::vector<std::string> filamentColors;  // hexadecimal colour texts, one per filament
  std::vector<std::string> filamentNames;

  // One (colour text, name) pair per colour, in order; a colour without a name is paired with
  // "Unknown", names beyond the colours are not used.
  std::vector<std::pair<std::string, std::string>> filaments() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(filamentColors.size());
    for (std::size_t i = 0; i < filamentColors.size(); ++i) {
      pairs.emplace_back(filamentColors[i],
                         i < filamentNames.size() ? filamentNames[i] : std::string("Unknown"));
    }
    return pairs;
  }

  friend bool operator==(const ThreeMFFileInfo&, const ThreeMFFileInfo&) = default;
};

}  // namespace vf
