#pragma once
// What the information panel shows about a XS file.

namespace vf {

struct XSFileInfo {
  friend bool operator==(const XSFileInfo&, const XSFileInfo&) = default;
};

}  // namespace vf
