#pragma once
// The "[XCS]" diagnostic lines on standard output.

#include <string_view>

namespace vf::detail {

// Writes the text and a line feed in one write, so lines of concurrent loads stay whole.
void printXCSLine(std::string_view line);

}  // namespace vf::detail
