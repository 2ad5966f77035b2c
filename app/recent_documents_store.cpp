/*
 * Keeps the list as URL texts in the settings and applies its rules on reading as well as on
 * writing, so a hand-edited or older value still gives a clean list. Noting a file reads the list,
 * reorders it, writes it back and then updates the mirror, whose result is ignored.
 */
#include "app/recent_documents_store.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>

#include "app/app_settings.h"
#include "app/content_types.h"
#include "app/recently_used_xbel.h"
#include "app/url_routing.h"

namespace vf::app {
namespace {

constexpr int kLargestLimit = 100;

}  // namespace

SettingsRecentDocumentsStore::SettingsRecentDocumentsStore(QSettings& settings,
                                                           RecentlyUsedXbel* mirror)
    : settings_(settings), mirror_(mirror) {}

// "250", "-1" and "ten" all give the default of 10, while 0 is accepted and keeps the list empty.
int SettingsRecentDocumentsStore::limit() const {
  bool isNumber = false;
  const int value =
      settings_.value(QString::fromLatin1(settingsKey::recentDocumentsLimit)).toInt(&isNumber);
  if (!isNumber || value < 0 || value > kLargestLimit) return kDefaultRecentDocumentsLimit;
  return value;
}

std::vector<Url> SettingsRecentDocumentsStore::recentDocumentURLs() const {
  const QStringList texts =
      settings_.value(QString::fromLatin1(settingsKey::recentDocumentURLs)).toStringList();
  const auto cap = static_cast<std::size_t>(limit());
  std::vector<Url> urls;
  for (const QString& text : texts) {
    // The cap counts entries kept, not texts read, so a skipped entry takes no place from a later
    // one.
    if (urls.size() >= cap) break;
    const auto url = Url::parse(text.toStdString());
    if (!url || !url->isFileURL()) continue;
    const Url key = normalizedFileURL(*url);
    if (std::find(urls.begin(), urls.end(), key) == urls.end()) urls.push_back(key);
  }
  return urls;
}

void SettingsRecentDocumentsStore::noteNewRecentDocumentURL(const Url& url) {
  if (!url.isFileURL()) return;
  const Url key = normalizedFileURL(url);
  std::vector<Url> urls = recentDocumentURLs();
  // Taking the old entry out first makes this a move: with limit 3, noting b in [a, b, c] gives
  // [b, a, c], and noting d then gives [d, b, a].
  std::erase(urls, key);
  urls.insert(urls.begin(), key);
  if (urls.size() > static_cast<std::size_t>(limit())) urls.resize(limit());
  write(urls);
  if (mirror_)
    mirror_->noteOpened(key, mimeTypeForExtension(key.pathExtension()), currentXbelTimestamp());
}

void SettingsRecentDocumentsStore::clearRecentDocuments() {
  write({});
  if (mirror_) mirror_->forgetApplication();
}

void SettingsRecentDocumentsStore::write(const std::vector<Url>& urls) {
  QStringList texts;
  for (const Url& url : urls)
    texts << QString::fromStdString(url.toString());
  settings_.setValue(QString::fromLatin1(settingsKey::recentDocumentURLs), texts);
  // Writes the change out now instead of at some later point in the event loop.
  settings_.sync();
}

}  // namespace vf::app
