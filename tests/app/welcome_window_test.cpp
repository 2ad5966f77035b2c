/*
 * Drives the welcome window through a test application: its three pages, what closing it leads to,
 * and the format tables it shows. Most tests open the window through the fixture, which turns the
 * sliding off so that positions can be read at once. Closing and what follows from it go through
 * the event loop, so those tests spin it before they look. Whether the window was shown before is
 * kept in the settings, and that flag decides whether closing leads to the Open panel.
 */
#include "app/welcome_window.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/app_delegate.h"
#include "app/app_settings.h"
#include "ui/styled_text.h"
#include "app/viewer_window_registry.h"
#include "app/welcome_pages.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::servicesWith;
using testing::TestApp;

struct WelcomeTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  TestApp test{servicesWith(loader)};
  testing::TempFolder models;

  WelcomeWindow* openWelcome() {
    test.app->openWelcomeWindow();
    WelcomeWindow* window = test.app->welcomeWindow();
    // Without this the page strip would still be moving when a test reads its position. The test
    // of the sliding itself turns it on again.
    window->setAnimated(false);
    return window;
  }
  void TearDown() override { loader->releaseAll(); }
};

// Walks forward to the last page, back one and forward again, so that the final Return meets the
// Done button and not Next.
TEST_F(WelcomeTest, PagesAdvanceWithReturnAndDoneCloses) {
  WelcomeWindow* window = openWelcome();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Vistaform"));
  EXPECT_EQ(window->currentPage(), 0);
  EXPECT_FALSE(window->previousButton()->isEnabled());
  EXPECT_EQ(window->forwardButton()->text(), QStringLiteral("Next"));
  EXPECT_EQ(window->pageDots()->dotColor(0), accentColor(window->pageDots()->palette()));
  EXPECT_NE(window->pageDots()->dotColor(1), accentColor(window->pageDots()->palette()));

  QTest::keyClick(window, Qt::Key_Return);
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(window->currentPage(), 2);
  EXPECT_EQ(window->forwardButton()->text(), QStringLiteral("Done"));
  // Each page is 560 wide and the strip moves left by one width per page, so page 2 puts it at -2
  // * 560 = -1120.
  EXPECT_EQ(window->pageStrip()->x(), -1120);
  EXPECT_EQ(window->pageDots()->dotColor(2), accentColor(window->pageDots()->palette()));
  window->previousButton()->click();
  EXPECT_EQ(window->currentPage(), 1);
  EXPECT_TRUE(window->previousButton()->isEnabled());
  window->forwardButton()->click();

  // A QPointer becomes null when its object is deleted, so it can be asked safely after the window
  // is gone, which the plain pointer cannot.
  QPointer<WelcomeWindow> alive(window);
  QTest::keyClick(window, Qt::Key_Return);  // Done
  // The deletion may be deferred to the event loop, so the loop runs before the pointer is
  // checked.
  testing::spinEvents();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(WelcomeTest, ThePageSlidesOverTime) {
  WelcomeWindow* window = openWelcome();
  window->setAnimated(true);
  window->forwardButton()->click();
  // The page number changes at once; only the strip takes time to arrive at -560.
  EXPECT_EQ(window->currentPage(), 1);
  ASSERT_TRUE(testing::spinUntil([&] { return window->pageStrip()->x() == -560; }));
}

// Closing the first-run welcome window, however it is closed, leads to the Open panel unless a
// viewer window is open; a welcome window opened later leads to nothing.
TEST_F(WelcomeTest, DismissingTheFirstRunWindow) {
  struct Case {
    const char* name;
    bool shownBefore;
    bool viewerOpen;
    std::function<void(WelcomeWindow*)> close;
    // How many times the application must have asked for a file, which is how an Open panel shows
    // up here.
    int panels;
  };
  const auto done = [](WelcomeWindow* w) {
    // The forward button closes the window only on the last page, so the page is set first.
    w->setCurrentPage(2);
    w->forwardButton()->click();
  };
  const auto closeControl = [](WelcomeWindow* w) { w->close(); };
  const auto escape = [](WelcomeWindow* w) { QTest::keyClick(w, Qt::Key_Escape); };
  const Case cases[] = {
      {"done", false, false, done, 1},
      {"close control on page 0", false, false, closeControl, 1},
      {"escape", false, false, escape, 1},
      {"a viewer window is open", false, true, done, 0},
      {"opened later from the menu", true, false, closeControl, 0},
  };
  for (const Case& c : cases) {
    // A new application per row, since the settings and the count of panels would otherwise carry
    // over.
    TestApp fresh{servicesWith(loader)};
    // This has to be stored before the window opens, because opening records the flag as true. The
    // window keeps the earlier value, which wasShownBefore() returns.
    fresh.settings.get().setValue(QString::fromLatin1(settingsKey::hasShownWelcomeScreen),
                                  c.shownBefore);
    if (c.viewerOpen) fresh.app->viewers().openViewer(models.url("a.stl"));
    fresh.app->openWelcomeWindow();
    WelcomeWindow* window = fresh.app->welcomeWindow();
    EXPECT_EQ(window->wasShownBefore(), c.shownBefore) << c.name;
    c.close(window);
    testing::spinEvents();
    EXPECT_EQ(fresh.dialogs.fileRequestCount(), c.panels) << c.name;
  }
}

TEST_F(WelcomeTest, ShownIsRecordedAtOnceAndQuittingLeadsToNoPanel) {
  WelcomeWindow* window = openWelcome();
  // Reading through reopened settings shows that the value was stored, not just held in memory.
  EXPECT_TRUE(readBool(*test.settings.reopen(), settingsKey::hasShownWelcomeScreen));
  test.app->quit();  // no event loop runs here, so only the flag changes
  // This is still a first-run window, so closing it would lead to a panel had quit() not been
  // called.
  window->close();
  testing::spinEvents();
  EXPECT_EQ(test.dialogs.fileRequestCount(), 0);

  // The next launch opens no welcome window.
  test.make(servicesWith(loader), std::nullopt, {"1.2", "34"});
  ASSERT_TRUE(test.launch());
  EXPECT_EQ(test.app->welcomeWindow(), nullptr);
}

TEST_F(WelcomeTest, OneWindowOfFixedSize) {
  WelcomeWindow* window = openWelcome();
  // A new window would start on page 0, so finding page 1 later shows that the open window was
  // kept as it was.
  window->setCurrentPage(1);
  test.app->showWelcome();  // the Help menu's item, through the vistaform:// handler
  EXPECT_EQ(test.app->welcomeWindow(), window);
  EXPECT_EQ(window->currentPage(), 1);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->width(), 560);
}

