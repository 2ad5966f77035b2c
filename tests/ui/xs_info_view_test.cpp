/*
 * Checks which rows and layer entries the XS information panel builds from hand-made XSFileInfo
 * values. The first test constructs the view directly with no layers and compares its rows in
 * order. The second goes through makeInfoView, so it also covers the choice of view, and then
 * reads the child widgets to see how layers are filtered, sorted and dimmed.
 */
#include "ui/info/xs_info_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include "tests/ui/info_rows_of.h"
#include "ui/file_info_view.h"
#include "ui/info/layer_section.h"
#include "ui/info_row.h"

namespace vf {
namespace {

using testing::Rows;
using testing::rowsOf;

TEST(XSInfoViewTest, RowsShownUnderTheirConditions) {
  struct Case {
    const char* name;
    XSFileInfo info;
    Rows rows;
  };
  // The machine row depends on the optional second value, while the canvas row appears for 3
  // canvases but not for 1 or 0. Empty strings do not suppress the project and version rows.
  const Case cases[] = {
      {"one flat canvas, no machine",
       {"Sign", std::nullopt, "P2", 1, "2.1.5", false, {}},
       {{"Project", "Sign"}, {"Type", "2D"}, {"Version", "2.1.5"}}},
      {"empty name and version still shown",
       {"", std::nullopt, "P2", 0, "", false, {}},
       {{"Project", ""}, {"Type", "2D"}, {"Version", ""}}},
      {"machine, three canvases, 3D",
       {"Box", "xTool F1", "F1", 3, "1.0", true, {}},
       {{"Project", "Box"},
        {"Machine", "xTool F1"},
        {"Canvases", "3"},
        {"Type", "3D"},
        {"Version", "1.0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XSInfoView panel(c.info);
    EXPECT_EQ(rowsOf(panel), c.rows);
    EXPECT_EQ(panel.layout()->spacing(), 6);
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("divider")), nullptr);
    EXPECT_TRUE(panel.findChildren<InfoSectionHeader*>().isEmpty());
  }
}

TEST(XSInfoViewTest, LayersSortedByNameWithHiddenOnesDimmed) {
  const XSFileInfo info{"Sign",
                        "xTool P2",
                        "P2",
                        1,
                        "2.1.5",
                        false,
                        {{"b", "#000001", 1, true},
                         {"B", "#000002", 2, true},
                         {"empty", "#000003", 0, true},
                         {"a", "#000004", 4, false}}};
  const auto panel = makeInfoView(ModelFileInfo::xs(info));
  ASSERT_NE(dynamic_cast<XSInfoView*>(panel.get()), nullptr);
  const auto rows = panel->findChildren<LayerRow*>(QString(), Qt::FindDirectChildrenOnly);
  // Four layers go in and three rows come out, because the layer with a count of 0 gets none. This
  // must be an ASSERT, since the indexing below needs three rows.
  ASSERT_EQ(rows.size(), 3);
  std::vector<QString> names;
  for (const auto* row : rows)
    names.push_back(row->findChild<QLabel*>(QStringLiteral("layerName"))->text());
  // Upper case sorts before lower case here; an order that ignored case would put "a" first.
  EXPECT_EQ(names, (std::vector<QString>{"B", "a", "b"}));
  // After sorting, index 1 is "a", the one layer whose last flag is false. It is dimmed but keeps
  // its count.
  EXPECT_DOUBLE_EQ(rows[1]->rowOpacity(), 0.4);
  EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("layerCount"))->text(), "4");
  EXPECT_DOUBLE_EQ(rows[0]->rowOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(rows[2]->rowOpacity(), 1.0);
  const auto headers = panel->findChildren<InfoSectionHeader*>();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0]->title(), "Layers");
  // The layer section follows the version row.
  EXPECT_EQ(rowsOf(*panel).back(), (std::pair<QString, QString>{"Version", "2.1.5"}));
}

}  // namespace
}  // namespace vf
