#include "ui/content_model.h"

#include <gtest/gtest.h>

#include "ui/load_result_queue.h"
#include "core/viewer/scene_error.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/concurrency/main_queue.h"
#include "platform/scene/scene.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/content_test_support.h"

namespace vf {
namespace {

using testing::GatedLoader;
using testing::sceneResult;
using testing::servicesWith;
using testing::spinUntil;

// An error of a format with a text of its own, and one without.
class DescribedError : public Error {
 public:
  std::optional<std::string> errorDescription() const override { return "The PLY file is odd."; }
  std::string debugName() const override { return "DescribedError.odd"; }
};
class UndescribedError : public Error {
 public:
  std::string debugName() const override { return "XSReaderError.missingProjectFile"; }
};

struct ContentModelTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  // Each load posts twice: its start, then its outcome.
  testing::CountingMainQueue* posts = &testing::newCountingMainQueue();
  std::shared_ptr<ContentModel> model = ContentModel::make(counted(servicesWith(loader)));
  const Url part = Url::fromLocalPath("/models/part.stl");

  ContentLoadServices counted(ContentLoadServices services) const {
    services.mainQueue = posts;
    return services;
  }

  void TearDown() override {
    loader->releaseAll();
    testing::spinEvents();
  }
  // Runs queued work until the model is idle.
  bool settled() {
    return spinUntil([&] { return !model->isLoading(); });
  }
};

TEST_F(ContentModelTest, ANewModelIsEmpty) {
  EXPECT_FALSE(model->sourceFileURL());
  EXPECT_FALSE(model->scene());
  EXPECT_FALSE(model->isLoading());
  EXPECT_FALSE(model->errorMessage());
  EXPECT_FALSE(model->fileInfo());
  EXPECT_FALSE(model->capabilities());
  EXPECT_FALSE(model->needsDirectoryAccess());
  EXPECT_FALSE(model->colorController());
  EXPECT_EQ(model->currentColorMode(), ColorMode::objectColor);
}

TEST_F(ContentModelTest, ASuccessfulLoadPublishesItsResult) {
  model->startLoading(part, ColorMode::fullColor);
  EXPECT_FALSE(model->isLoading());  // the load starts on a later turn of the event loop
  ASSERT_TRUE(loader->waitForLoads(1));
  EXPECT_TRUE(model->isLoading());
  EXPECT_EQ(model->sourceFileURL(), part);
  SceneLoadResult result = sceneResult(12, STLModelFileType());
  const auto scene = result.scene;
  loader->finish(0, std::move(result));
  ASSERT_TRUE(settled());
  EXPECT_EQ(model->scene(), scene);
  EXPECT_TRUE(model->colorController());
  ASSERT_TRUE(model->fileInfo());
  EXPECT_EQ(model->fileInfo()->asSTL()->triangleCount, 12);
  EXPECT_EQ(model->capabilities(), STLModelFileType());
  EXPECT_FALSE(model->errorMessage());
  EXPECT_EQ(loader->modes(), std::vector<ColorMode>{ColorMode::fullColor});
}

TEST_F(ContentModelTest, FailuresBecomeTheirMessages) {
  struct Case {
    std::string name;
    Url url;
    std::exception_ptr loaderError;  // null: the load fails before the loader
    std::string message;
  };
  const std::vector<Case> cases = {
      {"web address", *Url::parse("https://example.com/part.stl"), nullptr,
       "Please provide a local file URL."},
      {"another computer's file", *Url::parse("file://otherhost/part.stl"), nullptr,
       "Please provide a local file URL."},
      {"unknown extension", Url::fromLocalPath("/x/notes.txt"), nullptr,
       "This file type is not supported."},
      {"no geometry", part,
       std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)),
       "This file contains no renderable mesh geometry."},
      {"folder access", part,
       std::make_exception_ptr(SceneError(SceneError::Case::requiresDirectoryAccess)),
       "This file references external resources that require folder access."},
      {"described", part, std::make_exception_ptr(DescribedError()), "The PLY file is odd."},
      {"undescribed", part, std::make_exception_ptr(UndescribedError()),
       "The operation couldn\u2019t be completed. (XSReaderError.missingProjectFile)"},
      {"standard exception", part, std::make_exception_ptr(std::runtime_error("disk on fire")),
       "The operation couldn\u2019t be completed. (disk on fire)"},
      {"not an exception", part, std::make_exception_ptr(42),
       "The operation couldn\u2019t be completed."},
  };
  std::size_t loads = 0;
  for (const Case& c : cases) {
    model->startLoading(c.url, ColorMode::objectColor);
    if (c.loaderError) {
      ASSERT_TRUE(loader->waitForLoads(++loads)) << c.name;
      loader->fail(loads - 1, c.loaderError);
    }
    ASSERT_TRUE(spinUntil([&] {
      return model->sourceFileURL() == c.url && model->errorMessage() && !model->isLoading();
    })) << c.name;
    EXPECT_EQ(model->errorMessage(), c.message) << c.name;
    EXPECT_EQ(model->sourceFileURL(), c.url) << c.name;
    EXPECT_FALSE(model->scene()) << c.name;
  }
  EXPECT_EQ(loader->loadsStarted(), loads);  // nothing reached the loader before its checks
}

