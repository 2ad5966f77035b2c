#pragma once
// What the information panel shows about a DXF file.

namespace vf {

struct DXFFileInfo {
  friend bool operator==(const DXFFileInfo&, const DXFFileInfo&) = default;
};

}  // namespace vf
