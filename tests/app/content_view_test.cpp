#include "app/content_view.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/content_widgets.h"
#include "core/viewer/scene_error.h"
#include "platform/scene/scene.h"
#include "tests/app/app_test_support.h"
#include "ui/controls_view.h"
#include "ui/controls_view_model.h"

namespace vf::app {
namespace {

using testing::FakeFileDialogs;
using testing::FakeSceneViews;
using testing::GatedLoader;
using testing::sceneResult;
using testing::servicesWith;
using testing::spinUntil;

struct ContentViewTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  FakeSceneViews sceneViews;
  FakeFileDialogs dialogs;
  // Every load the window asks for posts its start here at once (and its outcome later).
  testing::CountingMainQueue* posts = &testing::newCountingMainQueue();
  std::unique_ptr<ContentView> view;

  void open(const std::string& path) {
    ContentLoadServices load = servicesWith(loader);
    load.mainQueue = posts;
    view = std::make_unique<ContentView>(Url::fromLocalPath(path),
                                         ViewerServices{load, sceneViews.factory(), &dialogs});
    view->resize(800, 800);
    view->show();
  }
  void TearDown() override {
    view.reset();
    loader->releaseAll();
    testing::spinEvents();
  }
};

TEST_F(ContentViewTest, LoadingThenTheSceneWithItsParts) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  EXPECT_EQ(view->state(), ContentView::State::loading);
  EXPECT_EQ(view->loadingLabel()->text(), QStringLiteral("Loading STL model..."));
  EXPECT_TRUE(view->statePage(ContentView::State::loading)->isVisible());

  loader->finish(0, sceneResult(12, STLModelFileType()));
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  EXPECT_TRUE(view->controlStrip()->isVisible());
  ASSERT_NE(view->sceneView(), nullptr);
  // The window's one view was made with the window, before any scene; the scene came to it.
  ASSERT_EQ(sceneViews.made.size(), 1u);
  EXPECT_EQ(sceneViews.made[0].scene, nullptr);
  ASSERT_EQ(sceneViews.sceneChanges().size(), 1u);
  EXPECT_EQ(sceneViews.sceneChanges()[0].scene, view->model().scene());
  EXPECT_TRUE(view->mouseHelpLabel()->text().contains(QStringLiteral("<b>Left Mouse</b>")));
  EXPECT_TRUE(view->isInfoPanelShown());
  EXPECT_FALSE(view->errorBanner()->isVisible());
}

// The state shown follows the content model by precedence: loading, scene, folder, empty.
TEST_F(ContentViewTest, StatePrecedence) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  view->model().setNeedsDirectoryAccess(true);
  EXPECT_EQ(view->state(), ContentView::State::loading);  // loading beats the folder prompt
  loader->finish(0, sceneResult());
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  QWidget* const sceneView = view->sceneView();
  // A scene beats the prompt; a failed reload shows the prompt (not the empty state) with the
  // banner beneath.
  view->controlsModel()->reloadModel()();
  ASSERT_TRUE(loader->waitForLoads(2));
  EXPECT_EQ(view->state(), ContentView::State::loading);
  // The view stays (one GL surface for the window's life) but lets go of the old scene.
  EXPECT_EQ(view->sceneView(), sceneView);
  ASSERT_EQ(sceneViews.sceneChanges().size(), 2u);
  EXPECT_EQ(sceneViews.sceneChanges()[1].scene, nullptr);
  loader->fail(1, std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)));
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::folderAccess; }));
  EXPECT_TRUE(view->errorBanner()->isVisible());
  EXPECT_TRUE(view->folderAccessButton()->isVisible());
  EXPECT_EQ(view->folderAccessButton()->text(), QStringLiteral("Grant Folder Access\u2026"));
  view->model().setNeedsDirectoryAccess(false);
  EXPECT_EQ(view->state(), ContentView::State::empty);
}

TEST_F(ContentViewTest, FailureShowsTheEmptyStateWithTheMessageVerbatim) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  // Markup in a message (a file's name, a format's text) is shown as written.
  class MarkupError : public Error {
   public:
    std::optional<std::string> errorDescription() const override { return "<b>x</b> & **y**"; }
    std::string debugName() const override { return "MarkupError"; }
  };
  loader->fail(0, std::make_exception_ptr(MarkupError()));
  ASSERT_TRUE(spinUntil([&] { return view->errorBanner()->isVisible(); }));
  EXPECT_EQ(view->state(), ContentView::State::empty);
  EXPECT_EQ(view->errorBanner()->textFormat(), Qt::PlainText);
  EXPECT_EQ(view->errorBanner()->text(), QStringLiteral("<b>x</b> & **y**"));
}

