// The application's side of software update: the menu item follows whether a check can start,
// the check runs off the GUI thread, and what it found is presented on it. The feeds come from
// a loopback server started here and from files; no other address is ever contacted.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/update_commands.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "platform/update/update_texts.h"
#include "tests/app/app_test_support.h"
#include "tests/platform/update/feed_samples.h"
#include "tests/platform/update/loopback_http_server.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::RecordingPresenter;
using testing::servicesWith;
using testing::spinUntil;
using testing::TestApp;
using update::testing::appcast;
using update::testing::CannedResponse;
using update::testing::LoopbackHttpServer;
using update::testing::release;

// A test that holds back a response has to release it within these five seconds, as a fetch that
// timed out would not deliver the feed's releases.
update::FetchOptions quickOptions() {
  update::FetchOptions options;
  options.timeout = std::chrono::milliseconds(5000);
  return options;
}

// Finds the action by its object name, not its visible label, and searches all levels below the
// menu bar. The result is null when no such action exists, so a caller checks it before use.
QAction* checkForUpdatesItem(QMainWindow& window) {
  return window.menuBar()->findChild<QAction*>(QStringLiteral("checkForUpdates"));
}

// The running application is 1.2 with build 34, so of the two releases in the feed only 9.9 with
// build 99 is newer. The server holds its response until release(), which keeps the check in
// flight long enough to look at the state in between.
TEST(UpdateWiringTest, NewerReleaseFromALoopbackFeed) {
  LoopbackHttpServer server;
  server.route("/appcast.xml", {200,
                                {{"Content-Type", "application/rss+xml"}},
                                appcast(release("9.9", "99") + release("1.0", "10")),
                                true,
                                false,
                                true});
  // Declared before the commands that are given it, so it is destroyed after them.
  RecordingPresenter presenter;
  UpdateCommands updates({"1.2", "34"}, server.url("/appcast.xml"), presenter, quickOptions());
  int changes = 0;
  QObject::connect(&updates, &UpdateCommands::canCheckForUpdatesChanged, [&] { ++changes; });
  EXPECT_TRUE(updates.canCheckForUpdates());

  // The flag and the progress are read straight after the call with no event loop run between, so
  // both must change before checkForUpdates() returns.
  updates.checkForUpdates();
  EXPECT_FALSE(updates.canCheckForUpdates());  // the response is held: still in flight
  EXPECT_EQ(presenter.checkingShown, 1);
  updates.checkForUpdates();  // a second click while one runs starts nothing
  // Once the request has arrived, the check is known to be waiting on the server and not still on
  // its way there.
  ASSERT_TRUE(server.waitForRequests(1));
  server.release();
  ASSERT_TRUE(spinUntil([&] { return !presenter.messages.empty(); }));
  // Two calls but one request: the second was dropped, not queued to run after the first.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(presenter.checkingHidden, 1);
  const update::UpdateMessage& message = presenter.messages.front();
  EXPECT_EQ(message.text, "A new version of Vistaform is available.");
  EXPECT_EQ(message.informativeText, "Vistaform 9.9 is available \u2014 you have 1.2.");
  EXPECT_EQ(message.link, "https://vistaform.example/download");
  EXPECT_EQ(message.details, "Fixes.");
  // The message may be presented before the flag is back, so the flag gets a wait of its own.
  ASSERT_TRUE(spinUntil([&] { return updates.canCheckForUpdates(); }));
  EXPECT_GE(changes, 2);  // off when the check started, on again after it
}

// One UpdateCommands runs two checks on the same file address. The first finds the running version
// itself, 1.2 with build 34, and the second finds the file gone.
TEST(UpdateWiringTest, FileFeedUpToDateAndMissingFeedFailure) {
  testing::TempFolder folder;
  const auto feed = folder.writeFile("appcast.xml", appcast(release("1.2", "34")));
  RecordingPresenter presenter;
  UpdateCommands updates({"1.2", "34"}, Url::fromLocalPath(feed).toString(), presenter);
  updates.checkForUpdates();
  ASSERT_TRUE(spinUntil([&] { return presenter.messages.size() == 1; }));
  EXPECT_EQ(presenter.messages[0].text, "You're up to date.");
  EXPECT_EQ(presenter.messages[0].informativeText,
            "Vistaform 1.2 is the newest version available.");

  std::filesystem::remove(feed);
  // A check asked for while another is in flight is ignored. Without this wait the second call
  // could be lost, and the list would never reach two messages.
  ASSERT_TRUE(spinUntil([&] { return updates.canCheckForUpdates(); }));
  updates.checkForUpdates();
  ASSERT_TRUE(spinUntil([&] { return presenter.messages.size() == 2; }));
  EXPECT_EQ(presenter.messages[1].text, "Update check failed.");
  // Only the presence of details is checked, so their wording can vary with the system.
  EXPECT_FALSE(presenter.messages[1].details.empty());
}

