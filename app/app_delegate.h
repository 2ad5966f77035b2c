#pragma once
// The launch sequence: the settings the application writes at every start, the version it
// records, and the first-run decision on the next turn of the event loop (the welcome window
// on a first launch, otherwise the Open panel when no window is open). It also owns the Open
// panel that the launch and the closing first-run welcome window show, one at a time.

#include <QObject>
#include <functional>

#include "app/app_settings.h"
#include "platform/url/url.h"

class QSettings;

namespace vf::app {

class FileDialogs;

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  static constexpr int recentDocumentsLimit = 10;

  // `hasVisibleWindow` answers whether a window other than a panel is on screen. All must
  // outlive the delegate.
  AppDelegate(QSettings& settings, BundleInfo bundle, FileDialogs& dialogs,
              std::function<bool()> hasVisibleWindow, QObject* parent = nullptr);

  // Installed by the application: open a chosen file, open the welcome window.
  std::function<void(const Url&)> openURL;
  std::function<void()> openWelcomeWindow;

  // Writes false under "NSQuitAlwaysKeepsWindows".
  void applicationWillFinishLaunching();
  // Writes 10 under "NSRecentDocumentsLimit" and the short version under
  // "lastLaunchedVersion" (nothing when there is none), then queues the first-run decision.
  void applicationDidFinishLaunching();

  // Shows the Open panel unless this delegate's panel is already on screen; each chosen file
  // goes to openURL, in the panel's order.
  void showOpenPanel();
  bool openPanelIsShowing() const { return openPanelIsShowing_; }

 signals:
  // The first-run decision has run (for tests and the launch of forwarded files).
  void firstRunDecisionMade();

 private:
  void decideFirstRun();

  QSettings& settings_;
  BundleInfo bundle_;
  FileDialogs& dialogs_;
  std::function<bool()> hasVisibleWindow_;
  bool openPanelIsShowing_ = false;
};

}  // namespace vf::app
