/*
 * Checks the DXF information panel: which rows it builds from a file's facts, how it writes
 * lengths, and that the general factory picks it for DXF files. The first test feeds a table of
 * infos through the real widget and reads the rows back with the shared rowsOf helper, so labels,
 * values and order are compared in one step. The expected texts hold only under the US English
 * default locale that the test application sets.
 */
#include "ui/info/dxf_info_view.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <cmath>
#include <limits>

#include "tests/ui/info_rows_of.h"
#include "ui/file_info_view.h"
#include "ui/info_row.h"

namespace vf {
namespace {

using testing::Rows;
using testing::rowsOf;

TEST(DXFInfoViewTest, RowsShownWhenTheirValuesAreThere) {
  struct Case {
    const char* name;
    DXFFileInfo info;
    Rows rows;
  };
  // Each info lists entity count, units, width and height. A missing value removes its row, while
  // a count of 0 still shows. Unitless drawings and drawings without units both lose the Units row
  // and the suffix after each length.
  const Case cases[] = {
      {"millimetres",
       {12345, DXFUnits::millimeters, 100.0, 12.5},
       {{"Entities", "12,345"}, {"Units", "mm"}, {"Width", "100 mm"}, {"Height", "12.500 mm"}}},
      {"unitless drawings show bare numbers",
       {3, DXFUnits::unitless, 2.0, 0.25},
       {{"Entities", "3"}, {"Width", "2"}, {"Height", "0.250"}}},
      {"no units",
       {3, std::nullopt, 2.0, 1.0},
       {{"Entities", "3"}, {"Width", "2"}, {"Height", "1"}}},
      {"survey inches",
       {1, DXFUnits::usSurveyInches, 1.5, 2.0},
       {{"Entities", "1"}, {"Units", "US in"}, {"Width", "1.500 US in"}, {"Height", "2 US in"}}},
      {"no entities", {0, std::nullopt, std::nullopt, std::nullopt}, {{"Entities", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DXFInfoView panel(c.info);
    EXPECT_EQ(rowsOf(panel), c.rows);
    EXPECT_EQ(panel.layout()->spacing(), 6);
  }
}

// Whole numbers print without decimals and other values with exactly three, so 0.0004 rounds to
// "0.000". 1e20 is beyond a 64-bit integer and infinity has no integer form, so neither may pass
// through an integer cast.
TEST(DXFInfoViewTest, FormattedLength) {
  EXPECT_EQ(DXFInfoView::formattedLength(100), "100");
  EXPECT_EQ(DXFInfoView::formattedLength(-3), "-3");
  EXPECT_EQ(DXFInfoView::formattedLength(12.5), "12.500");
  EXPECT_EQ(DXFInfoView::formattedLength(0.0004), "0.000");
  EXPECT_EQ(DXFInfoView::formattedLength(1e20), "100000000000000000000");
  EXPECT_EQ(DXFInfoView::formattedLength(std::numeric_limits<double>::infinity()), "inf");
}

TEST(DXFInfoViewTest, FactoryMakesTheDXFPanel) {
  const DXFFileInfo info{7, DXFUnits::inches, 1.0, 2.0};
  const auto panel = makeInfoView(ModelFileInfo::dxf(info));
  const auto* dxf = dynamic_cast<DXFInfoView*>(panel.get());
  // The assertion stops the test here, since the next line dereferences the cast result.
  ASSERT_NE(dxf, nullptr);
  EXPECT_EQ(dxf->info(), info);
}

}  // namespace
}  // namespace vf
