/*
 * Builds the parts the windows share, wires them together and decides where a request to open
 * something leads. Files picked by the user enter through handleOpenURL, which opens a viewer and
 * notes the file as recent; URLs from the command line, another launch, a drop or the scheme
 * handler pass through openExternalURL to route, which opens without noting. The destructor
 * removes the windows before the models and commands they use. The quitting_ flag has to be set
 * before windows close, because the welcome window asks for it when dismissed.
 */
#include "app/vistaform_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QSettings>
#include <QUrl>
#include <QWidget>

#include "app/about_dialog.h"
#include "app/app_delegate.h"
#include "app/file_dialogs.h"
#include "app/recent_documents_model.h"
#include "app/recent_documents_store.h"
#include "app/recently_used_xbel.h"
#include "app/update_commands.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "app/welcome_window.h"
#include "platform/log/logger.h"

namespace vf::app {
namespace {

constexpr char kScheme[] = "vistaform";
constexpr char kWelcomeURL[] = "vistaform://welcome";

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "VistaformApp");
  return instance;
}

}  // namespace

VistaformApp::VistaformApp(AppEnvironment environment, QObject* parent)
    : AppCommands(parent), environment_(std::move(environment)) {
  // Settings are dereferenced here, and the welcome window keeps a reference to them, so they must
  // outlive this object.
  QSettings& settings = *environment_.settings;
  // Defaults are written back into environment_, so later code uses one pointer whether the part
  // was passed in, and stays the caller's, or is owned here.
  if (!environment_.fileDialogs) {
    ownDialogs_ = std::make_unique<QtFileDialogs>();
    environment_.fileDialogs = ownDialogs_.get();
  }
  if (!environment_.updatePresenter) {
    ownPresenter_ = std::make_unique<MessageBoxUpdatePresenter>();
    environment_.updatePresenter = ownPresenter_.get();
  }
  if (environment_.mirrorRecentFiles) {
    recentFiles_ = std::make_unique<RecentlyUsedXbel>(
        environment_.recentFilesList.value_or(RecentlyUsedXbel::defaultPath()));
  }
  // The store gets a null list when mirroring is off. Members are declared list, store, model, so
  // they are destroyed in the opposite order and none goes before what it was built from.
  store_ = std::make_unique<SettingsRecentDocumentsStore>(settings, recentFiles_.get());
  recentDocuments_ = std::make_unique<RecentDocumentsModel>(*store_);

  const BundleInfo& bundle = environment_.bundle;
  updates_ = new UpdateCommands({bundle.shortVersion.value_or(""), bundle.build.value_or("")},
                                feedURLSetting(settings), *environment_.updatePresenter,
                                environment_.updateOptions, this);
  connect(updates_, &UpdateCommands::canCheckForUpdatesChanged, this,
          &AppCommands::canCheckForUpdatesChanged);

  delegate_ = new AppDelegate(settings, bundle, *environment_.fileDialogs,
                              &VistaformApp::hasVisibleWindowOtherThanPanels, this);
  delegate_->openURL = [this](const Url& url) { handleOpenURL(url); };
  delegate_->openWelcomeWindow = [this] { openWelcomeWindow(); };

  // Copied into the factory below, so this must come after the default for the file dialogs has
  // been filled in.
  ViewerServices services{environment_.load, environment_.sceneView, environment_.fileDialogs};
  viewers_ = new ViewerWindowRegistry(
      [this, services](const Url& url) {
        auto* window = new ViewerWindow(url, services, this);
        window->setDropHandler([this](const std::vector<Url>& urls) {
          for (const Url& dropped : urls)
            openExternalURL(QString::fromStdString(dropped.toString()));
        });
        return window;
      },
      this);

  // Qt finds the handler by name at run time: renaming openSchemeURL, or making it no slot, would
  // still compile but leave these URLs unhandled.
  if (environment_.handleSchemeInProcess)
    QDesktopServices::setUrlHandler(QString::fromLatin1(kScheme), this, "openSchemeURL");
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Closing windows on the way out is not the user dismissing the welcome window.
    connect(application, &QGuiApplication::commitDataRequest, this, [this] { quitting_ = true; });
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });
  }
}

VistaformApp::~VistaformApp() {
  quitting_ = true;
  if (environment_.handleSchemeInProcess)
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(kScheme));
  // The windows use this object's models and commands.
  for (ViewerWindow* window : viewers_->windows())
    delete window;
  delete welcome_.data();
  delete about_.data();
  // These use the members (dialogs, presenter, models) that go before the base class would
  // delete its children.
  delete viewers_;
  delete delegate_;
  delete updates_;
}