TEST_F(ContentViewTest, AnUnsupportedFileStartsNoLoadButSaysWhy) {
  open("/models/notes.txt");
  EXPECT_EQ(posts->posted(), 0);  // no load was asked for
  EXPECT_EQ(loader->loadsStarted(), 0u);
  EXPECT_EQ(view->state(), ContentView::State::empty);
  EXPECT_FALSE(view->model().errorMessage());
  ASSERT_TRUE(view->errorBanner()->isVisible());
  EXPECT_EQ(view->errorBanner()->text(), QStringLiteral("This file type is not supported."));
}

TEST_F(ContentViewTest, InformationPanelNeedsFileInformationAndAWideColumn) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  SceneLoadResult withoutInfo = sceneResult();
  withoutInfo.fileInfo.reset();
  loader->finish(0, std::move(withoutInfo));
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  EXPECT_EQ(view->infoPanel(), nullptr);  // no information, no panel, whatever the width

  view->controlsModel()->reloadModel()();
  ASSERT_TRUE(loader->waitForLoads(2));
  loader->finish(1, sceneResult());
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  ASSERT_NE(view->infoPanel(), nullptr);
  QWidget* column = view->statePage(ContentView::State::scene);
  const int insets = view->width() - column->width();
  for (const auto& [columnWidth, shown] : {std::pair{400, true}, {399, false}, {600, true}}) {
    view->resize(columnWidth + insets, 800);
    testing::spinEvents();
    ASSERT_EQ(column->width(), columnWidth);
    EXPECT_EQ(view->isInfoPanelShown(), shown) << columnWidth;
  }
}

// A panel with content of a given height in a scene area of a given height.
int panelHeight(int contentHeight, int areaHeight) {
  SceneArea area;
  area.resize(400, areaHeight);
  auto content = std::make_unique<QWidget>();
  content->setFixedHeight(contentHeight - 20);  // the panel insets its content by 10
  auto* panel = new InfoPanel(std::move(content), &area);
  area.setInfoPanel(panel);
  area.placeInfoPanel();
  EXPECT_EQ(panel->x() + panel->width(), 400);  // at the top-right corner, no margin
  EXPECT_EQ(panel->y(), 0);
  EXPECT_EQ(panel->width(), 180);
  EXPECT_EQ(panel->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  return panel->height();
}

TEST(InfoPanelTest, AsTallAsItsContentButNeverTallerThanTheSceneArea) {
  EXPECT_EQ(panelHeight(300, 500), 300);
  EXPECT_EQ(panelHeight(800, 500), 500);
  EXPECT_EQ(panelHeight(300, 0), 300);  // an unmeasured area imposes nothing
}

// The panel stands out from the scene behind it: its own translucent background, not the
// window colour its scroll view would fill in.
TEST(InfoPanelTest, PaintsItsOwnBackground) {
  SceneArea area;
  area.resize(400, 400);
  auto content = std::make_unique<QWidget>();
  content->setFixedHeight(100);
  area.setInfoPanel(new InfoPanel(std::move(content), &area));
  area.show();
  testing::spinEvents();
  const QImage image = area.grab().toImage();
  EXPECT_NE(image.pixelColor(300, 60), image.pixelColor(100, 300));  // inside, outside
}

TEST_F(ContentViewTest, ColourSwitchRecoloursInPlaceOrReloads) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  const auto& controls = view->controlsModel();
  ASSERT_EQ(controls->colorMode(), ColorMode::fullColor);

  // No colour controller yet (still loading): the switch reloads in the new mode.
  controls->setColorMode(ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(2));
  EXPECT_EQ(loader->modes().back(), ColorMode::objectColor);
  EXPECT_EQ(view->model().currentColorMode(), ColorMode::objectColor);

  // With a controller the scene is recoloured in place: no load, the model's mode unchanged.
  loader->finish(1, sceneResult());
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  const int postsBefore = posts->posted();
  controls->setColorMode(ColorMode::fullColor);
  EXPECT_EQ(posts->posted(), postsBefore);  // no load was asked for
  EXPECT_EQ(loader->loadsStarted(), 2u);
  EXPECT_EQ(view->model().currentColorMode(), ColorMode::objectColor);
  EXPECT_EQ(view->state(), ContentView::State::scene);
}

