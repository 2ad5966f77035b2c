/*
 * Prints a diagnostic line by joining text and line feed in one buffer before writing.
 */
#include "core/xcs/detail/xcs_output.h"

#include <cstdio>
#include <string>

namespace vf::detail {

void printXCSLine(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace vf::detail
