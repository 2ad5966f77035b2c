#pragma once
// What the menus of every viewer window ask of the application. One object answers for all
// windows, so every menu bar shows the same recent list and update state.

#include <QObject>

#include "platform/url/url.h"

namespace vf::app {

class RecentDocumentsModel;

class AppCommands : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual RecentDocumentsModel& recentDocuments() = 0;

  // File menu.
  virtual void showOpenPanel() = 0;
  virtual void openRecentDocument(const Url& url) = 0;
  virtual void clearRecentDocuments() = 0;
  virtual void quit() = 0;

  // Help menu.
  virtual void showWelcome() = 0;
  virtual bool canCheckForUpdates() const = 0;
  virtual void checkForUpdates() = 0;
  virtual void showAboutPanel() = 0;

 signals:
  // canCheckForUpdates() may answer differently now.
  void canCheckForUpdatesChanged();
};

}  // namespace vf::app
