/*
 * Pins down how a print summary is read from two package members, a JSON settings document and an
 * XML slice summary. Small builders assemble the XML, and fromSettings and fromSliceInfo each pass
 * one document to parseBambuSlicerInfo with std::nullopt for the other, so a parsing test sees one
 * source at a time. The colour and area helpers are tested directly, and the loadSlicerInfo tests
 * go through whole packages, including damaged and oversized ones. Unusable values are expected to
 * show up as empty fields, not as errors.
 */
#include "core/threemf/metadata/bambu_slicer_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/core/threemf/metadata/metadata_package.h"

namespace vf::threemf {
namespace {

using testing::bytesPackage;
using testing::makePackage;

std::string plate(std::string body) {
  return "<plate>" + body + "</plate>";
}
// The value is pasted in without XML escaping, so it must not contain quotes, "&" or "<".
std::string prediction(std::string value) {
  return R"(<metadata key="prediction" value=")" + value + R"("/>)";
}
// Each filament gets the same id, so a plate with two of them repeats it. The sums below still
// expect both to be added.
std::string filament(std::string attributes) {
  return "<filament id=\"1\" " + attributes + "/>";
}
// The argument is inserted verbatim, which lets a test also place elements outside any plate or
// leave a plate unclosed.
std::string sliceInfo(std::string plates) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><config><header/>)" + plates + "</config>";
}

BambuSlicerInfo fromSettings(const std::string& json) {
  return parseBambuSlicerInfo(json, std::nullopt);
}
BambuSlicerInfo fromSliceInfo(const std::string& xml) {
  return parseBambuSlicerInfo(std::nullopt, xml);
}

// Surrounding white space and at most one "#" are dropped, then exactly six or eight hex digits
// must remain. White space between the digits is not dropped, so "#FF 000" fails.
TEST(FilamentColor, ReadsSixAndEightDigitsWithAlphaLast) {
  struct Case {
    const char* text;
    std::optional<Color> color;
  };
  // Channels are written as byte over 255, so the last pair of "#FF000080" is alpha 128 / 255. In
  // the Unicode case a hex escape swallows every hex digit after it, and the "#" is what ends
  // "\xA0".
  const Case cases[] = {
      {"#FF000080", Color::rgb(1, 0, 0, 128 / 255.0)},
      {"ff0000", Color::rgb(1, 0, 0)},
      {" #00ff00\n", Color::rgb(0, 1, 0)},
      {"\xC2\xA0#0000FF\xE2\x80\xA8", Color::rgb(0, 0, 1)},  // Unicode spaces and breaks
      {"#12345678", Color::rgb(0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0)},
      {"#F00", std::nullopt},  // three digits are the scene colours' form, not this one
      {"#GGGGGG", std::nullopt},
      {"##FF0000", std::nullopt},  // one "#" only
      {"+FFFFF", std::nullopt},    // a sign is no digit
      {"#FF 000", std::nullopt},
      {"#FF00000", std::nullopt},  // seven digits
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filamentColor(c.text), c.color) << '"' << c.text << '"';
  }
}

// Leading "x" characters are skipped, the next "x" ends the first number, and everything after it
// must be the second number. So "x5x6" gives 5 and 6, while "5xx6" leaves "x6" and fails.
TEST(AreaPoint, CutsAtTheFirstLetterXAfterSkippingEmptyPieces) {
  struct Case {
    const char* text;
    std::optional<glm::vec2> point;
  };
  const Case cases[] = {
      {"256x0", glm::vec2(256, 0)},
      {"x5x6", glm::vec2(5, 6)},
      {"xx-5.5x+6", glm::vec2(-5.5f, 6)},
      {"1e2x0.25", glm::vec2(100, 0.25f)},
      {"1x2x3", std::nullopt},  // the second piece is "2x3"
      {"5xx6", std::nullopt},   // the second piece is "x6"
      {"5x", std::nullopt},
      {"5", std::nullopt},
      {"x", std::nullopt},
      {" 5x6", std::nullopt},  // no blanks around the numbers
      {"5x6 ", std::nullopt},
      {"5X6", std::nullopt},    // lowercase only
      {"5,5x6", std::nullopt},  // never the locale's decimal comma
      {"nanx1", std::nullopt},  // finite numbers only
      {"1xinf", std::nullopt},
      {"1e39x1", std::nullopt},  // past the float range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(areaPoint(c.text), c.point) << c.text;
  }
}

