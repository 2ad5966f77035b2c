// The application on a real display with the OpenGL scene view: the welcome pages, a viewer
// window with an STL file loaded, the error banner of a broken file and the Open Recent menu.
// Each is checked for what it must show; with VISTAFORM_SCREENSHOT_DIR set, the pictures are
// also written there for a person to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "app/content_view.h"
#include "ui/content_widgets.h"
#include "app/viewer_window.h"
#include "app/viewer_window_registry.h"
#include "app/welcome_window.h"
#include "tests/app/app_test_support.h"
#include "ui/controls_view.h"
#include "ui/model_scene_view.h"

namespace vf::app {
namespace {

using testing::spinUntil;

// Without the variable nothing is written and the checks run all the same. The folder must already
// exist, as QImage::save() does not create it.
void save(const QImage& image, const char* name) {
  const QByteArray folder = qgetenv("VISTAFORM_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

// Grabs the whole desktop, because an open menu is a top-level window of its own and would be
// missing from a grab of the viewer window.
QImage screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// How many pixels of the rectangle differ clearly from `background`.
int pixelsUnlike(const QImage& image, const QRect& rect, QColor background) {
  int count = 0;
  // Looks at every second pixel in both directions, so the result is about a quarter of the real
  // number and the limits in the tests count samples. A rectangle of 560 by 380 gives 280 * 190 =
  // 53200 of them. QRect's bottom() and right() are the last pixels inside, hence "<=".
  for (int y = rect.top(); y <= rect.bottom(); y += 2)
    for (int x = rect.left(); x <= rect.right(); x += 2) {
      const QColor pixel = image.pixelColor(x, y);
      // The differences of the three channels are added up. A pixel that is off by 20 in each
      // gives 60 and does not count, one off by 21 gives 63 and does, so slight changes of shade
      // are ignored.
      if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
              std::abs(pixel.blue() - background.blue()) >
          60)
        ++count;
    }
  return count;
}

struct ScreenshotTest : ::testing::Test {
  testing::TestSettings settings;
  testing::TempFolder data;
  testing::TempFolder models;
  testing::FakeFileDialogs dialogs;
  testing::RecordingPresenter presenter;
  std::unique_ptr<VistaformApp> app;

  void SetUp() override {
    AppEnvironment environment;
    environment.settings = &settings.get();
    environment.bundle = {"0.1.0", "1"};
    environment.fileDialogs = &dialogs;
    environment.updatePresenter = &presenter;
    // Keeps the test's files out of the recent list of the person who runs it.
    environment.recentFilesList = data.path() / "recently-used.xbel";
    app = std::make_unique<VistaformApp>(std::move(environment));
  }
  void TearDown() override {
    // The application goes first, while the members it points to still exist. The events after it
    // let deferred deletions finish.
    app.reset();
    testing::spinEvents();
  }
  // Opens the file and waits until the view has the given state and no load is running. Both are
  // needed where the state could also hold before the load has ended. A timeout is recorded as a
  // failure but the window is still returned; null means that no window was opened, which callers
  // must check.
  ViewerWindow* openAndWait(const Url& url, ContentView::State state) {
    app->handleOpenURL(url);
    ViewerWindow* window = app->viewers().window(url);
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    window->move(20, 20);
    EXPECT_TRUE(spinUntil([&] {
      return window->contentView()->state() == state && !window->contentView()->model().isLoading();
    }));
    return window;
  }
};

TEST_F(ScreenshotTest, WelcomePages) {
  app->openWelcomeWindow();
  WelcomeWindow* window = app->welcomeWindow();
  // Without this the grab could catch a page in the middle of its transition.
  window->setAnimated(false);
  // Indexed by the page number, so there must be a name for each of the kPageCount pages.
  const char* names[] = {"welcome-0.png", "welcome-1.png", "welcome-2.png"};
  for (int page = 0; page < WelcomeWindow::kPageCount; ++page) {
    window->setCurrentPage(page);
    testing::spinEvents();
    const QImage image = window->grab().toImage();
    save(image, names[page]);
    // The grab is in device pixels, so this width holds for a display scale of 1.
    EXPECT_EQ(image.width(), 560);
    // The page shows something: its picture and texts differ from the window's background.
    const QColor background = window->palette().color(QPalette::Window);
    // More than 200 of 53200 samples, below half a percent, is enough to tell a drawn page from a
    // blank one.
    EXPECT_GT(pixelsUnlike(image, QRect(0, 0, 560, 380), background), 200) << page;
  }
}

TEST_F(ScreenshotTest, ViewerWindowWithAnSTLFile) {
  const Url sample = Url::fromLocalPath(VF_SOURCE_DIR "/samples/sample.stl");
  ViewerWindow* window = openAndWait(sample, ContentView::State::scene);
  ASSERT_NE(window, nullptr);
  ContentView* content = window->contentView();
  // Gives null for any other kind of widget, so the test goes on only with the OpenGL view.
  auto* sceneView = qobject_cast<ModelSceneView*>(content->sceneView());
  ASSERT_NE(sceneView, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Loading being done does not mean that anything was drawn yet; a grab before the first frame
  // would show no model.
  ASSERT_TRUE(spinUntil([&] { return sceneView->paintedFrameCount() >= 1; }));
  testing::spinEvents();
  EXPECT_TRUE(content->controlStrip()->isVisible());
  EXPECT_TRUE(content->isInfoPanelShown());
  EXPECT_TRUE(content->mouseHelpLabel()->isVisible());

  const QImage image = window->grab().toImage();
  save(image, "viewer-stl.png");
  // The model is drawn: the middle of the scene area is not all background.
  const QRect area(content->sceneArea()->mapTo(window, QPoint(0, 0)), content->sceneArea()->size());
  // The background is taken from the picture itself, 30 pixels in from the lower left corner of
  // the scene area, so that spot must stay free of the model and of controls.
  const QColor background = image.pixelColor(area.left() + 30, area.bottom() - 30);
  // Taking a quarter off each side leaves the middle half. An area of 800 by 600 would leave 400
  // by 300, which is 30000 samples, of which more than 500 must differ.
  EXPECT_GT(pixelsUnlike(image,
                         area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4,
                                       -area.height() / 4),
                         background),
            500);
}

TEST_F(ScreenshotTest, ErrorBannerOfABrokenFile) {
  models.write("broken.stl", testing::emptySTL());
  ViewerWindow* window = openAndWait(models.url("broken.stl"), ContentView::State::empty);
  ASSERT_NE(window, nullptr);
  testing::spinEvents();
  ErrorBanner* banner = window->contentView()->errorBanner();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), QStringLiteral("This file contains no renderable mesh geometry."));
  const QImage image = window->grab().toImage();
  save(image, "viewer-error.png");
  // The picture covers the whole window, so the banner's rectangle is moved into window
  // coordinates.
  const QRect bannerRect(banner->mapTo(window, QPoint(0, 0)), banner->size());
  EXPECT_GT(pixelsUnlike(image, bannerRect, window->palette().color(QPalette::Window)), 20);
}

TEST_F(ScreenshotTest, OpenRecentMenu) {
  // Opened in this order, the files must appear in the menu in reverse.
  for (const char* name : {"bracket.stl", "gear.final.stl", "R&D part.stl"}) {
    models.write(name, testing::tetrahedronSTL());
    app->handleOpenURL(models.url(name));
  }
  ViewerWindow* window = app->viewers().window(models.url("R&D part.stl"));
  ASSERT_NE(window, nullptr);
  window->move(20, 20);
  window->raise();
  testing::spinEvents();
  QMenu* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
  QMenu* recent = window->menuBar()->findChild<QMenu*>(QStringLiteral("openRecentMenu"));
  const QPoint origin = window->mapToGlobal(QPoint(0, window->menuBar()->height()));
  // popup() returns at once, where exec() would block the test until the menu closes.
  file->popup(origin);
  ASSERT_TRUE(spinUntil([&] { return file->isVisible(); }));
  // Entry 1 of the File menu is Open Recent. It is highlighted by hand and its submenu placed
  // beside that row, overlapping by 4 pixels, so the picture looks as it does in use.
  file->setActiveAction(file->actions()[1]);
  recent->popup(origin + QPoint(file->width() - 4, file->actionGeometry(file->actions()[1]).y()));
  ASSERT_TRUE(spinUntil([&] { return recent->isVisible(); }));
  testing::spinEvents();
  save(screen(), "open-recent.png");
  const QStringList expected = {QStringLiteral("R&&D part.stl"), QStringLiteral("gear.final.stl"),
                                QStringLiteral("bracket.stl"), QString(),
                                QStringLiteral("Clear Menu")};
  QStringList shown;
  for (QAction* action : recent->actions())
    shown << (action->isSeparator() ? QString() : action->text());
  EXPECT_EQ(shown, expected);
  // The submenu closes before its parent, and no popup is left open when the application is torn
  // down.
  recent->hide();
  file->hide();
}

}  // namespace
}  // namespace vf::app
