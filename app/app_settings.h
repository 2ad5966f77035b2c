#pragma once
// The application's settings keys and the values of the application bundle (its versions).
// Settings live in QSettings, organization "tallowbrook", application "Vistaform"; the keys
// keep the names the platform conventions gave them, so existing values carry over.

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace vf::app {

namespace settingsKey {
inline constexpr char quitAlwaysKeepsWindows[] = "NSQuitAlwaysKeepsWindows";
inline constexpr char recentDocumentsLimit[] = "NSRecentDocumentsLimit";
inline constexpr char lastLaunchedVersion[] = "lastLaunchedVersion";
inline constexpr char hasShownWelcomeScreen[] = "hasShownWelcomeScreen";
// The recent-documents list (URL texts, most recent first).
inline constexpr char recentDocumentURLs[] = "RecentDocuments/urls";
}  // namespace settingsKey

inline constexpr char kOrganizationName[] = "tallowbrook";
inline constexpr char kApplicationName[] = "Vistaform";

// The settings of the running user: $XDG_CONFIG_HOME/tallowbrook/Vistaform.conf.
std::unique_ptr<QSettings> makeUserSettings();

// A Boolean setting; absent (or not a Boolean) reads as false.
bool readBool(const QSettings& settings, const char* key);

// The application's own version values. Either may be missing (tests leave them out to see
// what the application does without them).
struct BundleInfo {
  std::optional<std::string> shortVersion;  // "0.1.0"
  std::optional<std::string> build;         // "1"

  // The versions this build was made with.
  static BundleInfo current();
};

}  // namespace vf::app
