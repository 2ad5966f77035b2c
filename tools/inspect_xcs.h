#pragma once
// The XCS part of vf-inspect: the decoded document's canvases with the kinds and counts of their
// display elements, or the decoding error.

#include <filesystem>

namespace vf::tools {

// Prints the summary, or the error (after the decoder's own "Error: " line), on standard
// output. False when the file cannot be read or decoded.
bool printXCSDocument(const std::filesystem::path& path);

}  // namespace vf::tools
