// The preview controller and its root view with a loader the test finishes by hand: the four
// states, the texts, the control panel set-up per format, the newest load winning, and the
// information panel's width rule.

#include <gtest/gtest.h>

#include <QLabel>
#include <limits>

#include "core/viewer/scene_error.h"
#include "extensions/preview/preview_content_view.h"
#include "extensions/preview/preview_view_controller.h"
#include "tests/ui/content_test_support.h"
#include "ui/content_widgets.h"
#include "ui/controls_view_model.h"

namespace vf::preview {
namespace {

using testing::GatedLoader;
using testing::sceneResult;
using testing::spinUntil;

// Drives a real controller with a loader whose loads end when the test says so. The usual path is
// prepare, waitForLoads until the load has reached the loader, finish or fail with its index, then
// spinUntil to run the event loop until the result has arrived. Indexes count the loads of one
// loader from 0 in starting order.
class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() {
    PreviewServices services;
    services.load = testing::servicesWith(loader_, {"stl", "3mf"});
    // "dxf" loads through the same loader with the flat formats' camera behaviour.
    auto meshTypes = services.load.fileType;
    // The lambda holds its own copy of the former lookup; calling services.load.fileType from
    // inside would call the lambda itself without end.
    services.load.fileType = [this, meshTypes](const Url& url) -> std::optional<ModelCapabilities> {
      if (url.pathExtension() == "dxf") {
        // Starts from the STL capabilities and changes just the name, the projection toggle and
        // the mouse help.
        ModelCapabilities flat =
            ModelCapabilities::copying(*meshTypes(Url::fromLocalPath("/a.stl")), std::nullopt);
        flat.displayName = "DXF";
        flat.supportsProjectionToggle = false;
        flat.mouseHelp = std::string(kPanMouseHelp);
        return flat;
      }
      return meshTypes(url);
    };
    services.load.mainQueue = &queue_;
    services.sceneView = views_.factory();
    controller_ = std::make_unique<PreviewViewController>(std::move(services));
  }
  ~PreviewTest() override {
    // Every request completes, superseded ones too, and its completion counts into this test.
    loader_->releaseAll();
    // Completion callbacks hold a pointer to this fixture, so they have to run before its members
    // are destroyed. The limit of five seconds keeps a stuck load from hanging the run.
    spinUntil([&] { return allCompleted() && !controller_->model().isLoading(); },
              std::chrono::seconds(5));
  }

  // Starts a preview and counts its completions.
  void prepare(const Url& url) {
    // The callback captures an index and not a reference, because a later push_back may move the
    // elements. The counter exists before the call, so a completion that runs during the call
    // finds it.
    const std::size_t index = completions_.size();
    completions_.push_back(0);
    controller_->preparePreviewOfFile(url, [this, index](std::exception_ptr error) {
      // Holds for failed loads too: a load error is shown in the view and is not handed to the
      // completion.
      EXPECT_FALSE(error);
      ++completions_[index];
    });
  }
  // True as well when nothing was prepared. It accepts repeated completions, so tests that care
  // about exactly one compare the counts.
  bool allCompleted() const {
    return std::all_of(completions_.begin(), completions_.end(), [](int n) { return n > 0; });
  }
  // The tests call loadView before they use this.
  PreviewContentView& view() { return *controller_->view(); }
  std::string errorText() { return view().errorBox()->text().toStdString(); }