// Without a feed, or with one the allow-list refuses, the check answers at once why it cannot
// run; nothing is contacted and no progress is shown.
TEST(UpdateWiringTest, NoFeedOrARefusedOne) {
  struct Case {
    std::optional<std::string> feed;
    const char* text;
  };
  // The ftp row is refused although its host is this computer, so a loopback host alone does not
  // admit a feed.
  const Case cases[] = {
      {std::nullopt, "No update feed is configured."},
      {"http://updates.example.com/appcast.xml", "Update check failed."},  // plain http off-host
      {"ftp://127.0.0.1/appcast.xml", "Update check failed."},
  };
  // Each row gets its own presenter and commands, so the first message and the progress count
  // belong to that row alone.
  for (const Case& c : cases) {
    RecordingPresenter presenter;
    UpdateCommands updates({"1.2", "34"}, c.feed, presenter);
    updates.checkForUpdates();
    // The wait accepts an answer given inside the call as well as one delivered later by the event
    // loop.
    ASSERT_TRUE(spinUntil([&] { return !presenter.messages.empty(); })) << c.text;
    EXPECT_EQ(presenter.messages[0].text, c.text);
    EXPECT_EQ(presenter.checkingShown, 0);
  }
}

TEST(UpdateWiringTest, CancellingTheProgressDropsTheResult) {
  LoopbackHttpServer server;
  server.route("/appcast.xml", {200, {}, appcast(release("9.9", "99")), true, false, true});
  RecordingPresenter presenter;
  UpdateCommands updates({"1.2", "34"}, server.url("/appcast.xml"), presenter, quickOptions());
  updates.checkForUpdates();
  // The request has to be under way before the cancel. The held feed offers 9.9, which would be
  // announced if the result were not dropped.
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(presenter.cancelCheck);
  presenter.cancelCheck();
  server.release();
  ASSERT_TRUE(spinUntil([&] { return updates.canCheckForUpdates(); }));
  // The flag may return before a late message is delivered. Running the loop once more gives such
  // a message the chance to show up and fail the test.
  testing::spinEvents();
  EXPECT_TRUE(presenter.messages.empty());
}

TEST(UpdateWiringTest, MenuItemFollowsWhetherACheckCanStart) {
  LoopbackHttpServer server;
  server.route("/appcast.xml", {200, {}, appcast(release("1.2", "34")), true, false, true});
  auto loader = std::make_shared<GatedLoader>();
  TestApp test(servicesWith(loader), server.url("/appcast.xml"));
  testing::TempFolder models;
  // Any viewer window brings the menu bar this test needs. The file itself is never written, and
  // the loader stays gated until the end.
  ViewerWindow* window = test.app->viewers().openViewer(models.url("a.stl"));
  QAction* item = checkForUpdatesItem(*window);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());

  item->trigger();
  ASSERT_TRUE(spinUntil([&] { return !item->isEnabled(); }));
  // Opening the Help menu reads the flag again.
  QMenu* help = window->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
  emit help->aboutToShow();
  EXPECT_FALSE(item->isEnabled());
  server.release();
  // The item's state and the message are awaited one after the other, so the test does not depend
  // on which comes first.
  ASSERT_TRUE(spinUntil([&] { return item->isEnabled(); }));  // without rebuilding the menu
  ASSERT_TRUE(spinUntil([&] { return !test.presenter.messages.empty(); }));
  EXPECT_EQ(test.presenter.messages[0].text, "You're up to date.");
  loader->releaseAll();
}

// A missing key and a value of nothing but spaces both mean that no feed is set, while spaces
// around a real address are trimmed off.
TEST(UpdateWiringTest, FeedAddressComesFromTheSettingsOnly) {
  testing::TestSettings settings;
  EXPECT_FALSE(feedURLSetting(settings.get()));
  settings.get().setValue(QStringLiteral("SUFeedURL"), QStringLiteral("  "));
  EXPECT_FALSE(feedURLSetting(settings.get()));
  settings.get().setValue(QStringLiteral("SUFeedURL"),
                          QStringLiteral(" https://updates.example.com/appcast.xml "));
  EXPECT_EQ(feedURLSetting(settings.get()), "https://updates.example.com/appcast.xml");
}

}  // namespace
}  // namespace vf::app
