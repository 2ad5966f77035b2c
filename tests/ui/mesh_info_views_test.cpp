/*
 * Tests the panels for PLY and ASC files by flattening each one into a list of strings, the header
 * title first and then one "label: value" entry for each row. Comparing whole lists catches a
 * missing, extra or misplaced row as well as a wrong text. Further tests pin down which numbers
 * follow the default locale and that the factory returns the matching panel.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QVBoxLayout>

#include "ui/file_info_view.h"
#include "ui/info/asc_info_view.h"
#include "ui/info/ply_info_view.h"
#include "ui/info_row.h"

namespace vf {
namespace {

// The panel's header (or "-" without one) and its rows as "label: value".
QStringList linesOf(QWidget& panel) {
  QStringList lines;
  // Only direct children count, so a header or row inside a nested section does not reach the
  // list.
  const auto headers =
      panel.findChildren<InfoSectionHeader*>(QString(), Qt::FindDirectChildrenOnly);
  lines << (headers.isEmpty() ? QStringLiteral("-") : headers.front()->title());
  for (const auto* row : panel.findChildren<InfoRow*>(QString(), Qt::FindDirectChildrenOnly))
    lines << row->label() + ": " + row->value();
  return lines;
}

TEST(MeshInfoViewsTest, PLYPanels) {
  struct Row {
    PLYFileInfo info;
    QStringList lines;
  };
  // The first count is vertices and the second triangles. With 0 triangles the file is presented
  // as a point cloud, and the vertex count appears as "Points". Bounds are rounded to one decimal,
  // 1.24 to "1.2", and their line is dropped when the sizes are missing.
  const Row rows[] = {
      {{8, 12, 1.24, 2.0, 0.5, false, false},
       {"Polygon Mesh", "Triangles: 12", "Vertices: 8", "Bounds: 1.2 × 2.0 × 0.5"}},
      {{1500, 0, 1.0, 1.0, 1.0, true, true},
       {"Point Cloud", "Points: 1,500", "Bounds: 1.0 × 1.0 × 1.0", "Color data: RGB",
        "Normal data: Yes"}},
      {{3, 0, std::nullopt, std::nullopt, std::nullopt, true, false},
       {"Point Cloud", "Points: 3", "Color data: RGB"}},
  };
  for (const auto& row : rows) {
    PLYInfoView panel(row.info);
    EXPECT_EQ(linesOf(panel), row.lines) << row.lines.join(", ").toStdString();
    EXPECT_EQ(panel.layout()->spacing(), 6);
  }
}

TEST(MeshInfoViewsTest, ASCPanels) {
  struct Row {
    ASCFileInfo info;
    QStringList lines;
  };
  // A small extent such as 0.04 still shows, as "0.0". Colour and normal lines appear only when
  // their flags are set, in that order, and an empty cloud keeps its "Points: 0" line.
  const Row rows[] = {
      {{12345, 2.34, 1.0, 0.04, false, false},
       {"Point Cloud", "Points: 12,345", "Bounds: 2.3 × 1.0 × 0.0"}},
      {{2, 1.0, 1.0, 1.0, true, false},
       {"Point Cloud", "Points: 2", "Bounds: 1.0 × 1.0 × 1.0", "Color data: RGB"}},
      {{2, 1.0, 1.0, 1.0, true, true},
       {"Point Cloud", "Points: 2", "Bounds: 1.0 × 1.0 × 1.0", "Color data: RGB",
        "Normal data: Yes"}},
      {{0, std::nullopt, std::nullopt, std::nullopt, false, false}, {"Point Cloud", "Points: 0"}},
  };
  for (const auto& row : rows) {
    ASCInfoView panel(row.info);
    EXPECT_EQ(linesOf(panel), row.lines) << row.lines.join(", ").toStdString();
  }
}

TEST(MeshInfoViewsTest, CountsFollowTheLocaleAndMeasuresDoNot) {
  // A default-constructed QLocale takes the current default, so this saves it for the restore
  // below.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASCInfoView panel(ASCFileInfo{12345, 2.34, 1.0, 0.04, false, false});
  // Restored before the texts are read, so the German grouping must have been fixed when the panel
  // was built. It also keeps later tests on the locale they expect. The count becomes "12.345",
  // while the bounds keep a decimal point where German would write a comma.
  QLocale::setDefault(previous);
  EXPECT_EQ(linesOf(panel),
            (QStringList{"Point Cloud", "Points: 12.345", "Bounds: 2.3 × 1.0 × 0.0"}));
}

TEST(MeshInfoViewsTest, FactoryMakesThePanels) {
  const auto asc = makeInfoView(ModelFileInfo::asc(ASCFileInfo{7, 1.0, 1.0, 1.0, false, false}));
  const auto* ascPanel = dynamic_cast<ASCInfoView*>(asc.get());
  ASSERT_NE(ascPanel, nullptr);
  EXPECT_EQ(ascPanel->info().pointCount, 7);
  const auto ply = makeInfoView(ModelFileInfo::ply(PLYFileInfo{}));
  EXPECT_NE(dynamic_cast<PLYInfoView*>(ply.get()), nullptr);
}

}  // namespace
}  // namespace vf
