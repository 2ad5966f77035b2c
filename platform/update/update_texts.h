#pragma once
// The texts the application shows for update checks, and the message for a check's result, so
// the application only presents them. "%1" and "%2" are placeholders in the style of
// QString::arg; the application may pass these constants through tr() before filling them in.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/update/update_check.h"

namespace vf::update {

namespace texts {
inline constexpr char windowTitle[] = "Software Update";
inline constexpr char checking[] = "Checking for updates\u2026";
inline constexpr char updateAvailable[] = "A new version of Vistaform is available.";
inline constexpr char updateAvailableDetail[] = "Vistaform %1 is available \u2014 you have %2.";
inline constexpr char upToDate[] = "You're up to date.";
inline constexpr char upToDateDetail[] = "Vistaform %1 is the newest version available.";
inline constexpr char checkFailed[] = "Update check failed.";
inline constexpr char notConfigured[] = "No update feed is configured.";
inline constexpr char notConfiguredDetail[] =
    "To check for updates, set \u201CSUFeedURL\u201D in Vistaform\u2019s settings to the address "
    "of an update feed.";
inline constexpr char openDownloadPage[] = "Open Download Page";
inline constexpr char later[] = "Later";
}  // namespace texts

// The settings key the application reads the feed address from (read only, never written).
inline constexpr char feedURLSettingKey[] = "SUFeedURL";

// What to show for a result: the main text, the informative text under it, the details
// (release notes or the reason of a failure) and the page "Open Download Page" opens (empty:
// offer no such button).
struct UpdateMessage {
  std::string text;
  std::string informativeText;
  std::string details;
  std::string link;

  bool operator==(const UpdateMessage&) const = default;
};

UpdateMessage updateMessage(const UpdateCheckResult& result, const AppVersion& current);

// `pattern` with "%1" … "%9" replaced by the arguments in order; other "%" stay as written.
std::string fillPlaceholders(std::string_view pattern,
                             std::initializer_list<std::string_view> arguments);

}  // namespace vf::update
