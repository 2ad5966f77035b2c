/*
 * Keeps the menus' copy of the list in memory, with each change going through setUrls, which
 * insists on the main thread. Opening a file writes the store first and reads it back, so the copy
 * takes on the store's order, normalized URLs and length limit instead of working them out again.
 */
#include "app/recent_documents_model.h"

#include "app/recent_documents_store.h"
#include "platform/concurrency/main_queue.h"

namespace vf::app {

RecentDocumentsModel::RecentDocumentsModel(RecentDocumentsStore& store)
    : store_(store), urls_(store.recentDocumentURLs()) {}

const std::vector<Url>& RecentDocumentsModel::urls() const {
  registrar_.access(Field::urls);
  return urls_;
}

void RecentDocumentsModel::setUrls(std::vector<Url> urls) {
  concurrency::assertMainThread("RecentDocumentsModel::setUrls");
  registrar_.store(Field::urls, urls_, std::move(urls));
}

void RecentDocumentsModel::refresh() {
  setUrls(store_.recentDocumentURLs());
}

void RecentDocumentsModel::noteOpened(const Url& url) {
  store_.noteNewRecentDocumentURL(url);
  refresh();
}

void RecentDocumentsModel::clear() {
  store_.clearRecentDocuments();
  setUrls({});
}

observation::Subscription RecentDocumentsModel::subscribe(std::function<void()> observer) {
  return registrar_.subscribe(Field::urls, std::move(observer));
}

}  // namespace vf::app
