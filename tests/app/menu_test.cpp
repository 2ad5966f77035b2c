/*
 * Checks the menus of viewer windows: their entries, the Open Recent submenu that follows one
 * shared list, the Open shortcut and how file names are turned into menu texts. The tests find
 * menus by object name and compare or trigger their actions. How a window is opened matters:
 * openWindow() goes straight to the registry and leaves the recent list alone, while
 * handleOpenURL() also puts the file on it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/menu_bar.h"
#include "app/recent_documents_model.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::servicesWith;
using testing::TestApp;

// The search covers all descendants of the menu bar, so the nested openRecentMenu is found too.
// Callers dereference the result directly, so the name must match the menu's object name.
QMenu* menuNamed(QMainWindow& window, const char* name) {
  return window.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
}

// The visible entries of a menu: texts, "-" for separators.
QStringList entries(QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

struct MenuTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  // Initialized from loader, which therefore has to be declared before it.
  TestApp test{servicesWith(loader)};
  testing::TempFolder models;

  ViewerWindow* openWindow(const std::string& name) {
    return test.app->viewers().openViewer(models.url(name));
  }
  // Runs before the members are destroyed, so the loader is released while the application still
  // exists.
  void TearDown() override { loader->releaseAll(); }
};

TEST_F(MenuTest, MenuLayoutAndShortcuts) {
  ViewerWindow* window = openWindow("a.stl");
  EXPECT_EQ(
      entries(*menuNamed(*window, "fileMenu")),
      (QStringList{QStringLiteral("Open\u2026"), QStringLiteral("Open Recent"), QStringLiteral("-"),
                   QStringLiteral("Close Window"), QStringLiteral("Quit")}));
  EXPECT_EQ(entries(*menuNamed(*window, "helpMenu")),
            (QStringList{QStringLiteral("Welcome to Vistaform\u2026"),
                         QStringLiteral("Check for Updates\u2026"), QStringLiteral("-"),
                         QStringLiteral("About Vistaform")}));
  EXPECT_EQ(menuNamed(*window, "fileMenu")->actions()[0]->shortcut(), QKeySequence::Open);
}

TEST_F(MenuTest, EmptyRecentListHasOneDisabledItem) {
  ViewerWindow* window = openWindow("a.stl");
  QMenu* recent = menuNamed(*window, "openRecentMenu");
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("No Recent Documents"));
  EXPECT_FALSE(recent->actions()[0]->isEnabled());
}

TEST_F(MenuTest, EveryWindowFollowsTheListAndClearMenu) {
  ViewerWindow* first = openWindow("start.stl");  // opened from outside: not recent
  test.app->handleOpenURL(models.url("a.stl"));
  test.app->handleOpenURL(models.url("R&D part.stl"));
  // The last file opened comes first. Its "&" is doubled because Qt takes a single one in a menu
  // text as the mark of a shortcut letter.
  const QStringList expected = {QStringLiteral("R&&D part.stl"), QStringLiteral("a.stl"),
                                QStringLiteral("-"), QStringLiteral("Clear Menu")};
  // This includes the first window, whose menu existed before either file was noted.
  for (ViewerWindow* window : test.app->viewers().windows())
    EXPECT_EQ(entries(*menuNamed(*window, "openRecentMenu")), expected) << window->url().path();

  QMenu* recent = menuNamed(*first, "openRecentMenu");
  // Triggered in one window only; the loop below expects every window's menu to fall back to the
  // single disabled item.
  recent->actions().back()->trigger();  // Clear Menu
  for (ViewerWindow* window : test.app->viewers().windows()) {
    QMenu* menu = menuNamed(*window, "openRecentMenu");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
  }
}

TEST_F(MenuTest, ChoosingARecentItemOpensItsOwnFile) {
  std::filesystem::create_directories(models.path() / "left");
  std::filesystem::create_directories(models.path() / "right");
  const Url left = models.url("left/part.stl"), right = models.url("right/part.stl");
  test.app->handleOpenURL(left);
  test.app->handleOpenURL(right);
  // With both windows closed, a window for left found further down can only come from the menu
  // item.
  for (ViewerWindow* window : test.app->viewers().windows())
    window->close();
  testing::spinEvents();
  ViewerWindow* host = openWindow("host.stl");
  QMenu* recent = menuNamed(*host, "openRecentMenu");
  // The texts are equal, so the item has to carry its URL apart from its text.
  ASSERT_EQ(recent->actions()[0]->text(), recent->actions()[1]->text());  // same name
  recent->actions()[1]->trigger();  // the older one, left/part.stl
  ASSERT_NE(test.app->viewers().window(left), nullptr);
  EXPECT_EQ(test.app->viewers().window(right), nullptr);
  // It moved to the front, as the list read right after the note says.
  EXPECT_EQ(test.app->recentDocuments().urls(), (std::vector<Url>{left, right}));
  // The same QMenu is read again, so it must have been refilled in place. The URL in the action's
  // data tells the two equal texts apart.
  EXPECT_EQ(recent->actions()[0]->data().toString(), QString::fromStdString(left.toString()));
}

TEST_F(MenuTest, ControlOOpensAPanelEveryTime) {
  ViewerWindow* window = openWindow("a.stl");
  QApplication::setActiveWindow(window);  // shortcuts of a window work while it is active
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(test.dialogs.fileRequestCount(), 1);
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  // The second press must ask again, so the first request may not leave the action disabled or
  // busy.
  EXPECT_EQ(test.dialogs.fileRequestCount(), 2);
}

TEST(MenuItemTextTest, FileNamesShowAsWritten) {
  EXPECT_EQ(menuItemText(QStringLiteral("R&D part.stl")), QStringLiteral("R&&D part.stl"));
  // Qt would show what follows a tab in the shortcut column, so tabs and line breaks become
  // spaces.
  EXPECT_EQ(menuItemText(QStringLiteral("a\tb\nc.stl")), QStringLiteral("a b c.stl"));
  EXPECT_EQ(menuItemText(QStringLiteral("Zahnrad \u00fcber.3mf")),
            QStringLiteral("Zahnrad \u00fcber.3mf"));
}

}  // namespace
}  // namespace vf::app
