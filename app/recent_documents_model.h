#pragma once
// The observable copy of the recent-documents list that the Open Recent menus show. Main thread
// only. It never changes the list itself: the places that open files note them in the store and
// then refresh the copy; "Clear Menu" clears the store and empties the copy without reading it.

#include <functional>
#include <vector>

#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"

namespace vf::app {

class RecentDocumentsStore;

class RecentDocumentsModel {
 public:
  enum class Field { urls };

  // Filled from the store at once. The store must outlive the model.
  explicit RecentDocumentsModel(RecentDocumentsStore& store);

  const std::vector<Url>& urls() const;
  // Notifies only when the list differs (count or any URL).
  void setUrls(std::vector<Url> urls);

  // The store's current list becomes the copy.
  void refresh();

  // Opening a file from a panel or the menu: note it in the store, then refresh.
  void noteOpened(const Url& url);
  // "Clear Menu": the store is cleared and the copy emptied without reading the store again.
  void clear();

  [[nodiscard]] observation::Subscription subscribe(std::function<void()> observer);

 private:
  RecentDocumentsStore& store_;
  observation::ObservationRegistrar registrar_;
  std::vector<Url> urls_;
};

}  // namespace vf::app
