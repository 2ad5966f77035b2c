// The 3MF panel's rows and swatches as the panel shows them, without a display.
#include <gtest/gtest.h>

#include "ui/info/threemf_info_view.h"

namespace vf {
namespace {

// Fixed so that digit grouping does not depend on the machine that runs the tests.
const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);

// A sliced multi-plate project, as the slicer metadata fill the record.
ThreeMFFileInfo project() {
  ThreeMFFileInfo info;
  info.objectCount = 3;
  info.printerName = "Bambu Lab X1 Carbon";
  info.plateType = "Textured PEI Plate";
  info.layerHeight = 0.2;
  info.buildPlateWidth = 256;
  info.buildPlateHeight = 256;
  info.estimatedPrintSeconds = 300;
  info.filamentUsedM = 12.34;
  info.filamentUsedG = 36.8;
  info.filamentColors = {"#FF0000", "#00FF00", "#0000FF"};
  info.filamentNames = {"Bambu PLA Basic", "Generic PETG"};
  return info;
}

TEST(ThreeMFInfoItemsTest, PlainFileShowsOnlyItsObjects) {
  ThreeMFFileInfo info;
  info.objectCount = 3;
  // Every other field is unset, and an unset field gives no row rather than an empty one.
  const std::vector<ThreeMFInfoItem> expected = {{"Objects", "3"}};
  EXPECT_EQ(threeMFInfoItems(info, kUnitedStates), expected);
  EXPECT_TRUE(threeMFFilamentSwatches(info).empty());
}

TEST(ThreeMFInfoItemsTest, ProjectRowsInOrder) {
  // The comparison covers order as well as text. The locale test below reads rows by position from
  // this same project, so moving a row here means changing its indices too.
  const std::vector<ThreeMFInfoItem> expected = {
      {"Printer", "Bambu Lab X1 Carbon"},
      {"Plate", "Textured PEI Plate"},
      {"Objects", "3"},
      {"Layer Height", "0.20 mm"},
      {"Print Time", "5m 0s"},
      {"Filament", "12.3m / 36.8g"},
      {"Build Plate", QString::fromUtf8("256 \u00D7 256 mm")},
  };
  EXPECT_EQ(threeMFInfoItems(project(), kUnitedStates), expected);
}

// Starts from the full project and changes one thing per case, so a missing or altered row can be
// traced to that change.
TEST(ThreeMFInfoItemsTest, RowsNeedAllTheirValues) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(ThreeMFFileInfo&);
    QString label;
    std::optional<QString> value;  // none: the row is left out
  };
  // The two filament lengths are not treated alike: metres can stand alone as "12.3m", but grams
  // without metres drop the row. Plate sides are rounded to whole millimetres, 250.4 to 250 and
  // 209.5 to 210. The thin layer reads "0.07 mm" because 0.075 as a double lies just below 0.075
  // and so rounds down.
  const Case cases[] = {
      {"metres alone", [](ThreeMFFileInfo& i) { i.filamentUsedG.reset(); }, "Filament", "12.3m"},
      {"grams alone", [](ThreeMFFileInfo& i) { i.filamentUsedM.reset(); }, "Filament",
       std::nullopt},
      {"a width alone", [](ThreeMFFileInfo& i) { i.buildPlateHeight.reset(); }, "Build Plate",
       std::nullopt},
      {"no printer", [](ThreeMFFileInfo& i) { i.printerName.reset(); }, "Printer", std::nullopt},
      {"a plate that is not square",
       [](ThreeMFFileInfo& i) {
         i.buildPlateWidth = 250.4f;
         i.buildPlateHeight = 209.5f;
       },
       "Build Plate", QString::fromUtf8("250 \u00D7 210 mm")},
      {"a thin layer", [](ThreeMFFileInfo& i) { i.layerHeight = 0.075; }, "Layer Height",
       "0.07 mm"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that changes do not pile up.
    ThreeMFFileInfo info = project();
    c.change(info);
    const auto items = threeMFInfoItems(info, kUnitedStates);
    // Found by label, since leaving a row out shifts the positions of those after it.
    const auto row = std::find_if(items.begin(), items.end(), [&](const ThreeMFInfoItem& item) {
      return item.label == c.label;
    });
    if (c.value) {
      // Must be an ASSERT: the next line dereferences row, which would be undefined at end().
      ASSERT_NE(row, items.end()) << c.what;
      EXPECT_EQ(row->value, *c.value) << c.what;
    } else {
      EXPECT_EQ(row, items.end()) << c.what;
    }
  }
}