TEST_F(ContentViewTest, CallbacksGoInertWhenTheViewLeavesTheScreen) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  const std::shared_ptr<ControlsViewModel> controls = view->controlsModel();
  view->hide();
  EXPECT_FALSE(controls->applyColorMode()(ColorMode::objectColor));
  controls->reloadModel()();
  EXPECT_EQ(posts->posted(), 1);  // only the first load's start
  view.reset();                   // and once the window is gone
  EXPECT_FALSE(controls->applyColorMode()(ColorMode::objectColor));
  controls->reloadModel()();
  EXPECT_EQ(posts->posted(), 1);
  EXPECT_EQ(loader->loadsStarted(), 1u);
}

TEST_F(ContentViewTest, ComingBackFromMinimisedIsNoNewAppearance) {
  open("/models/gear.stl");
  ASSERT_TRUE(loader->waitForLoads(1));
  // As the window system sends it when the window is restored.
  QShowEvent spontaneous;
  QSpontaneKeyEvent::setSpontaneous(&spontaneous);
  QCoreApplication::instance()->notify(view.get(), &spontaneous);
  EXPECT_EQ(posts->posted(), 1);  // only the first load's start
  EXPECT_EQ(loader->loadsStarted(), 1u);
}

TEST_F(ContentViewTest, NewCapabilitiesReachThePanelAndItsPresetRequest) {
  open("/models/part.3mf");
  ASSERT_TRUE(loader->waitForLoads(1));
  const auto& controls = view->controlsModel();
  const auto requestsBefore = controls->cameraPresetRequestID();
  ModelCapabilities adjusted = STLModelFileType();
  adjusted.displayName = "Adjusted";
  adjusted.defaultCameraPreset = CameraViewPreset::topDown;
  loader->finish(0, sceneResult(4, adjusted));
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  EXPECT_EQ(controls->capabilities().displayName, "Adjusted");
  EXPECT_EQ(controls->cameraPreset(), CameraViewPreset::topDown);
  EXPECT_EQ(controls->cameraPresetRequestID(), requestsBefore + 1);
  // The scene reaches the view with the request pending, so it carries it out at once.
  ASSERT_EQ(sceneViews.sceneChanges().size(), 1u);
  EXPECT_EQ(sceneViews.sceneChanges()[0].cameraPreset, CameraViewPreset::topDown);
  EXPECT_EQ(sceneViews.sceneChanges()[0].cameraPresetRequestID, requestsBefore + 1);

  // A second load with the same default preset leaves the user's choice alone.
  controls->requestCameraPreset(CameraViewPreset::front);
  view->controlsModel()->reloadModel()();
  ASSERT_TRUE(loader->waitForLoads(2));
  loader->finish(1, sceneResult(4, adjusted));
  ASSERT_TRUE(spinUntil([&] { return view->state() == ContentView::State::scene; }));
  EXPECT_EQ(controls->cameraPreset(), CameraViewPreset::front);
}

TEST_F(ContentViewTest, FolderPromptAsksForTheFilesFolder) {
  open("/models/obj/part.obj");
  ASSERT_TRUE(loader->waitForLoads(1));
  loader->fail(0, std::make_exception_ptr(SceneError(SceneError::Case::requiresDirectoryAccess)));
  ASSERT_TRUE(spinUntil([&] { return !view->model().isLoading(); }));
  view->model().setNeedsDirectoryAccess(true);
  view->folderAccessButton()->click();
  ASSERT_EQ(dialogs.folderRequests.size(), 1u);
  const auto& request = dialogs.folderRequests[0];
  EXPECT_EQ(request.message,
            QStringLiteral("Select the folder containing this OBJ file's materials and textures."));
  EXPECT_EQ(request.prompt, QStringLiteral("Grant Access"));
  EXPECT_EQ(request.startIn, Url::fromLocalPath("/models/obj/"));

  request.done(std::nullopt);  // cancelled: the prompt stays
  EXPECT_TRUE(view->model().needsDirectoryAccess());
  request.done(Url::fromLocalPath("/models/obj/"));
  EXPECT_FALSE(view->model().needsDirectoryAccess());
  ASSERT_TRUE(loader->waitForLoads(2));
}

}  // namespace
}  // namespace vf::app