TEST_F(ContentModelTest, AFailedReloadKeepsTheLastInformation) {
  model->startLoading(part, ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(1));
  loader->finish(0, sceneResult(7, STLModelFileType()));
  ASSERT_TRUE(settled());
  model->startLoading(part, ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(2));
  EXPECT_FALSE(model->scene());  // cleared as the reload starts
  EXPECT_TRUE(model->fileInfo());
  loader->fail(1, std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)));
  ASSERT_TRUE(spinUntil([&] { return model->errorMessage().has_value(); }));
  EXPECT_FALSE(model->scene());
  EXPECT_FALSE(model->colorController());
  EXPECT_EQ(model->fileInfo()->asSTL()->triangleCount, 7);
  EXPECT_EQ(model->capabilities(), STLModelFileType());
}

// The newest load decides what the window shows, whichever order the loads finish in, and the
// window keeps loading until the newest one ends.
TEST_F(ContentModelTest, OnlyTheNewestLoadPublishes) {
  for (const bool newestFinishesFirst : {true, false}) {
    SCOPED_TRACE(newestFinishesFirst ? "newest first" : "newest last");
    loader = std::make_shared<GatedLoader>();
    posts = &testing::newCountingMainQueue();
    model = ContentModel::make(counted(servicesWith(loader)));
    model->startLoading(part, ColorMode::objectColor);
    ASSERT_TRUE(loader->waitForLoads(1));
    model->startLoading(part, ColorMode::fullColor);
    ASSERT_TRUE(loader->waitForLoads(2));

    SceneLoadResult older = sceneResult(1);
    SceneLoadResult newer = sceneResult(2);
    const auto newerScene = newer.scene;
    if (newestFinishesFirst) {
      loader->finish(1, std::move(newer));
      ASSERT_TRUE(settled());
      loader->finish(0, std::move(older));
    } else {
      loader->finish(0, std::move(older));
      ASSERT_TRUE(posts->waitForRuns(3));
      // The older result arrived and was dropped: still loading, nothing shown.
      EXPECT_TRUE(model->isLoading());
      EXPECT_FALSE(model->scene());
      loader->finish(1, std::move(newer));
    }
    ASSERT_TRUE(posts->waitForRuns(4));  // both results arrived
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->scene(), newerScene);
    EXPECT_EQ(model->fileInfo()->asSTL()->triangleCount, 2);
    EXPECT_EQ(model->currentColorMode(), ColorMode::fullColor);
    EXPECT_EQ(loader->loadsStarted(), 2u);  // neither load was cancelled
  }
}

TEST_F(ContentModelTest, AnOlderFailureDoesNotOverwriteTheNewestScene) {
  model->startLoading(part, ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(1));
  model->startLoading(part, ColorMode::fullColor);
  ASSERT_TRUE(loader->waitForLoads(2));
  loader->finish(1, sceneResult());
  ASSERT_TRUE(settled());
  loader->fail(0, std::make_exception_ptr(SceneError(SceneError::Case::noRenderableGeometry)));
  ASSERT_TRUE(posts->waitForRuns(4));  // the failure arrived
  EXPECT_FALSE(model->errorMessage());
  EXPECT_TRUE(model->scene());
}

TEST_F(ContentModelTest, UnchangedColourModeDoesNotNotify) {
  int notified = 0;
  auto subscription = model->subscribe(ContentModel::Field::currentColorMode, [&] { ++notified; });
  model->startLoading(part, ColorMode::objectColor);
  EXPECT_EQ(notified, 0);
  model->startLoading(part, ColorMode::fullColor);
  EXPECT_EQ(notified, 1);
  ASSERT_TRUE(loader->waitForLoads(2));
}

