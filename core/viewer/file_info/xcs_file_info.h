#pragma once
// What the information panel shows about an XCS laser project: the machine, the material, the
// canvas count, whether it is a 3D project, and its layers. The layer row is shared with XS.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vf {

// One layer of a laser project, made memberwise in field order.
struct XCSLayerInfo {
  std::string name;
  // The layer's key in its canvas (its colour as hexadecimal text, the elements' layer tag);
  // the panels draw the swatch from it and identify the row by it.
  std::string colorHex;
  std::int64_t objectCount = 0;  // elements on the layer
  bool visible = true;

  friend bool operator==(const XCSLayerInfo&, const XCSLayerInfo&) = default;
};

// Made memberwise in field order: XCSFileInfo{machine, material, canvases, is3D, layers}.
struct XCSFileInfo {
  std::optional<std::string> machineName;  // always present for a decoded project
  std::optional<std::int64_t> materialId;
  std::int64_t canvasCount = 0;
  bool is3D = false;
  // One row per layer key, in no order the panel relies on (it sorts them).
  std::vector<XCSLayerInfo> layers;

  friend bool operator==(const XCSFileInfo&, const XCSFileInfo&) = default;
};

}  // namespace vf
