#pragma once
// What the information panel shows about a XCS file.

namespace vf {

struct XCSFileInfo {
  friend bool operator==(const XCSFileInfo&, const XCSFileInfo&) = default;
};

}  // namespace vf