TEST(AreaSize, SpansThePointsOnBothAxes) {
  const std::vector<glm::vec2> square{{0, 0}, {256, 0}, {256, 256}, {0, 256}};
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // argument at the comma inside the braces.
  EXPECT_EQ(areaSize(square), (AreaSize{256, 256}));
  // The size is the largest minus the smallest coordinate on each axis, wherever the origin lies:
  // 20 - (-10) = 30 and 5 - (-15) = 20.
  const std::vector<glm::vec2> offset{{-10, 5}, {20, -15}, {0, 0}};
  EXPECT_EQ(areaSize(offset), (AreaSize{30, 20}));
  // One point is a valid area of size zero, which differs from no points at all, where there is no
  // size.
  const std::vector<glm::vec2> single{{10, 20}};
  EXPECT_EQ(areaSize(single), (AreaSize{0, 0}));
  EXPECT_EQ(areaSize({}), std::nullopt);
  // Two finite points whose distance is no float give no size rather than infinity.
  const float big = std::numeric_limits<float>::max();
  // Only the x axis overflows here, as the y span is 0. One axis without a finite span is enough
  // to drop the whole size.
  const std::vector<glm::vec2> huge{{-big, 0}, {big, 0}};
  EXPECT_EQ(areaSize(huge), std::nullopt);
}

TEST(BambuProjectSettings, ReadsPrinterPlateLayerHeightAreaAndFilaments) {
  const auto info = fromSettings(R"({
    "printer_model": "Bambu Lab X1 Carbon",
    "curr_bed_type": "Textured PEI Plate",
    "layer_height": "0.2",
    "printable_area": ["0x0", "256x0", "256x256", "0x256"],
    "filament_colour": ["#FFFFFF", "  ", "", " #00FF00 "],
    "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "\n", "PETG"],
    "unrelated": {"nested": [1, 2, {"deeper": null}]}
  })");
  EXPECT_EQ(info.printerName, "Bambu Lab X1 Carbon");
  EXPECT_EQ(info.plateType, "Textured PEI Plate");
  // Exact equality holds because the text must parse to the same double as the literal. A detour
  // through float would give a slightly different value and fail.
  EXPECT_EQ(info.layerHeight, 0.2);
  EXPECT_EQ(info.buildPlateWidth, 256.0f);
  EXPECT_EQ(info.buildPlateHeight, 256.0f);
  // Blank entries go; the kept ones stay as written.
  EXPECT_EQ(info.filamentColors, (std::vector<std::string>{"#FFFFFF", " #00FF00 "}));
  // Each list drops its own blanks, so equal positions need not mean the same filament: " #00FF00
  // " moves from index 3 to 1, while "PETG" moves from 2 to 1.
  EXPECT_EQ(info.filamentNames, (std::vector<std::string>{"Bambu PLA Basic @BBL X1C", "PETG"}));
  // The totals come from the slice summary, which fromSettings leaves out.
  EXPECT_FALSE(info.totalPrintSeconds);
  EXPECT_FALSE(info.totalFilamentM);
  EXPECT_FALSE(info.totalFilamentG);
}

TEST(BambuProjectSettings, LayerHeightIsANumberTextOrANumber) {
  struct Case {
    const char* value;
    std::optional<double> layerHeight;
  };
  const Case cases[] = {
      {R"("0.2")", 0.2},
      {"0.2", 0.2},
      {"1", 1.0},  // an integer is a number too
      {R"("+0.28")", 0.28},
      {R"("abc")", std::nullopt},   // a string that is no number is not tried as one
      {R"("0.2 ")", std::nullopt},  // the whole text must be the number
      {R"("0,2")", std::nullopt},
      {R"("nan")", std::nullopt},  // finite values only
      {R"("inf")", std::nullopt},
      {R"("1e999")", std::nullopt},
      {R"("-0.2")", std::nullopt},  // a negative layer height is no layer height
      {"-0.2", std::nullopt},
      {"true", std::nullopt},  // booleans are not numbers
      {"null", std::nullopt},
      {"[0.2]", std::nullopt},
  };
  for (const auto& c : cases) {
    // The value is pasted in as raw JSON, so a case with its own quotes tests a string and one
    // without tests a number. "+0.28" can only appear as a string, since JSON numbers take no plus
    // sign.
    const auto info = fromSettings(std::string(R"({"layer_height": )") + c.value + "}");
    EXPECT_EQ(info.layerHeight, c.layerHeight) << c.value;
  }
}

