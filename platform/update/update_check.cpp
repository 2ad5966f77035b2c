/*
 * Picks the newest feed item that is newer than the running version and turns it into the result
 * shown to the user. evaluateAppcast() makes one pass: it drops items without a version or not
 * newer, keeps the best of the others, and only the winner has its links checked and its notes
 * converted.
 */
#include "platform/update/update_check.h"

#include "platform/update/feed_address.h"
#include "platform/update/release_notes.h"
#include "platform/update/version_compare.h"

namespace vf::update {

namespace {

bool hasVersion(const AppcastItem& item) {
  return item.version || item.shortVersionString;
}

// The item's version against the running one, by build when both sides have one.
std::weak_ordering compareToCurrent(const AppcastItem& item, const AppVersion& current) {
  if (item.version && !current.build.empty()) return compareVersions(*item.version, current.build);
  // Callers check hasVersion() first: with no short version the build is dereferenced here, and it
  // must then be present.
  return compareVersions(item.shortVersionString ? *item.shortVersionString : *item.version,
                         current.shortVersion);
}

// Two items of the same feed, by the same rule.
std::weak_ordering compareItems(const AppcastItem& a, const AppcastItem& b) {
  if (a.version && b.version) return compareVersions(*a.version, *b.version);
  return compareVersions(a.shortVersionString ? *a.shortVersionString : *a.version,
                         b.shortVersionString ? *b.shortVersionString : *b.version);
}

std::string firstWebLink(const AppcastItem& item) {
  if (auto link = webLink(item.link)) return *link;
  if (item.enclosure) {
    if (auto link = webLink(item.enclosure->url)) return *link;
  }
  return {};
}

UpdateAvailable describe(const AppcastItem& item) {
  UpdateAvailable update;
  update.build = item.version.value_or("");
  // Needs update.build to be set already: an item with only build "150" shows "150" as its short
  // version too.
  update.shortVersion = item.shortVersionString.value_or(update.build);
  update.title = item.title;
  update.link = firstWebLink(item);
  update.releaseNotesLink = webLink(item.releaseNotesLink.value_or("")).value_or("");
  update.notes = plainTextFromHtml(item.description);
  return update;
}

}  // namespace

UpdateCheckResult evaluateAppcast(const Appcast& appcast, const AppVersion& current) {
  const AppcastItem* newest = nullptr;
  for (const AppcastItem& item : appcast.items) {
    if (!hasVersion(item) || compareToCurrent(item, current) <= 0) continue;
    // Strictly newer, so the earlier item wins a tie. With build 142 running and builds 140, 143,
    // 150 in the feed, 140 is skipped and 143 gives way to 150.
    if (!newest || compareItems(item, *newest) > 0) newest = &item;
  }
  if (!newest) return UpToDate{current.shortVersion};
  return describe(*newest);
}

}  // namespace vf::update