TEST_F(ContentModelTest, FolderRuleOnlyForOBJFiles) {
  std::vector<Url> folders;
  auto objLoader = std::make_shared<GatedLoader>();
  ContentLoadServices services = servicesWith(loader);
  services.objLoader = [&](const Url& folder) -> std::shared_ptr<const ModelFileLoader> {
    folders.push_back(folder);
    return objLoader;
  };
  model = ContentModel::make(services);
  const Url folder = Url::fromLocalPath("/models/");

  // Without a folder the extension is not examined: the type's own loader.
  model->startLoading(Url::fromLocalPath("/models/Part.OBJ"), ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(1));
  EXPECT_TRUE(folders.empty());

  // With a granted folder, an OBJ file (any case) gets a loader bound to it …
  model->setNeedsDirectoryAccess(true);
  model->grantDirectoryAccess(folder);
  EXPECT_FALSE(model->needsDirectoryAccess());
  ASSERT_TRUE(objLoader->waitForLoads(1));
  EXPECT_EQ(folders, std::vector<Url>{folder});

  // … and an STL file keeps its own.
  model->startLoading(part, ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(2));
  model->grantDirectoryAccess(folder);
  ASSERT_TRUE(loader->waitForLoads(3));
  EXPECT_EQ(folders.size(), 1u);
  objLoader->releaseAll();
}

TEST_F(ContentModelTest, GrantingAFolderWithoutAFileOnlyClearsTheFlag) {
  model->setNeedsDirectoryAccess(true);
  model->grantDirectoryAccess(Url::fromLocalPath("/models/"));
  EXPECT_EQ(posts->posted(), 0);  // no load was asked for
  EXPECT_FALSE(model->needsDirectoryAccess());
  EXPECT_EQ(loader->loadsStarted(), 0u);
}

// The window closes while its load runs: the result arrives for a model that is gone and is
// dropped on the GUI thread.
TEST_F(ContentModelTest, AModelReleasedMidLoadIsNotTouchedAfterwards) {
  std::weak_ptr<ContentModel> weak = model;
  model->startLoading(part, ColorMode::objectColor);
  ASSERT_TRUE(loader->waitForLoads(1));
  model.reset();
  EXPECT_TRUE(weak.expired());
  loader->finish(0, sceneResult());
  ASSERT_TRUE(posts->waitForRuns(2));  // the outcome arrived, for nobody
  EXPECT_TRUE(weak.expired());
  model = ContentModel::make(servicesWith(loader));  // for TearDown
}

TEST(ContentModelRealLoaderTest, LoadsAnSTLFileFromDisk) {
  testing::TempFolder folder;
  folder.write("tetra.stl", testing::tetrahedronSTL());
  folder.write("empty.stl", testing::emptySTL());
  auto model = ContentModel::make();
  model->startLoading(folder.url("tetra.stl"), ColorMode::objectColor);
  ASSERT_TRUE(spinUntil([&] { return model->scene() != nullptr; }));
  EXPECT_EQ(model->fileInfo()->asSTL()->triangleCount, 4);
  model->startLoading(folder.url("empty.stl"), ColorMode::objectColor);
  ASSERT_TRUE(spinUntil([&] { return model->errorMessage().has_value(); }));
  EXPECT_EQ(model->errorMessage(), "This file contains no renderable mesh geometry.");
}

}  // namespace
}  // namespace vf

namespace vf {
namespace {

// The application closes the queue loads post to before its main queue goes: a load that
// finishes later reaches nothing, instead of a queue that no longer exists.
TEST(ClosableMainQueueTest, PostsAfterCloseAreDropped) {
  concurrency::ManualMainQueue target;
  ClosableMainQueue queue(&target);
  int ran = 0;
  queue.post([&] { ++ran; });
  queue.close();
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> gone = witness;
  queue.post([&ran, witness = std::move(witness)] { ++ran; });
  EXPECT_TRUE(gone.expired());  // dropped with its work at once
  EXPECT_EQ(target.drain(), 1u);
  EXPECT_EQ(ran, 1);

  // A load that finishes after its queue closed: the outcome reaches nothing.
  auto loader = std::make_shared<testing::GatedLoader>();
  ClosableMainQueue loads(&target);
  testing::CountingMainQueue& probe = testing::newCountingMainQueue(&loads);
  ContentLoadServices services = testing::servicesWith(loader);
  services.mainQueue = &probe;
  auto model = ContentModel::make(services);
  model->startLoading(Url::fromLocalPath("/models/part.stl"), ColorMode::objectColor);
  EXPECT_EQ(target.drain(), 1u);  // the load starts
  ASSERT_TRUE(loader->waitForLoads(1));
  loads.close();
  loader->finish(0, testing::sceneResult());
  ASSERT_TRUE(probe.waitForPosts(2));    // the outcome was posted …
  EXPECT_EQ(target.pendingCount(), 0u);  // … and went nowhere
  EXPECT_TRUE(model->isLoading());
  EXPECT_FALSE(model->scene());
}

}  // namespace
}  // namespace vf
