#pragma once
// What the information panel shows about a ThreeMF file: the number of build items and the
// figures of the slicer project, all absent (and both lists empty) without slicer metadata.

#include <charconv>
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

// A print time as the panel shows it, with truncating division: "1h 30m" from an hour on,
// "2m 5s" from a minute on, "42s" below. Plain decimal digits, never the locale's.
inline std::string formatPrintTime(std::int64_t seconds) {
  const auto decimal = [](std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
  };
  if (seconds >= 3600) return decimal(seconds / 3600) + "h " + decimal(seconds % 3600 / 60) + "m";
  if (seconds >= 60) return decimal(seconds / 60) + "m " + decimal(seconds % 60) + "s";
  return decimal(seconds % 60) + "s";
}

}  // namespace vf