WelcomeWindow* VistaformApp::welcomeWindow() const {
  return welcome_;
}

AboutDialog* VistaformApp::aboutDialog() const {
  return about_;
}

void VistaformApp::launch(const QStringList& initialURLs) {
  delegate_->applicationWillFinishLaunching();
  // Files given at start open before the first-run decision, which then sees their windows.
  for (const QString& text : initialURLs)
    openExternalURL(text);
  delegate_->applicationDidFinishLaunching();
}

void VistaformApp::handleOpenURL(const Url& url) {
  // Other schemes are dropped without a log line, while a file URL the router refuses is logged.
  // The routed URL, not the one passed in, is both opened and noted.
  if (url.scheme() != "file") return;
  const ExternalRoute target = routeExternalURL(url);
  if (target.kind != ExternalRoute::Kind::viewer) {
    logger().error("not opening " + url.toString() + ": " + target.reason);
    return;
  }
  viewers_->openViewer(target.url);
  recentDocuments_->noteOpened(target.url);
}

void VistaformApp::openExternalURL(const QString& text) {
  route(routeExternalURL(text.toStdString()));
}

void VistaformApp::route(const ExternalRoute& target) {
  switch (target.kind) {
    case ExternalRoute::Kind::viewer:
      viewers_->openViewer(target.url);
      return;
    case ExternalRoute::Kind::welcome:
      openWelcomeWindow();
      return;
    case ExternalRoute::Kind::refused:
      logger().error("not opening a URL: " + target.reason);
      return;
  }
}

void VistaformApp::handleForwardedURLs(const QStringList& urls) {
  for (const QString& text : urls)
    openExternalURL(text);
  if (!urls.isEmpty()) return;
  const auto windows = viewers_->windows();
  if (windows.empty()) return delegate_->showOpenPanel();
  ViewerWindow* newest = windows.back();
  viewers_->openViewer(newest->url());
}

void VistaformApp::openWelcomeWindow() {
  // welcome_ becomes null once a closed window is deleted, so a later call builds a new one, which
  // reads the shown flag afresh.
  if (!welcome_) {
    welcome_ = new WelcomeWindow(
        *environment_.settings, *delegate_, [this] { return viewers_->visibleCount() > 0; },
        [this] { return quitting_; });
  }
  welcome_->show();
  welcome_->raise();
  welcome_->activateWindow();
}

bool VistaformApp::hasVisibleWindowOtherThanPanels() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || !widget->isWindow()) continue;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
    // The welcome window is itself a QDialog, so it needs the second cast to count; a message box
    // is skipped here.
    if (qobject_cast<QDialog*>(widget) && !qobject_cast<WelcomeWindow*>(widget)) continue;
    return true;
  }
  return false;
}

// --- AppCommands

void VistaformApp::showOpenPanel() {
  // The answer may come after this object is gone; the guard then makes it do nothing, as does an
  // empty answer.
  QPointer<VistaformApp> self(this);
  environment_.fileDialogs->chooseFiles([self](std::optional<std::vector<Url>> chosen) {
    if (!self || !chosen) return;
    for (const Url& url : *chosen)
      self->handleOpenURL(url);
  });
}

void VistaformApp::openRecentDocument(const Url& url) {
  handleOpenURL(url);
}

void VistaformApp::clearRecentDocuments() {
  recentDocuments_->clear();
}

void VistaformApp::quit() {
  // Set before quit(), which can close windows ahead of aboutToQuit; otherwise closing a first
  // welcome window could bring up the Open panel.
  quitting_ = true;
  QCoreApplication::quit();
}

void VistaformApp::showWelcome() {
  const QUrl url(QString::fromLatin1(kWelcomeURL));
  // With the handler installed, Qt calls openSchemeURL back; without it the slot is called
  // directly, so the desktop is not asked to find a program for the scheme.
  if (environment_.handleSchemeInProcess) {
    QDesktopServices::openUrl(url);
  } else {
    openSchemeURL(url);
  }
}

bool VistaformApp::canCheckForUpdates() const {
  return updates_->canCheckForUpdates();
}

void VistaformApp::checkForUpdates() {
  updates_->checkForUpdates();
}

void VistaformApp::showAboutPanel() {
  if (!about_) {
    about_ = new AboutDialog(environment_.bundle);
    about_->setAttribute(Qt::WA_DeleteOnClose);
  }
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void VistaformApp::openSchemeURL(const QUrl& url) {
  // Keeps percent-encoding, so a space in a path reaches the router as %20.
  openExternalURL(url.toString(QUrl::FullyEncoded));
}

}  // namespace vf::app
