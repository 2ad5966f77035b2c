#pragma once
// What the information panel shows about a ThreeMF file.

namespace vf {

struct ThreeMFFileInfo {
  friend bool operator==(const ThreeMFFileInfo&, const ThreeMFFileInfo&) = default;
};

}  // namespace vf
