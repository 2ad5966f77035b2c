#pragma once
// What the information panel shows about a ASC file.

namespace vf {

struct ASCFileInfo {
  friend bool operator==(const ASCFileInfo&, const ASCFileInfo&) = default;
};

}  // namespace vf
