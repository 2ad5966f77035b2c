#pragma once
// The desktop's shared list of recently used files (freedesktop "recently-used.xbel"), which
// file dialogs and file managers show. The application mirrors its own recent documents into
// it: a note adds or refreshes the file's bookmark under the application's name, a clear takes
// the application off every bookmark. Entries of other applications are kept as they are; the
// file is replaced atomically, and one that cannot be read as XBEL is never written over.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace vf::app {

class RecentlyUsedXbel {
 public:
  // The name and command line the application is recorded under.
  struct Application {
    std::string name;
    std::string exec;
  };
  static Application vistaform() { return {"Vistaform", "'vistaform %u'"}; }

  explicit RecentlyUsedXbel(std::filesystem::path file)
      : RecentlyUsedXbel(std::move(file), vistaform()) {}
  RecentlyUsedXbel(std::filesystem::path file, Application application);

  // $XDG_DATA_HOME/recently-used.xbel (~/.local/share/recently-used.xbel by default).
  static std::filesystem::path defaultPath();

  // Adds the file's bookmark, or refreshes its times and the application's count. `timestamp`
  // is ISO 8601 in UTC. Answers false (and leaves the file alone) when it cannot be read as
  // XBEL or cannot be written.
  bool noteOpened(const Url& file, std::string_view mimeType, std::string_view timestamp);

  // Removes the application from every bookmark and drops the bookmarks it was the only
  // application of. Answers false as above.
  bool forgetApplication();

  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  Application application_;
};

// The current time as the list writes it, e.g. "2025-03-01T12:34:56.789Z".
std::string currentXbelTimestamp();

}  // namespace vf::app