// One entry of the wrong type discards its whole array, so the valid "#FF0000" beside null is lost
// too. Entries that are strings but no area points are skipped one by one instead, as the next
// test shows.
TEST(BambuProjectSettings, ArraysWithAnEntryThatIsNoStringCountAsAbsent) {
  const auto info = fromSettings(R"({
    "printer_model": 7,
    "curr_bed_type": ["Cool Plate"],
    "printable_area": ["0x0", 256, "256x256"],
    "filament_colour": ["#FF0000", null],
    "filament_settings_id": ["PLA", ["PETG"]]
  })");
  EXPECT_EQ(info, BambuSlicerInfo{});
}

TEST(BambuProjectSettings, PlateSizeFromTheEntriesThatAreAreaPoints) {
  struct Case {
    const char* area;
    std::optional<float> width;
    std::optional<float> height;
  };
  // In the third case "bad" and the empty string are skipped, and 0x0 and 350x320 span 350 by 320.
  // A lone point gives a size of 0, not an absent one.
  const Case cases[] = {
      {R"(["0x0", "256x0", "256x256", "0x256"])", 256.0f, 256.0f},
      {R"(["10x20"])", 0.0f, 0.0f},
      {R"(["0x0", "bad", "", "350x320"])", 350.0f, 320.0f},
      {R"(["bad", "1x2x3"])", std::nullopt, std::nullopt},
      {"[]", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto info = fromSettings(std::string(R"({"printable_area": )") + c.area + "}");
    EXPECT_EQ(info.buildPlateWidth, c.width) << c.area;
    EXPECT_EQ(info.buildPlateHeight, c.height) << c.area;
  }
}

TEST(BambuProjectSettings, SettingsThatAreNoJsonObjectLeaveEverythingEmpty) {
  // Several of these contain a readable printer name, which must not survive: an error anywhere,
  // even in the unused key "n", voids the whole document.
  const char* documents[] = {
      "",
      "not json",
      R"(["printer_model", "X1"])",
      R"("X1")",
      R"({"printer_model": "X1")",               // cut off
      R"({"printer_model": "X1", "n": 1e400})",  // no double holds the number
      "{\"printer_model\": \"\xFF\"}",           // not UTF-8
  };
  for (const char* document : documents) {
    EXPECT_EQ(fromSettings(document), BambuSlicerInfo{}) << document;
  }
  // A byte-order mark before the object is skipped; of repeated keys the last one counts.
  const auto info =
      fromSettings("\xEF\xBB\xBF{\"printer_model\": \"A\", \"printer_model\": \"B\"}");
  EXPECT_EQ(info.printerName, "B");
  // Nesting beyond the depth limit makes the document invalid rather than crashing.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // The brackets are balanced, so the text is well-formed JSON and only its depth of 5000 arrays
  // can make it fail.
  EXPECT_EQ(fromSettings(R"({"printer_model": "X1", "deep": )" + deep + "}"), BambuSlicerInfo{});
}

TEST(BambuSliceInfo, SumsThePredictionsAndFilamentOfTheCompletedPlates) {
  const auto info =
      fromSliceInfo(sliceInfo(plate(prediction("100") + filament(R"(used_m="1.5" used_g="4.5")") +
                                    filament(R"(used_m="2.5" used_g="7.5")")) +
                              plate(prediction("200") + filament(R"(used_m="0" used_g="0")")) +
                              plate(filament(R"(used_m="3")"))));  // no prediction: adds no seconds
  // The plates add up to 100 + 200 seconds, 1.5 + 2.5 + 0 + 3 metres and 4.5 + 7.5 + 0 grams.
  // These values are exact in binary, so comparing doubles with == is sound.
  EXPECT_EQ(info.totalPrintSeconds, 300);
  EXPECT_EQ(info.totalFilamentM, 7.0);
  EXPECT_EQ(info.totalFilamentG, 12.0);
  EXPECT_FALSE(info.printerName);
  EXPECT_TRUE(info.filamentColors.empty());
}

TEST(BambuSliceInfo, TotalsAreAbsentWithoutPositivePlateSums) {
  const auto info =
      fromSliceInfo(sliceInfo(plate(filament(R"(used_m="2.5" used_g="0")")) + plate("")));
  // A sum of zero is reported as absent, not as 0, and each total is decided on its own.
  EXPECT_FALSE(info.totalPrintSeconds);
  EXPECT_EQ(info.totalFilamentM, 2.5);
  EXPECT_FALSE(info.totalFilamentG);  // lengths present, no weight above 0
}

TEST(BambuSliceInfo, ASummaryThatBreaksOffInsideItsThirdPlateKeepsTheFirstTwo) {
  const std::string text = sliceInfo(plate(prediction("100") + filament(R"(used_m="1")")) +
                                     plate(prediction("200") + filament(R"(used_m="2")")) +
                                     plate(prediction("400") + filament(R"(used_m="4")")));
  // Cutting before the last end tag leaves the third plate with all its content but unclosed. Its
  // 400 seconds and 4 metres must not count, so a plate contributes only once its end tag has been
  // read.
  const std::string cut = text.substr(0, text.rfind("</plate>"));
  const auto info = fromSliceInfo(cut);
  EXPECT_EQ(info.totalPrintSeconds, 300);
  EXPECT_EQ(info.totalFilamentM, 3.0);
}

TEST(BambuSliceInfo, PredictionsAreNonNegativeIntegersAndTheLastValidOneOfAPlateCounts) {
  struct Case {
    std::string plateBody;
    std::optional<std::int64_t> seconds;
  };
  // Within a plate a later valid prediction replaces the earlier one, so 100 and 250 give 250 and
  // not 350. Filament amounts of a plate are added up instead.
  const Case cases[] = {
      {prediction("100") + prediction("250"), 250},
      {prediction("100") + prediction("abc"), 100},  // an invalid later one changes nothing
      {prediction("+42"), 42},
      {prediction("-125"), std::nullopt},  // negative time is invalid data
      {prediction("100") + prediction("-5"), 100},
      {prediction("1.5"), std::nullopt},
      {prediction(""), std::nullopt},
      {prediction(" 7"), std::nullopt},
      {prediction("99999999999999999999"), std::nullopt},           // past 64 bits
      {R"(<metadata key="Prediction" value="5"/>)", std::nullopt},  // names are exact
      {R"(<metadata key="prediction"/>)", std::nullopt},
      {R"(<metadata value="5"/>)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromSliceInfo(sliceInfo(plate(c.plateBody))).totalPrintSeconds, c.seconds)
        << c.plateBody;
  }
}

TEST(BambuSliceInfo, FilamentAmountsAreFiniteNonNegativeNumbers) {
  struct Case {
    const char* attributes;
    std::optional<double> metres;
  };
  const Case cases[] = {
      {R"(used_m="1.25")", 1.25},        {R"(used_m="nan")", std::nullopt},
      {R"(used_m="inf")", std::nullopt}, {R"(used_m="1e999")", std::nullopt},
      {R"(used_m="-3")", std::nullopt},  {R"(used_m="1,5")", std::nullopt},
      {R"(used_m="")", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto info = fromSliceInfo(sliceInfo(plate(filament(c.attributes))));
    EXPECT_EQ(info.totalFilamentM, c.metres) << c.attributes;
  }
  // A negative entry does not cancel a positive one of the same plate.
  const auto mixed =
      fromSliceInfo(sliceInfo(plate(filament(R"(used_m="5")") + filament(R"(used_m="-5")"))));
  // The negative amount is ignored, so the total is 5 and not 0.
  EXPECT_EQ(mixed.totalFilamentM, 5.0);
  // Sums past the double range are no total.
  const auto huge = fromSliceInfo(
      sliceInfo(plate(filament(R"(used_g="1e308")")) + plate(filament(R"(used_g="1e308")"))));
  // Each amount is finite, but 2e308 lies beyond the largest double, about 1.8e308, so the sum
  // would be infinity.
  EXPECT_FALSE(huge.totalFilamentG);
}

TEST(BambuSliceInfo, APrintTimeSumPastTheIntegerRangeIsAbsent) {
  const std::string max = std::to_string(std::numeric_limits<std::int64_t>::max());
  // The largest value on its own is still a valid total. One more second would be signed overflow,
  // which is undefined in C++, so the second expectation asks for absence and not for a wrapped
  // number.
  EXPECT_EQ(fromSliceInfo(sliceInfo(plate(prediction(max)))).totalPrintSeconds,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(
      fromSliceInfo(sliceInfo(plate(prediction(max)) + plate(prediction("1")))).totalPrintSeconds);
}

TEST(BambuSliceInfo, PlateElementsAreMatchedExactlyAndAReopenedPlateStartsOver) {
  // The first plate start is never closed, and the next one discards its 100 seconds. Without that
  // reset the total would be 105.
  const auto info = fromSliceInfo(
      sliceInfo(prediction("7") + filament(R"(used_m="9")") +  // outside any plate: ignored
                "<plate>" + prediction("100") +                // dropped by the next start
                plate(prediction("5")) +                       // counts
                "<Plate>" + prediction("1") + "</Plate>"));    // no plate: names are exact
  EXPECT_EQ(info.totalPrintSeconds, 5);
  EXPECT_FALSE(info.totalFilamentM);
}

TEST(LoadSlicerInfo, ReadsTheMembersOfAPackage) {
  const auto package = makePackage(
      {{"3D/3dmodel.model", "<model/>"},
       {"Metadata/project_settings.config", R"({"printer_model": "X1", "layer_height": 0.16})"},
       {"Metadata/slice_info.config", sliceInfo(plate(prediction("3600")))}});
  const auto info = loadSlicerInfo(package);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->printerName, "X1");
  EXPECT_EQ(info->layerHeight, 0.16);
  EXPECT_EQ(info->totalPrintSeconds, 3600);

  // Either member alone gives a summary.
  const auto settingsOnly =
      loadSlicerInfo(makePackage({{"Metadata/project_settings.config", "{}"}}));
  // An empty settings object fills no field, yet there is a result: a readable member is enough,
  // whatever it holds.
  ASSERT_TRUE(settingsOnly);
  EXPECT_FALSE(settingsOnly->totalPrintSeconds);
  const auto summaryOnly = loadSlicerInfo(
      makePackage({{"Metadata/slice_info.config", sliceInfo(plate(prediction("5")))}}));
  ASSERT_TRUE(summaryOnly);
  EXPECT_EQ(summaryOnly->totalPrintSeconds, 5);
  EXPECT_FALSE(summaryOnly->printerName);
}

TEST(LoadSlicerInfo, GivesNothingForNoArchiveOrNoMembers) {
  EXPECT_FALSE(loadSlicerInfo(nullptr));
  EXPECT_FALSE(loadSlicerInfo(bytesPackage("")));
  // The bytes begin with the signature of a zip entry, so looking at the first four alone would
  // take them for an archive.
  EXPECT_FALSE(loadSlicerInfo(bytesPackage("PK\x03\x04 not really a zip")));
  EXPECT_FALSE(loadSlicerInfo(makePackage({{"3D/3dmodel.model", "<model/>"}})));
  // Other slicers' members are not this reader's.
  EXPECT_FALSE(loadSlicerInfo(makePackage({{"Metadata/Slic3r_PE.config", "; a = b"}})));
}

TEST(LoadSlicerInfo, AMemberThatCannotBeReadCountsAsAbsent) {
  auto damaged =
      zip::testing::storedMember("Metadata/slice_info.config", sliceInfo(plate(prediction("5"))));
  // Flipping one bit makes the stored checksum differ from that of the content, whatever it was.
  // The intact settings member must still be read.
  damaged.crc ^= 1;
  const auto settings =
      zip::testing::storedMember("Metadata/project_settings.config", R"({"printer_model": "X1"})");
  const auto bytes = std::make_shared<const std::vector<std::byte>>(
      zip::testing::writeRawZip({damaged, settings}));
  const auto info = loadSlicerInfo(bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->printerName, "X1");
  EXPECT_FALSE(info->totalPrintSeconds);

  // A settings member past its cap is not read at all.
  const std::string oversized =
      R"({"printer_model": "X1", "pad": ")" + std::string(17 << 20, 'a') + R"("})";
  // The padding is 17 * 1,048,576 = 17,825,792 bytes inside otherwise valid JSON, so only the size
  // can rule the member out. As it is the only member, there is no result at all.
  const auto big = std::make_shared<const std::vector<std::byte>>(zip::testing::writeRawZip(
      {zip::testing::storedMember("Metadata/project_settings.config", oversized)}));
  EXPECT_FALSE(loadSlicerInfo(big));
}

// Both the folder and the file name differ in case here. The names inside the XML are matched
// exactly, by contrast.
TEST(LoadSlicerInfo, MemberNamesAreMatchedIgnoringLetterCase) {
  const auto info = loadSlicerInfo(
      makePackage({{"metadata/Project_Settings.config", R"({"printer_model": "X1"})"}}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->printerName, "X1");
}

}  // namespace
}  // namespace vf::threemf
