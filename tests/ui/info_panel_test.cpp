/*
 * Tests the label and value rows, the section headers and the STL panel built from them, and then
 * which panel the factory returns for the other kinds of model file. The layout test shows a real
 * window and measures it, because wrapping and alignment exist only after Qt has laid the widgets
 * out. The remaining tests read texts, fonts and palettes from widgets that are never shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>

#include "ui/file_info_view.h"
#include "ui/info_row.h"
#include "ui/stl_info_view.h"

namespace vf {
namespace {

// The null name matches children of any name, and the direct-children option leaves out rows
// inside nested sections. The panel still owns the returned pointers, so they must not outlive it.
QList<InfoRow*> rowsOf(QWidget& panel) {
  return panel.findChildren<InfoRow*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(InfoPanelTest, LongValueWrapsFlushRightWithTheLabelOnTheFirstLine) {
  QWidget panel;
  auto* layout = new QVBoxLayout(&panel);
  auto* shortRow = new InfoRow("Printer", "X1C", &panel);
  auto* longRow = new InfoRow(
      "Filament", "Generic PLA Silk, Bambu PETG-CF, Polymaker PolyTerra PLA Matte Charcoal",
      &panel);
  layout->addWidget(shortRow);
  layout->addWidget(longRow);
  // At 220 pixels the long value cannot fit on one line beside its label, which forces the wrap
  // under test.
  panel.resize(220, 200);
  panel.show();
  // Lets the pending layout and show events run, since the geometry read below is settled only
  // after them.
  QApplication::processEvents();

  QLabel* value = longRow->valueWidget();
  const QFontMetrics metrics(value->font());
  // One and a half lines separates one line from two: with a spacing of 16 the limit is 24, which
  // a height of 16 misses and 32 passes.
  EXPECT_GT(value->height(), metrics.lineSpacing() * 3 / 2) << "the value wraps onto several lines";
  EXPECT_TRUE(value->alignment() & Qt::AlignRight);
  EXPECT_TRUE(value->wordWrap());
  // Both values end at the panel's trailing edge; the label starts at the leading edge and
  // shares the value's first line.
  const int rightEdge = value->mapTo(&panel, value->rect().topRight()).x();
  // Edges are mapped into the panel because rect() is relative to each label, so the raw numbers
  // of two rows could not be compared.
  const int shortRightEdge =
      shortRow->valueWidget()->mapTo(&panel, shortRow->valueWidget()->rect().topRight()).x();
  EXPECT_EQ(rightEdge, shortRightEdge);
  EXPECT_EQ(longRow->labelWidget()->mapTo(&panel, QPoint(0, 0)).x(),
            layout->contentsMargins().left());
  EXPECT_EQ(longRow->labelWidget()->y(), value->y());
  // The label must stay one line high, with two pixels of slack, and not stretch to the height of
  // the wrapped value.
  EXPECT_LE(longRow->labelWidget()->height(), metrics.lineSpacing() + 2);
}

TEST(InfoPanelTest, RowAndHeaderStyles) {
  InfoRow row("Triangles", "1,000");
  EXPECT_EQ(row.label(), "Triangles");
  EXPECT_EQ(row.value(), "1,000");
  EXPECT_EQ(row.labelWidget()->textFormat(), Qt::PlainText);  // verbatim, never markup
  const QColor text = row.palette().color(QPalette::WindowText);
  // The label is fainter than the row's own text, so the comparison is between alphas and not
  // against a fixed colour.
  EXPECT_LT(row.labelWidget()->palette().color(QPalette::WindowText).alphaF(), text.alphaF());

  InfoSectionHeader header("Layers");
  EXPECT_EQ(header.title(), "Layers");  // kept as given, drawn in capitals
  EXPECT_EQ(header.font().capitalization(), QFont::AllUppercase);
  EXPECT_EQ(header.font().weight(), QFont::DemiBold);
  EXPECT_DOUBLE_EQ(header.font().letterSpacing(), 0.5);
  // QColor keeps alpha as an integer channel, so one half is only approximated and needs a
  // tolerance.
  EXPECT_NEAR(header.palette().color(QPalette::WindowText).alphaF(), 0.5, 0.01);
  EXPECT_LT(header.font().pointSizeF(), row.valueWidget()->font().pointSizeF());
}

TEST(InfoPanelTest, STLPanelShowsGroupedCounts) {
  // Triangles come first in the info and vertices second; 3,703,701 is three for each of the
  // 1,234,567 triangles.
  STLInfoView panel(STLFileInfo{1234567, 3703701});
  const auto rows = rowsOf(panel);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->label(), "Triangles");
  EXPECT_EQ(rows[0]->value(), "1,234,567");
  EXPECT_EQ(rows[1]->label(), "Vertices");
  EXPECT_EQ(rows[1]->value(), "3,703,701");
  EXPECT_EQ(panel.layout()->spacing(), 6);
}

// OBJ files carry the same STLFileInfo as STL files, so equal input must give the same panel type
// with equal contents.
TEST(InfoPanelTest, FactoryGivesOBJTheSTLPanel) {
  const STLFileInfo info{1000, 3000};
  const auto stl = makeInfoView(ModelFileInfo::stl(info));
  const auto obj = makeInfoView(ModelFileInfo::obj(info));
  const auto* stlPanel = dynamic_cast<STLInfoView*>(stl.get());
  const auto* objPanel = dynamic_cast<STLInfoView*>(obj.get());
  ASSERT_NE(stlPanel, nullptr);
  ASSERT_NE(objPanel, nullptr);
  EXPECT_EQ(stlPanel->info(), objPanel->info());
  EXPECT_EQ(rowsOf(*obj)[0]->value(), "1,000");
}

TEST(InfoPanelTest, FactoryAnswersAWidgetForEveryCase) {
  // Default-made infos are enough here, as only the type of panel matters. STL and OBJ are left
  // out because they do give an STLInfoView, which the last check rules out for these kinds.
  for (const ModelFileInfo& info :
       {ModelFileInfo::threeMF({}), ModelFileInfo::dxf({}), ModelFileInfo::asc({}),
        ModelFileInfo::ply({}), ModelFileInfo::xcs({}), ModelFileInfo::xs({})}) {
    const auto panel = makeInfoView(info);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dynamic_cast<STLInfoView*>(panel.get()), nullptr);
  }
}

}  // namespace
}  // namespace vf
