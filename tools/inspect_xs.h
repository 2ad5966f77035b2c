#pragma once
// The XS part of vf-inspect: the package's project, device and canvases with the kinds and
// counts of their display elements, read the way a load reads them.

#include <filesystem>

namespace vf::tools {

// Prints the summary, or the error that ends the reading, on standard output; answers the
// exit status.
int inspectXSPackage(const std::filesystem::path& path);

}  // namespace vf::tools
