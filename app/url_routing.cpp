/*
 * Turns outside input into a route or a URL text. A command-line argument first becomes URL text
 * through urlTextFromArgument; routeExternalURL then parses such text and decides by scheme, host
 * and path, giving a reason with each refusal. File URLs bound for the viewer pass through
 * normalizedFileURL.
 */
#include "app/url_routing.h"

#include <optional>

namespace vf::app {
namespace {

constexpr std::string_view kFileScheme = "file";
constexpr std::string_view kAppScheme = "vistaform";
constexpr std::string_view kWelcomeHost = "welcome";

bool startsWithSchemeIgnoringCase(std::string_view text, std::string_view scheme) {
  // The colon must follow the scheme directly: "FILE:/a" matches "file", but "files:/a" and a bare
  // "file" do not. Only the text is lowered, so the scheme passed in must be lower case.
  if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

ExternalRoute refused(std::string reason) {
  return {ExternalRoute::Kind::refused, Url(), std::move(reason)};
}

}  // namespace

Url normalizedFileURL(const Url& url) {
  if (!url.isFileURL()) return url;
  const std::filesystem::path path(url.path());
  // Works on the text alone, without touching the disk: "/a/./b/../c.stl" becomes "/a/c.stl".
  return Url::fromLocalPath(path.lexically_normal());
}

ExternalRoute routeExternalURL(const Url& url) {
  if (url.scheme() == kFileScheme) {
    if (!url.isFileURL())
      return refused("the file URL names another computer (host \"" + url.host() + "\")");
    if (url.path().empty() || url.path().front() != '/')
      return refused("the file URL has no absolute path");
    return {ExternalRoute::Kind::viewer, normalizedFileURL(url), {}};
  }
  if (url.scheme() == kAppScheme) {
    if (url.host() == kWelcomeHost) return {ExternalRoute::Kind::welcome, url, {}};
    return refused("unknown vistaform URL \"" + url.toString() + "\"");
  }
  return refused("unsupported URL scheme \"" + url.scheme() + "\"");
}

ExternalRoute routeExternalURL(std::string_view text) {
  const std::optional<Url> url = Url::parse(text);
  if (!url) return refused("not a valid URL: \"" + std::string(text) + "\"");
  return routeExternalURL(*url);
}

std::string urlTextFromArgument(std::string_view argument,
                                const std::filesystem::path& workingDirectory) {
  if (argument.empty()) return {};
  if (startsWithSchemeIgnoringCase(argument, kFileScheme) ||
      startsWithSchemeIgnoringCase(argument, kAppScheme))
    return std::string(argument);
  std::filesystem::path path(argument);
  if (path.is_relative()) path = workingDirectory / path;
  // "https://…" and the like are not ours to open; a file whose name merely looks so is.
  std::error_code ignored;
  if (argument.find("://") != std::string_view::npos && !std::filesystem::exists(path, ignored))
    return {};
  return Url::fromLocalPath(path.lexically_normal()).toString();
}

}  // namespace vf::app
