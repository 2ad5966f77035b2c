#pragma once
// The drawing units a DXF header names ($INSUNITS), with the short labels shown after numbers.
// Kept beside the file information (which carries them) so the panel needs no DXF reader.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vf {

enum class DXFUnits : std::int64_t {
  unitless = 0,
  inches = 1,
  feet = 2,
  miles = 3,
  millimeters = 4,
  centimeters = 5,
  meters = 6,
  kilometers = 7,
  microinches = 8,
  mils = 9,
  yards = 10,
  angstroms = 11,
  nanometers = 12,
  microns = 13,
  decimeters = 14,
  decameters = 15,
  hectometers = 16,
  gigameters = 17,
  astronomicalUnits = 18,
  lightYears = 19,
  parsecs = 20,
  usSurveyFeet = 21,
  usSurveyInches = 22,
  usSurveyYards = 23,
  usSurveyMiles = 24,
};

// The units of an $INSUNITS code: 0 to 24, nothing for any other integer.
constexpr std::optional<DXFUnits> dxfUnits(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 24) return std::nullopt;
  return static_cast<DXFUnits>(rawValue);
}

constexpr std::int64_t rawValue(DXFUnits units) {
  return static_cast<std::int64_t>(units);
}

// "mm", "in", …; nothing for unitless drawings. The survey feet, yards and miles share the
// labels of the plain units; survey inches read "US in".
constexpr std::optional<std::string_view> shortLabel(DXFUnits units) {
  constexpr std::string_view labels[] = {
      "",   "in", "ft",  "mi", "mm", "cm", "m",  "km", "uin", "mil",   "yd", "angstrom", "nm",
      "um", "dm", "dam", "hm", "Gm", "au", "ly", "pc", "ft",  "US in", "yd", "mi"};
  if (units == DXFUnits::unitless) return std::nullopt;
  return labels[rawValue(units)];
}

}  // namespace vf
