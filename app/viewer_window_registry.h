#pragma once
// The open viewer windows, one per file: asking for a file whose window is open brings that
// window forward instead of opening a second one. Windows leave the registry when they close.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/url/url.h"

namespace vf::app {

class ViewerWindow;

class ViewerWindowRegistry : public QObject {
  Q_OBJECT
 public:
  // Makes the window of a file (not yet shown).
  using WindowFactory = std::function<ViewerWindow*(const Url& url)>;

  explicit ViewerWindowRegistry(WindowFactory factory, QObject* parent = nullptr);

  // Shows the file's window, making it when there is none; answers it.
  ViewerWindow* openViewer(const Url& url);

  // The window showing the file, if one is open.
  ViewerWindow* window(const Url& url) const;
  // Open windows in the order they were opened.
  std::vector<ViewerWindow*> windows() const;
  // Windows on screen; a minimised window counts, it is still open.
  int visibleCount() const;

 signals:
  void windowOpened(ViewerWindow* window);

 private:
  struct Entry {
    Url key;
    QPointer<ViewerWindow> window;
  };
  void prune();

  WindowFactory factory_;
  std::vector<Entry> entries_;
};

}  // namespace vf::app
