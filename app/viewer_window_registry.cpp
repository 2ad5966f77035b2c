/*
 * Keeps a list of keys and guarded window pointers, with normalised file URLs as keys so that
 * different spellings of a path find the same window. openViewer raises a match or has the factory
 * make a window, and connects that window's signals so that its entry goes on closing or on
 * deletion.
 */
#include "app/viewer_window_registry.h"

#include <algorithm>

#include "app/url_routing.h"
#include "app/viewer_window.h"

namespace vf::app {

ViewerWindowRegistry::ViewerWindowRegistry(WindowFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)) {}

ViewerWindow* ViewerWindowRegistry::openViewer(const Url& url) {
  const Url key = normalizedFileURL(url);
  if (ViewerWindow* existing = window(key)) {
    // show() alone would leave a minimised window minimised.
    if (existing->isMinimized()) existing->showNormal();
    existing->show();
    existing->raise();
    existing->activateWindow();
    return existing;
  }
  ViewerWindow* created = factory_(key);
  entries_.push_back({key, created});
  // Covers windows deleted without being closed. QPointers are already null when destroyed is
  // emitted, so prune finds the entry by that.
  connect(created, &QObject::destroyed, this, [this] { prune(); });
  // A closed window waits for its deletion; a new request for its file gets a new window.
  connect(created, &ViewerWindow::closed, this, [this, created] {
    // Matched by window, not by key, so that a newer window for the same file keeps its entry.
    std::erase_if(entries_, [created](const Entry& entry) { return entry.window == created; });
  });
  created->show();
  emit windowOpened(created);
  return created;
}

ViewerWindow* ViewerWindowRegistry::window(const Url& url) const {
  const Url key = normalizedFileURL(url);
  for (const Entry& entry : entries_)
    if (entry.window && entry.key == key) return entry.window;
  return nullptr;
}

std::vector<ViewerWindow*> ViewerWindowRegistry::windows() const {
  std::vector<ViewerWindow*> open;
  for (const Entry& entry : entries_)
    if (entry.window) open.push_back(entry.window);
  return open;
}

int ViewerWindowRegistry::visibleCount() const {
  const auto windowsOpen = windows();
  return int(std::count_if(windowsOpen.begin(), windowsOpen.end(),
                           [](const ViewerWindow* window) { return window->isVisible(); }));
}

void ViewerWindowRegistry::prune() {
  std::erase_if(entries_, [](const Entry& entry) { return entry.window.isNull(); });
}

}  // namespace vf::app
