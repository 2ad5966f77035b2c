#pragma once
// Captured output as the tests compare it: one string a line.

#include <sstream>
#include <string>
#include <vector>

namespace vf::testing {

// The text's lines without their line ends; no trailing empty line for a final newline.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace vf::testing
