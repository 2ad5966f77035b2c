#pragma once
// What the information panel shows about an XS laser project: its name, machine, canvas
// count, version, whether it is a 3D project, and its layers (the row XCS projects share).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/viewer/file_info/xcs_file_info.h"

namespace vf {

// Made memberwise in field order:
// XSFileInfo{projectName, machineName, deviceId, canvasCount, appVersion, is3D, layers}.
struct XSFileInfo {
  std::string projectName;
  // The device document's machine name; none without a device document that decodes.
  std::optional<std::string> machineName;
  // The project's active device id, present whether or not the device document is.
  std::string deviceId;
  // Every canvas the project lists, those that do not load included.
  std::int64_t canvasCount = 0;
  std::string appVersion;
  bool is3D = false;
  // One row per layer tag of the flat elements, in no order the panel relies on (it sorts).
  std::vector<XCSLayerInfo> layers;

  friend bool operator==(const XSFileInfo&, const XSFileInfo&) = default;
};

}  // namespace vf
