#pragma once
// The menu bar of a viewer window:
//   File: "Open…" (Ctrl+O), "Open Recent" ▸, —, "Close Window" (Ctrl+W), "Quit" (Ctrl+Q)
//   Help: "Welcome to Vistaform…", "Check for Updates…", —, "About Vistaform"
// "Open Recent" lists the recent documents (most recent first, titled by file name), a
// separator and "Clear Menu", or only a disabled "No Recent Documents"; it follows the list as
// it changes. "Check for Updates…" is enabled while a check can start, read again each time
// the Help menu opens and whenever the application says it changed.

#include <QMenu>
#include <QString>

#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"

class QMainWindow;
class QMenuBar;

namespace vf::app {

class AppCommands;

// A file name as a menu item's text: "&" would mark a shortcut key and is doubled; line breaks
// and tabs become spaces.
QString menuItemText(const QString& fileName);

class RecentDocumentsMenu : public QMenu {
  Q_OBJECT
 public:
  RecentDocumentsMenu(AppCommands& commands, QWidget* parent);

  // Rebuilds the items from the recent list.
  void rebuild();

 private:
  AppCommands& commands_;
  observation::Subscription subscription_;
};

// Gives `window` the application's menu bar.
QMenuBar* installMenuBar(QMainWindow& window, AppCommands& commands);

}  // namespace vf::app
