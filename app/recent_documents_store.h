#pragma once
// The recent-documents list: read it, note a file, clear it. The application keeps its own
// list in its settings (most recent first, one entry per file, at most the limit the setting
// "NSRecentDocumentsLimit" gives) and mirrors it into the desktop's shared recent-files list.

#include <vector>

#include "platform/url/url.h"

class QSettings;

namespace vf::app {

class RecentlyUsedXbel;

class RecentDocumentsStore {
 public:
  virtual ~RecentDocumentsStore() = default;

  // Most recent first.
  virtual std::vector<Url> recentDocumentURLs() const = 0;
  // Puts the file first; an entry for the same file moves rather than repeats.
  virtual void noteNewRecentDocumentURL(const Url& url) = 0;
  virtual void clearRecentDocuments() = 0;
};

inline constexpr int kDefaultRecentDocumentsLimit = 10;

class SettingsRecentDocumentsStore final : public RecentDocumentsStore {
 public:
  // Both must outlive the store; `mirror` may be null.
  SettingsRecentDocumentsStore(QSettings& settings, RecentlyUsedXbel* mirror);

  // Entries that are not local file URLs, repeats and entries past the limit are left out.
  std::vector<Url> recentDocumentURLs() const override;
  // Only local file URLs are noted.
  void noteNewRecentDocumentURL(const Url& url) override;
  void clearRecentDocuments() override;

  // "NSRecentDocumentsLimit" when it is a number from 0 to 100, else 10.
  int limit() const;

 private:
  void write(const std::vector<Url>& urls);

  QSettings& settings_;
  RecentlyUsedXbel* mirror_;
};

}  // namespace vf::app
