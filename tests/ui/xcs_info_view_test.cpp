/*
 * Checks the XCS panel through the widgets it builds: the label and value rows, the optional layer
 * section and the colours of its swatches. Panels are made directly or through makeInfoView, and
 * the helpers read rows and layer names back from the widget tree. The layer section depends on
 * layers that have elements, so a list of empty layers looks the same as no list. Swatch colours
 * are tested without a panel, by calling layerSwatchColor.
 */
#include "ui/info/xcs_info_view.h"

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

// Names come back in the order of the panel's children, which the sorting test compares. Each row
// must hold a label named "layerName", as the result is dereferenced unchecked.
std::vector<QString> layerNamesOf(QWidget& panel) {
  std::vector<QString> names;
  for (const auto* row : panel.findChildren<LayerRow*>(QString(), Qt::FindDirectChildrenOnly))
    names.push_back(row->findChild<QLabel*>(QStringLiteral("layerName"))->text());
  return names;
}

// Either part counts as a section, so a false result means that both the divider and the header
// are absent.
bool hasLayerSection(QWidget& panel) {
  return panel.findChild<QWidget*>(QStringLiteral("divider")) != nullptr ||
         !panel.findChildren<InfoSectionHeader*>().isEmpty();
}

TEST(XCSInfoViewTest, RowsShownUnderTheirConditions) {
  struct Case {
    const char* name;
    XCSFileInfo info;
    Rows rows;
  };
  // The values after the machine are material ID, canvas count, the 3D flag and the layers. Canvas
  // counts of 0 and 1 give no row, and 12345 is shown without digit grouping.
  const Case cases[] = {
      {"machine and type only",
       {"xTool P2S", std::nullopt, 1, false, {}},
       {{"Machine", "xTool P2S"}, {"Type", "2D"}}},
      {"material 0 is not shown", {"F1", 0, 0, false, {}}, {{"Machine", "F1"}, {"Type", "2D"}}},
      {"material 7, two canvases, 3D",
       {"P2", 7, 2, true, {}},
       {{"Machine", "P2"}, {"Material ID", "7"}, {"Canvases", "2"}, {"Type", "3D"}}},
      {"no machine",
       {std::nullopt, std::nullopt, 12345, false, {}},
       {{"Canvases", "12345"}, {"Type", "2D"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XCSInfoView panel(c.info);
    EXPECT_EQ(rowsOf(panel), c.rows);
    EXPECT_EQ(panel.layout()->spacing(), 6);
    EXPECT_FALSE(hasLayerSection(panel));
  }
}

TEST(XCSInfoViewTest, LayerSectionListsLayersWithElementsSortedByName) {
  const XCSFileInfo info{"xTool P2S",
                         std::nullopt,
                         1,
                         false,
                         {{"b", "#000001", 1, true},
                          {"unused", "#000002", 0, true},
                          {"B", "#000003", 2, true},
                          {"a", "#000004", 3, false},
                          {"\u00c5", "#000005", 1, true},     // Å, composed
                          {"A\u030a", "#000006", 1, true}}};  // Å, decomposed
  const auto panel = makeInfoView(ModelFileInfo::xcs(info));
  ASSERT_NE(dynamic_cast<XCSInfoView*>(panel.get()), nullptr);
  // Capitals sort before small letters, so "B" precedes "a". The decomposed Å begins with a plain
  // A, yet it sorts after "b" beside the composed one: the two count as the same letter, stay in
  // input order and keep their own spelling. "unused" has no elements and is gone.
  EXPECT_EQ(layerNamesOf(*panel), (std::vector<QString>{"B", "a", "b", "\u00c5", "A\u030a"}));

  const auto headers = panel->findChildren<InfoSectionHeader*>();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0]->title(), "Layers");
  EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("divider")), nullptr);

  const auto rows = panel->findChildren<LayerRow*>(QString(), Qt::FindDirectChildrenOnly);
  // Guards the indexing below; row 1 is "a", the hidden layer with three elements.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[1]->layer().colorHex, "#000004");
  EXPECT_DOUBLE_EQ(rows[1]->rowOpacity(), 0.4);  // hidden layers stay listed, dimmed
  EXPECT_DOUBLE_EQ(rows[0]->rowOpacity(), 1.0);
  EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("layerCount"))->text(), "3");
  EXPECT_NE(rows[1]->findChild<QWidget*>(QStringLiteral("layerSwatch")), nullptr);
}

TEST(XCSInfoViewTest, LayersWithoutElementsLeaveTheSectionOut) {
  const XCSFileInfo info{"M1",
                         std::nullopt,
                         1,
                         false,
                         {{"Cut", "#ff0000", 0, true}, {"Engrave", "#00ff00", 0, false}}};
  XCSInfoView panel(info);
  EXPECT_FALSE(hasLayerSection(panel));
  EXPECT_TRUE(panel.findChildren<LayerRow*>().isEmpty());
}

TEST(XCSInfoViewTest, NamesAreShownVerbatim) {
  XCSInfoView panel({"M1", std::nullopt, 1, false, {{"<b>Cut</b> &amp;", "#ff0000", 1, true}}});
  EXPECT_EQ(layerNamesOf(panel), (std::vector<QString>{"<b>Cut</b> &amp;"}));
  // text() returns the string as it was set, whatever the format. This check is what shows the
  // tags are not rendered, since a QLabel left on its default format detects rich text by itself.
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("layerName"))->textFormat(), Qt::PlainText);
}

TEST(LayerSectionTest, SwatchColours) {
  // "red" is not a hex colour, so this yields the fallback that the cases below compare with.
  const Color gray = layerSwatchColor({"", "red", 1, true});
  struct Case {
    const char* hex;
    Color color;
  };
  // Six or eight hex digits are accepted, with or without #, the last two of eight being alpha.
  // The short form "#f00" is not expanded and falls back to gray.
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"ff0000", {1, 0, 0, 1}},
      {"#00ff0080", {0, 1, 0, 128.0 / 255}},
      {"#f00", gray},
      {"red", gray},
      {"", gray},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(layerSwatchColor({"L", c.hex, 1, true}), c.color);
  }
  // The fallback came from the function under test, so the cases above would agree with whatever
  // it returned. These two lines pin it to an opaque gray.
  EXPECT_EQ(gray.alpha, 1.0);
  EXPECT_NEAR(gray.red, 0.557, 0.001);
}

}  // namespace
}  // namespace vf
