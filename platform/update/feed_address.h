#pragma once
// Which addresses an update check may read: https anywhere, plain http only on this computer
// (127.0.0.1, ::1, localhost), and local files. Redirects may only lead to the first two.

#include <optional>
#include <string>
#include <string_view>

namespace vf::update {

// A feed address that passed the allow-list, as libcurl parsed and normalised it.
struct FeedAddress {
  enum class Scheme { https, http, file };
  Scheme scheme = Scheme::https;
  std::string url;       // normalised, e.g. "http://127.0.0.1:8080/appcast.xml"
  std::string host;      // lower-case; "[::1]" for IPv6; empty for files
  std::string filePath;  // percent-decoded path of a file:// address
};

// The address when it may be used as a feed; otherwise throws UpdateError(feedURLNotAllowed)
// saying why.
FeedAddress checkedFeedAddress(std::string_view url);

// The same for the target of a redirect: as for feeds, but never a local file, so a server
// cannot point the check at the user's files. Throws UpdateError(redirectNotAllowed).
FeedAddress checkedRedirectTarget(std::string_view url);

bool isAllowedFeedURL(std::string_view url);
bool isAllowedRedirectTarget(std::string_view url);

// The normalised address when `text` is an absolute http or https URL (any host), the only
// links handed to the application for opening in a browser.
std::optional<std::string> webLink(std::string_view text);

}  // namespace vf::update