  // A load cannot be cancelled and may post after its test ended: the queue outlives the test.
  testing::CountingMainQueue& queue_ = testing::newCountingMainQueue();
  // Shared with the services, which lets a test swap in a new loader while earlier loads may still
  // hold the old one.
  std::shared_ptr<GatedLoader> loader_ = std::make_shared<GatedLoader>();
  testing::FakeSceneViews views_;
  std::unique_ptr<PreviewViewController> controller_;
  // One counter per prepare call, in call order. Members are destroyed in reverse order, so this
  // goes before the controller, and the destructor has to wait for completions first.
  std::vector<int> completions_;
};

TEST_F(PreviewTest, ALoadShowsLoadingThenTheSceneAndCompletesOnce) {
  controller_->loadView();
  EXPECT_EQ(view().state(), PreviewContentView::State::placeholder);
  EXPECT_EQ(view().placeholderLabel()->text(), "No preview available");
  // The capital extension still finds the "stl" type, as the loading text shows.
  prepare(Url::fromLocalPath("/models/part.STL"));
  EXPECT_EQ(view().state(), PreviewContentView::State::loading);
  EXPECT_EQ(view().loadingLabel()->text(), "Loading STL model...");
  ASSERT_TRUE(loader_->waitForLoads(1));
  auto result = sceneResult(12);
  // Kept before the result is moved away, so that the identity of the scene can be compared later.
  const auto scene = result.scene;
  loader_->finish(0, std::move(result));
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  // Runs the events still pending, so that a second completion would show up in the count below.
  testing::spinEvents();
  EXPECT_EQ(completions_, std::vector<int>{1});
  EXPECT_EQ(view().state(), PreviewContentView::State::scene);
  EXPECT_EQ(controller_->model().scene(), scene);
  // The one view was made with the page, before any scene; the scene reached it as an update.
  ASSERT_EQ(views_.made.size(), 1u);
  EXPECT_EQ(views_.made[0].scene, nullptr);
  ASSERT_FALSE(views_.sceneChanges().empty());
  EXPECT_EQ(views_.sceneChanges().back().scene, scene);
  EXPECT_TRUE(view().isInfoPanelShown());  // the width counts as infinite before a layout
  EXPECT_TRUE(view().mouseHelpLabel()->text().contains("<b>Left Mouse</b>"));
}

// The failed load still counts as a completed request, and prepare checks that no error reached
// the completion.
TEST_F(PreviewTest, ALoadErrorIsShownVerbatim) {
  controller_->loadView();
  prepare(Url::fromLocalPath("/models/part.stl"));
  ASSERT_TRUE(loader_->waitForLoads(1));
  loader_->fail(0, std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)));
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  EXPECT_EQ(view().state(), PreviewContentView::State::error);
  EXPECT_EQ(errorText(), "This file contains no renderable mesh geometry.");
  // A failure leaves the panel with the descriptor's capabilities.
  EXPECT_EQ(controller_->controlsModel().capabilities().displayName, "STL");
}

// The preview is requested before the view exists. The request completes, but no load starts, no
// URL is taken over and the file type keeps its initial "Mock".
TEST_F(PreviewTest, AnUnknownExtensionChangesNothingAndCompletesWithoutError) {
  prepare(Url::fromLocalPath("/pictures/photo.png"));
  controller_->loadView();
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  EXPECT_EQ(view().state(), PreviewContentView::State::placeholder);
  EXPECT_FALSE(controller_->fileURL());
  EXPECT_EQ(controller_->fileType().displayName, "Mock");
  EXPECT_EQ(loader_->loadsStarted(), 0u);
}

// The file type is still looked up from the extension, so the panel shows STL although nothing can
// be loaded.
TEST_F(PreviewTest, ANonFileURLAsksForALocalFile) {
  controller_->loadView();
  prepare(*Url::parse("sftp://host/models/part.stl"));
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  EXPECT_EQ(view().state(), PreviewContentView::State::error);
  EXPECT_EQ(errorText(), "Please provide a local file URL.");
  EXPECT_EQ(controller_->controlsModel().capabilities().displayName, "STL");
}