TEST(ThreeMFInfoItemsTest, OnlyTheObjectCountFollowsTheLocale) {
  ThreeMFFileInfo info = project();
  info.objectCount = 12345;
  const auto american = threeMFInfoItems(info, kUnitedStates);
  // Position 2 follows Printer and Plate. The count is grouped in the locale's way, while the
  // measurements further down keep a decimal point even in German.
  EXPECT_EQ(american[2], (ThreeMFInfoItem{"Objects", "12,345"}));
  const auto german = threeMFInfoItems(info, QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german[2], (ThreeMFInfoItem{"Objects", "12.345"}));
  EXPECT_EQ(german[3], (ThreeMFInfoItem{"Layer Height", "0.20 mm"}));
  EXPECT_EQ(german[5], (ThreeMFInfoItem{"Filament", "12.3m / 36.8g"}));
}

TEST(ThreeMFInfoItemsTest, PrintTimes) {
  // At most two units are shown and the rest is cut off, not rounded. 90061 s is 25 h, 1 min and 1
  // s, giving "25h 1m"; hours are not turned into days. From one minute up the smaller unit stays
  // even at zero, as in "1m 0s".
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0s"},         {42, "42s"},     {59, "59s"},      {60, "1m 0s"},     {125, "2m 5s"},
      {3599, "59m 59s"}, {3600, "1h 0m"}, {5400, "1h 30m"}, {36000, "10h 0m"}, {90061, "25h 1m"},
  };
  for (const auto& [seconds, expected] : cases) {
    EXPECT_EQ(formatPrintTime(seconds), expected) << seconds;
  }
}

TEST(ThreeMFInfoItemsTest, Swatches) {
  struct Case {
    std::vector<std::string> colors, names;
    std::vector<FilamentSwatch> expected;
  };
  const Color red = Color::rgb(1, 0, 0), green = Color::rgb(0, 1, 0), blue = Color::rgb(0, 0, 1);
  // Colours and names are paired by their position in the input lists, before bad colours are
  // dropped. That is why "#0000FF" keeps "Second" instead of moving up to "First". The last case
  // also shows that surrounding whitespace and a missing # are accepted; its alpha 80 is
  // hexadecimal for 128, hence 128/255.
  const Case cases[] = {
      // a missing name reads "Unknown"
      {{"#FF0000", "#00FF00"}, {"PLA Basic"}, {{red, "PLA Basic"}, {green, "Unknown"}}},
      // a colour that does not parse is left out, its name with it
      {{"#GG0000", "#0000FF"}, {"First", "Second"}, {{blue, "Second"}}},
      {{"#GG0000", "#0000FF"}, {}, {{blue, "Unknown"}}},
      // names alone give no swatch
      {{}, {"PLA"}, {}},
      // eight digits end with the alpha
      {{" ff000080\n"}, {"Clear"}, {{Color::rgb(1, 0, 0, 128.0 / 255.0), "Clear"}}},
  };
  for (const Case& c : cases) {
    ThreeMFFileInfo info;
    info.filamentColors = c.colors;
    info.filamentNames = c.names;
    EXPECT_EQ(threeMFFilamentSwatches(info), c.expected);
  }
}

}  // namespace
}  // namespace vf
