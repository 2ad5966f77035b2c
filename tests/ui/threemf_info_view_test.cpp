// The 3MF panel's widgets: the rows of the item list, the swatch section, the panel factory.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLayout>

#include "ui/file_info_view.h"
#include "ui/info/threemf_info_view.h"
#include "ui/info_row.h"

namespace vf {
namespace {

ThreeMFFileInfo slicedProject() {
  ThreeMFFileInfo info;
  info.objectCount = 12345;
  info.printerName = "Bambu Lab X1 Carbon";
  info.layerHeight = 0.2;
  info.filamentColors = {"#FF0000", "not a colour", "#0000FF"};
  info.filamentNames = {"Bambu PLA Basic", "Skipped", "A filament name far too long for the panel"};
  return info;
}

TEST(ThreeMFInfoViewTest, RowsAndSwatchesFromTheItemList) {
  const ThreeMFFileInfo info = slicedProject();
  const auto made = makeInfoView(ModelFileInfo::threeMF(info));
  auto* panel = dynamic_cast<ThreeMFInfoView*>(made.get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->layout()->spacing(), 6);

  const auto rows = panel->findChildren<InfoRow*>(QString(), Qt::FindDirectChildrenOnly);
  const auto items = threeMFInfoItems(info);
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(rows[static_cast<qsizetype>(i)]->label(), items[i].label);
    EXPECT_EQ(rows[static_cast<qsizetype>(i)]->value(), items[i].value);
  }
  EXPECT_EQ(rows[1]->value(), "12,345");  // the tests' locale is US English

  const auto headers = panel->findChildren<InfoSectionHeader*>();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0]->title(), "Filament Colors");
  EXPECT_EQ(panel->findChildren<QFrame*>("divider").size(), 1);

  // Two swatches in filament order: the colour that does not parse is left out with its name.
  panel->resize(180, 300);
  panel->show();
  const auto dots = panel->findChildren<QWidget*>("filamentSwatch");
  const auto names = panel->findChildren<QWidget*>("filamentName");
  ASSERT_EQ(dots.size(), 2);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0]->toolTip(), "Bambu PLA Basic");
  EXPECT_EQ(names[1]->toolTip(), "A filament name far too long for the panel");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(dots[i]->size(), QSize(14, 14));
    // The long name is cut to the panel's width rather than widening it.
    EXPECT_LE(names[i]->mapTo(panel, QPoint(names[i]->width(), 0)).x(), 180);
  }
}

TEST(ThreeMFInfoViewTest, PlainFileHasOneRowAndNoSwatchSection) {
  ThreeMFFileInfo info;
  info.objectCount = 3;
  info.filamentNames = {"PLA"};
  const ThreeMFInfoView panel(info);
  const auto rows = panel.findChildren<InfoRow*>();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]->label(), "Objects");
  EXPECT_EQ(rows[0]->value(), "3");
  EXPECT_TRUE(panel.findChildren<InfoSectionHeader*>().isEmpty());
  EXPECT_TRUE(panel.findChildren<QFrame*>("divider").isEmpty());
}

}  // namespace
}  // namespace vf
