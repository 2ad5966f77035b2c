/*
 * Checks the About panel from its parts up: the version text built from two optional values, a
 * dialog constructed directly, and the panel a running application shows through TestApp.
 */
#include "app/about_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBrowser>

#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

TEST(AboutDialogTest, VersionLine) {
  EXPECT_EQ(aboutVersionText({"1.2", "34"}), QStringLiteral("Version 1.2 (34)"));
  EXPECT_EQ(aboutVersionText({"1.2", std::nullopt}), QStringLiteral("Version 1.2"));
  EXPECT_EQ(aboutVersionText({std::nullopt, "34"}), QStringLiteral("Version (34)"));
  EXPECT_EQ(aboutVersionText({std::nullopt, std::nullopt}), QString());
  AboutDialog bare({std::nullopt, std::nullopt});
  // isHidden reads the label's own state; isVisible would also be false just because the dialog
  // has not been shown.
  EXPECT_TRUE(bare.versionLabel()->isHidden());
}

TEST(AboutDialogTest, CreditsOnlyWhenTheyCanBeRead) {
  AboutDialog dialog({"1.2", "34"});
  EXPECT_EQ(dialog.nameLabel()->text(), QStringLiteral("Vistaform"));
  // An assertion that stops the test, because the next line dereferences the pointer.
  ASSERT_NE(dialog.credits(), nullptr);
  EXPECT_FALSE(dialog.credits()->toPlainText().isEmpty());
  AboutDialog missing({"1.2", "34"}, QStringLiteral(":/about/NoSuchCredits.html"));
  EXPECT_EQ(missing.credits(), nullptr);
}

TEST(AboutDialogTest, TheApplicationKeepsOnePanel) {
  testing::TestApp test;
  test.app->showAboutPanel();
  AboutDialog* first = test.app->aboutDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  test.app->showAboutPanel();
  // The first panel is still open here, so asking again must reuse it. Its version text comes from
  // TestApp's default bundle.
  EXPECT_EQ(test.app->aboutDialog(), first);
  EXPECT_EQ(first->versionLabel()->text(), QStringLiteral("Version 1.2 (34)"));
}

}  // namespace
}  // namespace vf::app
