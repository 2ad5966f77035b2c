#pragma once
// What the developer tools share: turning a command-line argument into a URL.

#include <optional>
#include <string_view>

#include "platform/url/url.h"

namespace vf::tools {

// "scheme://…" text is parsed as a URL (none when it is not a valid one); anything else is a
// local path, relative to the current directory.
inline std::optional<Url> urlFromArgument(std::string_view argument) {
  if (argument.find("://") != std::string_view::npos) return Url::parse(argument);
  return Url::fromLocalPath(std::string(argument));
}

}  // namespace vf::tools
