#pragma once
// An appcast: an RSS 2.0 feed whose items describe releases, with the version fields of the
// "sparkle" namespace (http://www.andymatuschak.org/xml-namespaces/sparkle).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vf::update {

// The `<enclosure>` of an item, with its attributes as written.
struct AppcastEnclosure {
  std::string url;
  std::string type;
  std::optional<std::uint64_t> length;
  std::optional<std::string> version;             // sparkle:version
  std::optional<std::string> shortVersionString;  // sparkle:shortVersionString
  std::optional<std::string> os;                  // sparkle:os

  bool operator==(const AppcastEnclosure&) const = default;
};

// One release. `version` and `shortVersionString` come from the item's own sparkle elements
// and fall back to the enclosure's attributes. Texts are trimmed; `description` is as written
// (often HTML).
struct AppcastItem {
  std::string title;
  std::string link;
  std::string pubDate;
  std::string description;
  std::optional<std::string> version;  // the build number
  std::optional<std::string> shortVersionString;
  std::optional<std::string> releaseNotesLink;
  std::optional<AppcastEnclosure> enclosure;

  bool operator==(const AppcastItem&) const = default;
};

struct Appcast {
  std::string title;               // the channel's title
  std::vector<AppcastItem> items;  // in feed order, without items for other systems
};

// Largest feed read or parsed: a real appcast is a few kilobytes.
inline constexpr std::size_t maximumFeedBytes = std::size_t{1} << 20;

struct AppcastParser {
  // Parses a feed. Items whose enclosure names another system in sparkle:os are left out.
  // Throws UpdateError(malformedFeed) for XML that is not well-formed, for any entity
  // declaration (no DTD is processed, so entity bombs and external entities cannot expand),
  // for a root other than <rss>, and for input over maximumFeedBytes (feedTooLarge).
  static Appcast parse(std::string_view xml);
};

}  // namespace vf::update
