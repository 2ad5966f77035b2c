/*
 * Drives the application object through its ways of starting and opening files, and checks which
 * windows, panels and settings result. Each TestApp bundles the app with its own settings and fake
 * file dialogs, so a test first prepares settings or windows, then launches, then answers the
 * pending panel with choose or cancel. Whether a launch counts as the first depends on one stored
 * flag, which markWelcomeShown sets beforehand. Files chosen in a panel become recent documents,
 * while files given on the command line or forwarded from a later launch do not.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSettings>

#include "app/app_delegate.h"
#include "app/app_settings.h"
#include "app/recent_documents_model.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "app/welcome_window.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::servicesWith;
using testing::TestApp;

// Reads through reopen() rather than the settings object the tests write to.
QVariant setting(TestApp& test, const char* key) {
  return test.settings.reopen()->value(QString::fromLatin1(key));
}

// Has to run before launch(); without the flag the launch takes the welcome window path and shows
// no panel.
void markWelcomeShown(TestApp& test) {
  test.settings.get().setValue(QString::fromLatin1(settingsKey::hasShownWelcomeScreen), true);
}

struct LaunchTest : ::testing::Test {
  // Declared before test, whose initialiser uses it: members are initialised in the order of their
  // declaration.
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  TestApp test{servicesWith(loader)};
  testing::TempFolder models;

  void TearDown() override { loader->releaseAll(); }
};

TEST_F(LaunchTest, FirstLaunchOpensTheWelcomeWindowAndNoPanel) {
  ASSERT_TRUE(test.launch());
  ASSERT_NE(test.app->welcomeWindow(), nullptr);
  EXPECT_TRUE(test.app->welcomeWindow()->isVisible());
  EXPECT_EQ(test.dialogs.fileRequestCount(), 0);
}

// A later launch shows the Open panel only when nothing but panels is on screen.
TEST_F(LaunchTest, LaterLaunchShowsThePanelWhenNoWindowIsOpen) {
  struct Case {
    const char* name;
    // Runs after the welcome flag is set and before the launch, so what it opens is already on
    // screen when the launch decides about the panel.
    std::function<void(TestApp&)> before;
    int panels;
  };
  const Case cases[] = {
      {"nothing open", [](TestApp&) {}, 1},
      {"only a panel open",
       [](TestApp&) {
         auto* panel = new QDialog;
         // The dialog has no parent and no owner; closing it in the clean-up loop below is what
         // frees it.
         panel->setAttribute(Qt::WA_DeleteOnClose);
         panel->show();
       },
       1},
      {"a viewer window open",
       [this](TestApp& t) { t.app->viewers().openViewer(models.url("a.stl")); }, 0},
      {"a minimised viewer window",
       [this](TestApp& t) { t.app->viewers().openViewer(models.url("a.stl"))->showMinimized(); },
       0},
  };
  for (const Case& c : cases) {
    TestApp later{servicesWith(loader)};
    markWelcomeShown(later);
    c.before(later);
    ASSERT_TRUE(later.launch()) << c.name;
    EXPECT_EQ(later.dialogs.fileRequestCount(), c.panels) << c.name;
    EXPECT_EQ(later.app->welcomeWindow(), nullptr) << c.name;
    // These dialogs don't belong to the case's TestApp, so one left open would still be on screen
    // during the next case.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(widget)) widget->close();
  }
}

TEST_F(LaunchTest, FilesGivenAtLaunchOpenBeforeTheDecisionAndAreNotNotedAsRecent) {
  markWelcomeShown(test);
  ASSERT_TRUE(test.launch({QString::fromStdString(models.url("a.stl").toString())}));
  EXPECT_EQ(test.app->viewers().windows().size(), 1u);
  // Zero shows the order: had the launch decided before opening the file, no window would have
  // existed and the panel would have been requested.
  EXPECT_EQ(test.dialogs.fileRequestCount(), 0);
  EXPECT_TRUE(test.app->recentDocuments().urls().empty());
}

TEST_F(LaunchTest, SettingsWrittenAtEveryLaunch) {
  QSettings& settings = test.settings.get();
  // Each of these three starts with a value that differs from the expected one, so the checks
  // prove that the launch overwrote it.
  settings.setValue(QString::fromLatin1(settingsKey::recentDocumentsLimit), 3);
  settings.setValue(QString::fromLatin1(settingsKey::quitAlwaysKeepsWindows), true);
  settings.setValue(QString::fromLatin1(settingsKey::lastLaunchedVersion), QStringLiteral("0.9"));
  ASSERT_TRUE(test.launch());
  EXPECT_EQ(setting(test, settingsKey::recentDocumentsLimit).toInt(), 10);
  // Compared as text because toBool() would also give false for a missing key, whereas a missing
  // key reads as an empty string here.
  EXPECT_EQ(setting(test, settingsKey::quitAlwaysKeepsWindows).toString(), QStringLiteral("false"));
  EXPECT_EQ(setting(test, settingsKey::lastLaunchedVersion).toString(), QStringLiteral("1.2"));

  // Without a short version, the recorded one stays.
  test.make(servicesWith(loader), std::nullopt, {std::nullopt, "34"});
  // The launch above stored 1.2, so the old value is put back first. The reference dates from
  // before make(), which therefore must keep the same settings object.
  settings.setValue(QString::fromLatin1(settingsKey::lastLaunchedVersion), QStringLiteral("0.9"));
  ASSERT_TRUE(test.launch());
  EXPECT_EQ(setting(test, settingsKey::lastLaunchedVersion).toString(), QStringLiteral("0.9"));
}

TEST_F(LaunchTest, TheDelegatesPanelShowsOneAtATime) {
  AppDelegate& delegate = test.app->delegate();
  delegate.showOpenPanel();
  delegate.showOpenPanel();
  EXPECT_EQ(test.dialogs.fileRequestCount(), 1);
  EXPECT_TRUE(delegate.openPanelIsShowing());
  test.dialogs.cancel();
  EXPECT_FALSE(delegate.openPanelIsShowing());
  delegate.showOpenPanel();
  // The fake counts requests still waiting for an answer, not all ever made: the cancelled one is
  // gone, so the new one brings the count to 1 again.
  EXPECT_EQ(test.dialogs.fileRequestCount(), 1);
  // Choosing no files also ends the panel, so the guard has to be released on this path as well as
  // on cancel.
  test.dialogs.choose({});
  delegate.showOpenPanel();
  EXPECT_EQ(test.dialogs.fileRequestCount(), 1);

  // File > Open has no such guard.
  test.app->showOpenPanel();
  test.app->showOpenPanel();
  // The delegate's panel is still unanswered, and the two unguarded calls add to it: 1 + 2 = 3.
  EXPECT_EQ(test.dialogs.fileRequestCount(), 3);
}

TEST_F(LaunchTest, ChosenFilesOpenInOrderAndBecomeRecent) {
  const Url a = models.url("a.stl"), b = models.url("b.stl"), c = models.url("c.stl");
  for (const bool fromDelegate : {true, false}) {
    SCOPED_TRACE(fromDelegate ? "launch panel" : "File > Open");
    TestApp fresh{servicesWith(loader)};
    fromDelegate ? fresh.app->delegate().showOpenPanel() : fresh.app->showOpenPanel();
    fresh.dialogs.choose({a, b, c});
    const auto windows = fresh.app->viewers().windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0]->url(), a);
    EXPECT_EQ(windows[1]->url(), b);
    EXPECT_EQ(windows[2]->url(), c);
    // Each file goes to the front of the list as it opens, so the recent order is the reverse of
    // the window order.
    EXPECT_EQ(fresh.app->recentDocuments().urls(), (std::vector<Url>{c, b, a}));

    fromDelegate ? fresh.app->delegate().showOpenPanel() : fresh.app->showOpenPanel();
    // A second round that is cancelled must leave both the three windows and the three recent
    // entries as they were.
    fresh.dialogs.cancel();
    EXPECT_EQ(fresh.app->viewers().windows().size(), 3u);
    EXPECT_EQ(fresh.app->recentDocuments().urls().size(), 3u);
  }
}

TEST_F(LaunchTest, ForwardedLaunches) {
  // A later launch without files: the Open panel when no window is open …
  test.app->handleForwardedURLs({});
  EXPECT_EQ(test.dialogs.fileRequestCount(), 1);
  // Clears the pending request, so that the count of 0 at the end speaks for the last call alone.
  test.dialogs.cancel();
  // … its files open in windows of their own, not noted as recent …
  const Url a = models.url("a.stl"), b = models.url("b.stl");
  test.app->handleForwardedURLs({QString::fromStdString(a.toString()),
                                 QString::fromStdString(b.toString()),
                                 QStringLiteral("https://example.com/c.stl")});
  // Three strings went in but only the two local files get windows; the web address is passed over
  // without stopping the others.
  ASSERT_EQ(test.app->viewers().windows().size(), 2u);
  EXPECT_EQ(test.app->viewers().window(a)->windowTitle(), QStringLiteral("a"));
  EXPECT_EQ(test.app->viewers().window(b)->windowTitle(), QStringLiteral("b"));
  EXPECT_TRUE(test.app->recentDocuments().urls().empty());
  // … and without files once windows are open, no panel.
  test.app->handleForwardedURLs({});
  EXPECT_EQ(test.dialogs.fileRequestCount(), 0);
}

}  // namespace
}  // namespace vf::app
