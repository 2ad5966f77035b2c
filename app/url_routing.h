#pragma once
// Where a URL from outside the application goes (command line, a second instance, a drop, the
// "vistaform" scheme): by exact scheme and host, never by what the text happens to contain.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace vf::app {

struct ExternalRoute {
  enum class Kind {
    viewer,   // a local file: open (or raise) its viewer window
    welcome,  // "vistaform://welcome": the welcome window
    refused,  // anything else; `reason` says why
  };
  Kind kind = Kind::refused;
  Url url;  // viewer: the file URL, normalised
  std::string reason;
};

// Scheme "file" with no host or "localhost" → viewer; "file" with another host → refused (it
// names another machine's file); scheme "vistaform" with host "welcome" → welcome; anything
// else → refused.
ExternalRoute routeExternalURL(const Url& url);
// The same for URL text; text that is no valid URL is refused.
ExternalRoute routeExternalURL(std::string_view text);

// A local file URL with "." and ".." segments resolved and "localhost" dropped, so that one
// file has one key; symbolic links are not followed. Other URLs are answered unchanged.
Url normalizedFileURL(const Url& url);

// A command-line argument as URL text: "file:" and "vistaform:" arguments are URLs; other
// "scheme://" text is refused (empty answer); anything else is a path, made absolute against
// `workingDirectory`.
std::string urlTextFromArgument(std::string_view argument,
                                const std::filesystem::path& workingDirectory);

}  // namespace vf::app