// The cells of a page's format grid: (row, column) → extension text.
std::map<std::pair<int, int>, QString> gridCells(QWidget* page) {
  auto* grid = page->findChild<QWidget*>(QStringLiteral("formatGrid"));
  // The cast is unchecked, so the grid widget must really be laid out by a QGridLayout.
  auto* layout = static_cast<QGridLayout*>(grid->layout());
  std::map<std::pair<int, int>, QString> cells;
  for (int i = 0; i < layout->count(); ++i) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    auto* ext = layout->itemAt(i)->widget()->findChild<QLabel*>(QStringLiteral("formatExtension"));
    // Two items in the same cell would share a key and leave the map short, so the size checks
    // also catch overlaps.
    cells[{row, column}] = ext->text();
  }
  return cells;
}

// The cells fill two columns row by row. Of seven formats the last has index 6, which gives row 6
// / 2 = 3 and column 6 % 2 = 0, with nothing beside it.
TEST_F(WelcomeTest, FormatGrids) {
  WelcomeWindow* window = openWelcome();
  const auto preview = gridCells(window->page(1));
  EXPECT_EQ(preview.size(), 4u);
  EXPECT_EQ(preview.at({1, 1}), QStringLiteral(".xs"));
  const auto viewer = gridCells(window->page(2));
  EXPECT_EQ(viewer.size(), 7u);
  EXPECT_EQ(viewer.at({3, 0}), QStringLiteral(".xs"));  // alone in the fourth row
  EXPECT_EQ(viewer.count({3, 1}), 0u);
  EXPECT_EQ(viewer.at({0, 1}), QStringLiteral(".stl"));
  EXPECT_EQ(QString::fromUtf8(welcomeViewerFormats()[3].name), QStringLiteral("Polygon Mesh"));

  // The label holds rich text, so emphasis must appear as a tag and no asterisks may be left over.
  auto* description = window->page(2)->findChild<QLabel*>(QStringLiteral("description"));
  EXPECT_TRUE(
      description->text().contains(QStringLiteral("supported files \u2014 multiple files")));
  EXPECT_TRUE(description->text().contains(QStringLiteral("<b>full color</b>")));
  EXPECT_FALSE(description->text().contains(QStringLiteral("**")));
}

}  // namespace
}  // namespace vf::app
