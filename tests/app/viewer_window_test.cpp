#include "app/viewer_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "app/recent_documents_model.h"
#include "app/viewer_window_registry.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::GatedLoader;
using testing::servicesWith;
using testing::TestApp;

TEST(ViewerWindowTitleTest, FileNameWithoutItsFinalExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/m/gear.final.stl", "gear.final"},
      {"/m/bracket", "bracket"},
      {"/m/.stl", ".stl"},            // nothing before the dot: the whole name
      {"/m/my part.stl", "my part"},  // decoded, not "my%20part"
  };
  for (const auto& c : cases)
    EXPECT_EQ(viewerWindowTitle(Url::fromLocalPath(c.path)), QString::fromUtf8(c.title)) << c.path;

  // "[*]" would mark the modified state; the window shows it as written.
  ViewerWindow window(Url::fromLocalPath("/m/a[*]b.stl"), {}, nullptr);
  window.show();
  EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("a[*]b"));
}

struct ViewerWindowsTest : ::testing::Test {
  std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
  TestApp test{servicesWith(loader)};
  testing::TempFolder models;
  void TearDown() override { loader->releaseAll(); }
};

TEST_F(ViewerWindowsTest, OneWindowPerFileAt800By800) {
  ViewerWindowRegistry& viewers = test.app->viewers();
  ViewerWindow* first = viewers.openViewer(models.url("a.stl"));
  EXPECT_EQ(first->size(), QSize(800, 800));
  EXPECT_EQ(first->windowFilePath(), QString::fromStdString((models.path() / "a.stl").string()));
  // The same file again, however it is spelled: the same window.
  EXPECT_EQ(viewers.openViewer(models.url("./a.stl")), first);
  EXPECT_EQ(viewers.windows().size(), 1u);

  // Two files from outside: two windows, each showing its own file.
  test.app->openExternalURL(QString::fromStdString(models.url("b.stl").toString()));
  test.app->openExternalURL(QString::fromStdString(models.url("c.stl").toString()));
  const auto windows = viewers.windows();
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[1]->contentView()->model().sourceFileURL(), models.url("b.stl"));
  EXPECT_EQ(windows[2]->contentView()->model().sourceFileURL(), models.url("c.stl"));
  EXPECT_TRUE(test.app->recentDocuments().urls().empty());
  EXPECT_EQ(viewers.visibleCount(), 3);

  // A closed window leaves the registry at once; asking again makes a new one.
  first->close();
  EXPECT_EQ(viewers.window(models.url("a.stl")), nullptr);
  EXPECT_NE(viewers.openViewer(models.url("a.stl")), nullptr);
}

TEST_F(ViewerWindowsTest, AFileOfAnotherComputerOpensNothing) {
  test.app->openExternalURL(QStringLiteral("file://otherhost/models/a.stl"));
  test.app->handleOpenURL(*Url::parse("file://otherhost/models/a.stl"));
  EXPECT_TRUE(test.app->viewers().windows().empty());
  EXPECT_TRUE(test.app->recentDocuments().urls().empty());
}

TEST_F(ViewerWindowsTest, DroppedFilesOpenInWindowsOfTheirOwn) {
  ViewerWindow* window = test.app->viewers().openViewer(models.url("a.stl"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((models.path() / "b.stl").string())),
                QUrl(QStringLiteral("file://otherhost/x.stl")),
                QUrl(QStringLiteral("https://example.com/y.stl"))});
  // A drop reaches the window that accepted the drag before it.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  ASSERT_EQ(test.app->viewers().windows().size(), 2u);
  EXPECT_NE(test.app->viewers().window(models.url("b.stl")), nullptr);
  EXPECT_TRUE(test.app->recentDocuments().urls().empty());
}

}  // namespace
}  // namespace vf::app