// Needs neither a view nor a finished load: the controls are set during the prepare call, so the
// checks follow it directly. The STL file leaves the chosen perspective mode alone.
TEST_F(PreviewTest, FlatFormatsAreSeenFromAboveOnEveryLoad) {
  auto& controls = controller_->controlsModel();
  controls.setProjectionMode(CameraProjectionMode::perspective);
  prepare(Url::fromLocalPath("/plans/a.stl"));
  EXPECT_EQ(controls.projectionMode(), CameraProjectionMode::perspective);
  const auto before = controls.cameraPresetRequestID();
  prepare(Url::fromLocalPath("/plans/a.dxf"));
  EXPECT_EQ(controls.projectionMode(), CameraProjectionMode::orthographic);
  EXPECT_EQ(controls.cameraPreset(), CameraViewPreset::topDown);
  EXPECT_EQ(controls.cameraPresetRequestID(), before + 1);
  // The same file and preset again must still raise the request id, from before + 1 to before + 2,
  // so that the camera returns to the top view on each load.
  prepare(Url::fromLocalPath("/plans/a.dxf"));
  EXPECT_EQ(controls.cameraPresetRequestID(), before + 2);
  // The colours depend on the type and not on the path, so another file with the same extension
  // gives the expected background.
  EXPECT_EQ(controller_->colors().lightBackground,
            modelColors(Url::fromLocalPath("/a.dxf")).lightBackground);
}

// Two previews whose loads end in either order: the newer one stays on screen, and both
// requests complete once.
TEST_F(PreviewTest, TheNewestLoadWinsInBothOrders) {
  for (const bool olderEndsLast : {true, false}) {
    SCOPED_TRACE(olderEndsLast ? "older ends last" : "older ends first");
    // Each round gets a new loader and controller, so load indexes and completion counts start
    // from 0 again.
    loader_ = std::make_shared<GatedLoader>();
    PreviewServices services;
    services.load = testing::servicesWith(loader_, {"stl", "3mf"});
    services.load.mainQueue = &queue_;
    services.sceneView = views_.factory();
    controller_ = std::make_unique<PreviewViewController>(std::move(services));
    completions_.clear();
    controller_->loadView();
    prepare(Url::fromLocalPath("/models/older.stl"));
    ASSERT_TRUE(loader_->waitForLoads(1));
    prepare(Url::fromLocalPath("/models/newer.3mf"));
    ASSERT_TRUE(loader_->waitForLoads(2));
    auto older = sceneResult(1);
    auto newer = sceneResult(2);
    const auto newerScene = newer.scene;
    if (olderEndsLast) {
      loader_->finish(1, std::move(newer));
      // Waiting here makes sure the newer result is in place before the older one arrives and
      // tries to replace it.
      ASSERT_TRUE(spinUntil([&] { return completions_[1] == 1; }));
      loader_->finish(0, std::move(older));
    } else {
      loader_->finish(0, std::move(older));
      ASSERT_TRUE(spinUntil([&] { return completions_[0] == 1; }));
      // The older result completes its own request but must not appear, since the newer load is
      // still running.
      EXPECT_EQ(view().state(), PreviewContentView::State::loading);
      loader_->finish(1, std::move(newer));
    }
    ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
    testing::spinEvents();
    // The superseded request is completed too, and neither of them twice.
    EXPECT_EQ(completions_, (std::vector<int>{1, 1}));
    EXPECT_EQ(controller_->model().scene(), newerScene);
    EXPECT_EQ(view().state(), PreviewContentView::State::scene);
    EXPECT_EQ(controller_->fileURL(), Url::fromLocalPath("/models/newer.3mf"));
  }
}

