/*
 * Runs the launch steps and the Open panel on the settings, dialogs and window check handed to the
 * constructor. The first step writes one setting; the second writes the others and queues the
 * first-run decision, which may end in showOpenPanel(). Files chosen there leave through openURL.
 */
#include "app/app_delegate.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>

#include "app/file_dialogs.h"

namespace vf::app {

AppDelegate::AppDelegate(QSettings& settings, BundleInfo bundle, FileDialogs& dialogs,
                         std::function<bool()> hasVisibleWindow, QObject* parent)
    : QObject(parent),
      settings_(settings),
      bundle_(std::move(bundle)),
      dialogs_(dialogs),
      hasVisibleWindow_(std::move(hasVisibleWindow)) {}

void AppDelegate::applicationWillFinishLaunching() {
  settings_.setValue(QString::fromLatin1(settingsKey::quitAlwaysKeepsWindows), false);
}

void AppDelegate::applicationDidFinishLaunching() {
  settings_.setValue(QString::fromLatin1(settingsKey::recentDocumentsLimit), recentDocumentsLimit);
  if (bundle_.shortVersion) {
    settings_.setValue(QString::fromLatin1(settingsKey::lastLaunchedVersion),
                       QString::fromStdString(*bundle_.shortVersion));
  }
  settings_.sync();
  // The delegate is the timer's context, so the decision is dropped if the delegate is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { decideFirstRun(); });
}

void AppDelegate::decideFirstRun() {
  if (!readBool(settings_, settingsKey::hasShownWelcomeScreen)) {
    if (openWelcomeWindow) openWelcomeWindow();
  } else if (!hasVisibleWindow_()) {
    showOpenPanel();
  }
  emit firstRunDecisionMade();
}

void AppDelegate::showOpenPanel() {
  if (openPanelIsShowing_) return;
  openPanelIsShowing_ = true;
  QPointer<AppDelegate> self(this);
  dialogs_.chooseFiles([self](std::optional<std::vector<Url>> chosen) {
    if (!self) return;
    // Cleared before the choice is looked at, so the panel can be shown again after a cancel.
    self->openPanelIsShowing_ = false;
    if (!chosen) return;
    for (const Url& url : *chosen) {
      // Tested before each file, because the installed callback may destroy the delegate or be
      // unset while the loop runs.
      if (!self || !self->openURL) return;
      self->openURL(url);
    }
  });
}

}  // namespace vf::app
