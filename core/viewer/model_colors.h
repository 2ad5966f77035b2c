#pragma once
// Colour sets: the dark- and light-appearance colours of background, plate, plate grid, plate
// information and wireframe lines. Three sets exist, chosen by file extension.

#include <string>
#include <string_view>

#include "platform/base/color.h"

namespace vf {

class Url;

struct ModelColors {
  std::string name;  // "ThreeMFColors", "DXFColors" or "XCSColorScene"
  Color darkBackground;
  Color darkPlate;
  Color darkPlateGrid;
  Color darkPlateInfo;
  Color darkWireframe;
  Color lightBackground;
  Color lightPlate;
  Color lightPlateGrid;
  Color lightPlateInfo;
  Color lightWireframe;

  friend bool operator==(const ModelColors&, const ModelColors&) = default;
};

ModelColors ThreeMFColors();
ModelColors DXFColors();
ModelColors XCSColorScene();

// "xcs"/"xs" → XCSColorScene, "dxf" → DXFColors, anything else (none included) → ThreeMFColors;
// the extension is compared lower-cased.
ModelColors modelColors(const Url& url);

// Scene colour from hexadecimal text: one optional "#", then 3 (RGB nibbles), 6 (RRGGBB) or 8
// (AARRGGBB, alpha first) characters; anything else, or no digits, gives mid grey. Never fails.
Color sceneColorFromHex(std::string_view text);

}  // namespace vf