TEST_F(PreviewTest, OneSceneViewServesEveryLoadFromLoadingToScene) {
  controller_->loadView();
  prepare(Url::fromLocalPath("/models/first.stl"));
  ASSERT_TRUE(loader_->waitForLoads(1));
  auto first = sceneResult(1);
  const auto firstScene = first.scene;
  loader_->finish(0, std::move(first));
  ASSERT_TRUE(spinUntil([&] { return view().state() == PreviewContentView::State::scene; }));
  // Kept to show that the second load reuses the very same widget and does not build a new one.
  QWidget* const sceneView = view().sceneView();

  prepare(Url::fromLocalPath("/models/second.stl"));
  EXPECT_EQ(view().state(), PreviewContentView::State::loading);
  ASSERT_TRUE(loader_->waitForLoads(2));
  auto second = sceneResult(2);
  const auto secondScene = second.scene;
  loader_->finish(1, std::move(second));
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  testing::spinEvents();
  EXPECT_EQ(view().state(), PreviewContentView::State::scene);
  EXPECT_EQ(view().sceneView(), sceneView);
  ASSERT_EQ(views_.made.size(), 1u);
  std::vector<std::shared_ptr<scene::Scene>> scenes;
  for (const SceneViewInputs& inputs : views_.sceneChanges())
    scenes.push_back(inputs.scene);
  // The null entry is the second load's waiting time: the view is emptied while loading and then
  // given the new scene.
  EXPECT_EQ(scenes, (std::vector<std::shared_ptr<scene::Scene>>{firstScene, nullptr, secondScene}));
}

// A failed load leaves no scene to recolour, so changing the mode starts a second load in the new
// mode. Once that has brought a scene, another change must leave the number of loads at 2.
TEST_F(PreviewTest, ColourSwitchWithoutASceneReloadsAndWithOneRecolours) {
  controller_->loadView();
  prepare(Url::fromLocalPath("/models/part.stl"));
  ASSERT_TRUE(loader_->waitForLoads(1));
  loader_->fail(0, std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)));
  ASSERT_TRUE(spinUntil([&] { return allCompleted(); }));
  controller_->controlsModel().setColorMode(ColorMode::objectColor);
  ASSERT_TRUE(loader_->waitForLoads(2));
  EXPECT_EQ(loader_->modes().back(), ColorMode::objectColor);
  loader_->finish(1, sceneResult(3));
  ASSERT_TRUE(spinUntil([&] { return view().state() == PreviewContentView::State::scene; }));
  controller_->controlsModel().setColorMode(ColorMode::fullColor);
  testing::spinEvents();
  EXPECT_EQ(loader_->loadsStarted(), 2u);
}

TEST_F(PreviewTest, TheInformationPanelShowsFrom400PointsOfWidth) {
  controller_->loadView();
  prepare(Url::fromLocalPath("/models/part.stl"));
  ASSERT_TRUE(loader_->waitForLoads(1));
  loader_->finish(0, sceneResult(5));
  ASSERT_TRUE(spinUntil([&] { return view().state() == PreviewContentView::State::scene; }));
  // Qt holds back resize events for hidden widgets, so the view has to be shown for the widths
  // below to take effect.
  view().show();
  // The widths cross the limit in both directions, with 399 and 400 on either side of it, so
  // hiding and showing again are both covered.
  for (const auto& [width, shown] :
       {std::pair{800, true}, {399, false}, {400, true}, {300, false}, {640, true}}) {
    view().resize(width, 600);
    testing::spinEvents();
    EXPECT_EQ(view().isInfoPanelShown(), shown) << width;
  }
  view().hide();
}

TEST_F(PreviewTest, ALoadWithoutFileInformationShowsNoPanel) {
  controller_->loadView();
  prepare(Url::fromLocalPath("/models/part.stl"));
  ASSERT_TRUE(loader_->waitForLoads(1));
  auto result = sceneResult(5);
  // Without file information no panel is made at all. Before a layout the width counts as
  // infinite, so the width rule cannot be what hides it here.
  result.fileInfo.reset();
  loader_->finish(0, std::move(result));
  ASSERT_TRUE(spinUntil([&] { return view().state() == PreviewContentView::State::scene; }));
  EXPECT_FALSE(view().infoPanel());
  EXPECT_FALSE(view().isInfoPanelShown());
}

}  // namespace
}  // namespace vf::preview
