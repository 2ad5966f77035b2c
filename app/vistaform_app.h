#pragma once
// The application: what all windows share (settings, the recent-documents list, the updater,
// the viewer windows) and the operations the shell calls — open a file in its window and note
// it as recent, route a URL from outside, show the Open panel, the welcome window and the About
// panel, quit.

#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_commands.h"
#include "app/app_settings.h"
#include "app/content_view.h"
#include "app/url_routing.h"
#include "platform/update/feed_fetcher.h"

class QSettings;
class QUrl;

namespace vf::app {

class AboutDialog;
class AppDelegate;
class FileDialogs;
class RecentDocumentsStore;
class RecentlyUsedXbel;
class UpdateCommands;
class UpdatePresenter;
class ViewerWindowRegistry;
class WelcomeWindow;

// What the application is made with. Anything left empty takes the standard part.
struct AppEnvironment {
  QSettings* settings = nullptr;  // required
  BundleInfo bundle = BundleInfo::current();
  ContentLoadServices load;
  SceneViewFactory sceneView;
  FileDialogs* fileDialogs = nullptr;
  UpdatePresenter* updatePresenter = nullptr;
  update::FetchOptions updateOptions;
  // The desktop's shared recent-files list; none: the standard one. Not mirrored when
  // `mirrorRecentFiles` is false.
  std::optional<std::filesystem::path> recentFilesList;
  bool mirrorRecentFiles = true;
  // Answer "vistaform:" URLs opened inside the process (the Help menu's welcome item).
  bool handleSchemeInProcess = true;
};

class VistaformApp : public AppCommands {
  Q_OBJECT
 public:
  explicit VistaformApp(AppEnvironment environment, QObject* parent = nullptr);
  ~VistaformApp() override;

  // The launch sequence: the settings written before launch ends, the URLs given at start
  // (routed like files opened from outside), then the queued first-run decision.
  void launch(const QStringList& initialURLs);

  // A file chosen in an Open panel or the Open Recent menu: its window opens, then it is noted
  // as recent and the recent list is read again. Only file URLs are opened.
  void handleOpenURL(const Url& url);
  // A URL from outside (command line, another launch, a drop, the scheme handler): routed by
  // scheme and host; files are not noted as recent.
  void openExternalURL(const QString& text);
  // What a later launch forwarded; with nothing, the newest window comes forward, or the Open
  // panel shows when there is none.
  void handleForwardedURLs(const QStringList& urls);

  void openWelcomeWindow();
  bool isQuitting() const { return quitting_; }
  // A visible window that is not a panel (dialogs are panels, the welcome window is not).
  static bool hasVisibleWindowOtherThanPanels();

  AppDelegate& delegate() { return *delegate_; }
  ViewerWindowRegistry& viewers() { return *viewers_; }
  UpdateCommands& updates() { return *updates_; }
  WelcomeWindow* welcomeWindow() const;
  AboutDialog* aboutDialog() const;

  // --- AppCommands
  RecentDocumentsModel& recentDocuments() override { return *recentDocuments_; }
  // Every call shows a further panel, also while one is showing.
  void showOpenPanel() override;
  void openRecentDocument(const Url& url) override;
  void clearRecentDocuments() override;
  void quit() override;
  void showWelcome() override;
  bool canCheckForUpdates() const override;
  void checkForUpdates() override;
  void showAboutPanel() override;

 public slots:
  // The handler of "vistaform:" URLs opened in this process.
  void openSchemeURL(const QUrl& url);

 private:
  void route(const ExternalRoute& route);

  AppEnvironment environment_;
  std::unique_ptr<FileDialogs> ownDialogs_;
  std::unique_ptr<UpdatePresenter> ownPresenter_;
  std::unique_ptr<RecentlyUsedXbel> recentFiles_;
  std::unique_ptr<RecentDocumentsStore> store_;
  std::unique_ptr<RecentDocumentsModel> recentDocuments_;
  UpdateCommands* updates_ = nullptr;
  AppDelegate* delegate_ = nullptr;
  ViewerWindowRegistry* viewers_ = nullptr;
  QPointer<WelcomeWindow> welcome_;
  QPointer<AboutDialog> about_;
  bool quitting_ = false;
};

}  // namespace vf::app
