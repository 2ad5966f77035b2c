/*
 * Checks how slicer settings stored in a 3MF package turn into plates, a printable area, assembly
 * transforms and colours. The parsers are tested first on literal text, then loadPlateRenderData
 * on whole packages built in memory. Small builders nest XML strings from metadata up to config,
 * and the tests hand the result either straight to a parser or to makePackage. The loader tests
 * share bambuModelSettings and kBambuProjectSettings, so a change there shifts the expected values
 * further down. Since loadPlateRenderData prints a timing line, those tests capture standard
 * output around the calls.
 */
#include "core/threemf/metadata/plate_render_data.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/prusa_slicer_info.h"
#include "tests/core/threemf/metadata/metadata_package.h"

namespace vf::threemf {
namespace {

using testing::bytesPackage;
using testing::makePackage;
using testing::Members;

// The body goes in unescaped, so it must already be valid XML. The closing tag is nine characters
// long, which matters to the tests that cut off the end of a document.
std::string config(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><config>)" + body + "</config>";
}
std::string metadata(const std::string& key, const std::string& value) {
  return R"(<metadata key=")" + key + R"(" value=")" + value + R"("/>)";
}
// The object id is passed as text so that a test can also give one that is no number. The instance
// id stays "0", so two calls with the same object id give identical elements.
std::string instance(const std::string& objectID) {
  return "<model_instance>" + metadata("object_id", objectID) + metadata("instance_id", "0") +
         "</model_instance>";
}
std::string plate(const std::string& body) {
  return "<plate>" + body + "</plate>";
}

TEST(ParsePlates, KeepsPlatesWithAnIdAndAtLeastOneInstance) {
  const auto plates = parsePlates(
      config(plate(metadata("plater_id", "3") + metadata("plater_name", "") + instance("2") +
                   instance("2")) +  // repeats are kept
             plate(metadata("plater_id", "1") + metadata("plater_name", "Plate A") + instance("5") +
                   instance("x")) +                                 // no number: no entry
             plate(metadata("plater_id", "4")) +                    // no instance: dropped
             plate(metadata("plater_id", "one") + instance("6")) +  // no id: dropped
             plate(metadata("plater_id", "7") + metadata("plater_id", "bad") + instance("8")) +
             "<model_instance>" + metadata("object_id", "9") + "</model_instance>"));  // outside
  ASSERT_TRUE(plates);
  // Plates keep document order, 3 then 1 then 7, and are not sorted by id. An empty plater_name
  // gives an empty string, while plate 7, which lacks that key, has no name at all.
  const std::vector<PlateInfo> expected{
      {3, "", {2, 2}},
      {1, "Plate A", {5}},
      {7, std::nullopt, {8}},  // an id that does not parse changes nothing
  };
  EXPECT_EQ(*plates, expected);
}

TEST(ParsePlates, GivesNothingWithoutPlatesOrAfterAnXmlError) {
  // The plate is dropped for want of an instance, and with no plate left the result is an empty
  // optional, not an empty list.
  EXPECT_FALSE(parsePlates(config(plate(metadata("plater_id", "1")))));
  EXPECT_FALSE(parsePlates(config("")));
  // A complete first plate does not survive an error later in the document.
  const std::string text = config(plate(metadata("plater_id", "1") + instance("2")) +
                                  plate(metadata("plater_id", "2") + instance("3")));
  // The last 17 characters close plate and config, so cutting 20 ends the text inside the closing
  // model_instance tag of the second plate.
  EXPECT_FALSE(parsePlates(text.substr(0, text.size() - 20)));
  EXPECT_FALSE(parsePlates("not xml"));
}

TEST(ParsePrintableArea, NeedsThreePoints) {
  struct Case {
    const char* json;
    std::optional<std::vector<glm::vec2>> area;
  };
  // Strings that are no point are skipped before the points are counted: the second row keeps
  // three of five, the third keeps two of three and so gives nothing. A string in place of the
  // array, or a top level that is an array, gives nothing either.
  const Case cases[] = {
      {R"({"printable_area": ["0x0", "256x0", "256x256", "0x256"]})",
       std::vector<glm::vec2>{{0, 0}, {256, 0}, {256, 256}, {0, 256}}},
      {R"({"printable_area": ["0x0", "bad", "256x0", "", "0x256"]})",
       std::vector<glm::vec2>{{0, 0}, {256, 0}, {0, 256}}},
      {R"({"printable_area": ["0x0", "256x0", "bad"]})", std::nullopt},
      {R"({"printable_area": ["0x0", "256x0", 5]})", std::nullopt},
      {R"({"printable_area": "0x0,256x0,0x256"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsePrintableArea(c.json), c.area) << c.json;
  }
}

// Twelve numbers fill four rows of three: the first nine are the identity, the last three the
// translation 128, 128, 10.
constexpr const char* kIdentityAt = "1 0 0 0 1 0 0 0 1 128 128 10";
const TransformRows kIdentityAtRows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {128, 128, 10}}};

TEST(ParseAssembleTransforms, TakesTwelveNumbersOfTagsWithObjectIdBeforeTransform) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::int64_t, TransformRows> transforms;
  };
  // Kept apart from the tag so that a case can put it before the object id, after it or behind the
  // end of the tag.
  const std::string good = std::string(R"(transform=")") + kIdentityAt + R"(")";
  // Numbers are split at spaces alone. With tabs the whole value is one piece and no number; the
  // line break joins two numbers into one bad piece, which leaves ten. Pieces that are no number
  // are skipped before counting, so the row with "x" still has its twelve. Thirteen numbers are
  // refused, not cut down to twelve.
  const Case cases[] = {
      {"plain",
       R"(<assemble_item object_id="2" instance_id="0" )" + good + R"( offset="0 0 0"/>)",
       {{2, kIdentityAtRows}}},
      {"attributes reversed", "<assemble_item " + good + R"( object_id="2"/>)", {}},
      {"eleven numbers", R"(<assemble_item object_id="2" transform="1 0 0 0 1 0 0 0 1 1 1"/>)", {}},
      {"thirteen numbers",
       R"(<assemble_item object_id="2" transform="1 0 0 0 1 0 0 0 1 1 1 1 1"/>)",
       {}},
      {"tabs",
       "<assemble_item object_id=\"2\" transform=\"1\t0\t0\t0\t1\t0\t0\t0\t1\t1\t1\t1\"/>",
       {}},
      {"line breaks do not separate either",
       "<assemble_item object_id=\"2\" transform=\"1 0 0 0 1 0 0 0 1 128\n128 10\"/>",
       {}},
      {"runs of spaces and pieces that are no number",
       R"(<assemble_item object_id="2" transform="  1 0 0 0 1 0 0 0 1  128 x 128 10 "/>)",
       {{2, kIdentityAtRows}}},
      {"non-finite numbers spoil the transform",
       R"(<assemble_item object_id="2" transform="1 0 0 0 1 0 0 0 1 nan 128 10"/>)",
       {}},
      {"numbers past the double range",
       R"(<assemble_item object_id="2" transform="1 0 0 0 1 0 0 0 1 1e999 128 10"/>)",
       {}},
      {"object id not digits", "<assemble_item object_id=\"+2\" " + good + "/>", {}},
      {"object id past 64 bits",
       "<assemble_item object_id=\"99999999999999999999\" " + good + "/>",
       {}},
      {"empty transform", R"(<assemble_item object_id="2" transform=""/>)", {}},
      {"attributes after the tag's end", R"(<assemble_item object_id="2">)" + good, {}},
      {"the later tag for an id wins",
       R"(<assemble_item object_id="2" transform="2 0 0 0 2 0 0 0 2 0 0 0"/>)"
       R"(<assemble_item object_id="2" )" +
           good + "/>",
       {{2, kIdentityAtRows}}},
      {"the last object id before the transform counts",
       R"(<assemble_item object_id="1" object_id="2" )" + good + "/>",
       {{2, kIdentityAtRows}}},
      {"a value may run past the tag's end to the next quote",
       R"(<assemble_item object_id="2" transform="1 0 0 0 1 0 0 0 1 128 128>10"/>)",
       {}},  // "128>10" is no number: eleven numbers
      {"names are matched as written", "<Assemble_Item object_id=\"2\" " + good + "/>", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAssembleTransforms(c.text), c.transforms) << c.name;
  }
  // Text that is not UTF-8 is not read.
  EXPECT_TRUE(parseAssembleTransforms("<assemble_item object_id=\"2\" " + good + "/>\xFF").empty());
}

// The expected values would also hold for a slow scan; it is the size of the input that makes
// rescanning show. The 50 000 tag starts of 29 characters make 1.45 million characters, and
// reading on to the end from each start would visit about 36 billion.
TEST(ParseAssembleTransforms, ScansHugeTagsInOnePass) {
  // One tag of about 200 000 characters, and one with many tag starts and no end.
  const std::string filler(200'000, 'a');
  const std::string longTag = R"(<assemble_item object_id="4" pad=")" + filler +
                              R"(" transform=")" + kIdentityAt + R"("/>)";
  // The object id must still be remembered when the transform turns up 200 000 characters later in
  // the same tag.
  EXPECT_EQ(parseAssembleTransforms(longTag),
            (std::map<std::int64_t, TransformRows>{{4, kIdentityAtRows}}));

  std::string starts;
  for (int i = 0; i < 50'000; ++i)
    starts += R"(<assemble_item object_id="1" )";
  EXPECT_TRUE(parseAssembleTransforms(starts).empty());
  std::string transforms = R"(<assemble_item object_id="1" )";
  // Each empty transform follows an object id and so looks like a match until its numbers are
  // counted. The scan has to give it up and go on from there without returning to the start of the
  // tag.
  for (int i = 0; i < 50'000; ++i)
    transforms += R"(transform="" object_id="1" )";
  EXPECT_TRUE(parseAssembleTransforms(transforms + "/>").empty());
}

std::string object(const std::string& id, const std::string& body) {
  return R"(<object id=")" + id + R"(">)" + body + "</object>";
}
// An empty body makes a part without an extruder of its own, the case in which the colour of the
// object is taken.
std::string part(const std::string& id, const std::string& body) {
  return R"(<part id=")" + id + R"(" subtype="normal_part">)" + body + "</part>";
}
std::string extruder(const std::string& n) {
  return metadata("extruder", n);
}

// Extruder numbers count from 1 in this list: 1 is red, 2 is green, and 0 or 3 has no colour.
constexpr const char* kTwoColours = R"({"filament_colour": ["#FF0000", "#00FF00"]})";
const Color kRed = Color::rgb(1, 0, 0);
const Color kGreen = Color::rgb(0, 1, 0);

TEST(ObjectColors, APartTakesItsOwnExtruderElseItsObjects) {
  // Object 1 is red and passes that on to part 11, while part 10 picks green. Extruders 0 and 3
  // give objects 2 and 3 no colour, so parts 20 and 30 get none either. In object 4 the extruder
  // inside the part with the bad id counts as the object's, which makes object 4 and its part 40
  // green.
  const auto colors = objectColors(
      config(object("1", extruder("1") + part("10", extruder("2")) + part("11", "")) +
             object("2", extruder("0") + part("20", "") + part("21", extruder("2"))) +
             object("3", extruder("3") + part("30", "")) +
             object("4", part("x", extruder("2")) + part("40", ""))),  // bad part id: object's
      kTwoColours);
  const std::map<std::int64_t, Color> objects{{1, kRed}, {4, kGreen}};
  const std::map<PartKey, Color> parts{
      {{1, 10}, kGreen}, {{1, 11}, kRed}, {{2, 21}, kGreen}, {{4, 40}, kGreen}};
  EXPECT_EQ(colors.objectColorByObjectID, objects);
  EXPECT_EQ(colors.partColorByPartKey, parts);
  // Parts without a colour, such as 20 and 30, are listed all the same, because colorOfComponent
  // looks a part up by its position in this list. Leaving one out would shift the parts behind it.
  // The part with the bad id has no entry.
  const std::map<std::int64_t, std::vector<std::int64_t>> partIDs{
      {1, {10, 11}}, {2, {20, 21}}, {3, {30}}, {4, {40}}};
  EXPECT_EQ(colors.partIDsByObjectID, partIDs);
}

// Colours of parts are keyed by object and part id together. In a single map keyed by the bare
// number, part 1 of object 2 would turn object 1 green.
TEST(ObjectColors, ObjectAndPartIdsNeverOverwriteEachOthersColours) {
  // Part 1 of object 2 shares its number with object 1, and part 5 belongs to two objects.
  const auto data = objectColors(
      config(object("1", extruder("1") + part("5", "")) +
             object("2", extruder("1") + part("1", extruder("2")) + part("5", extruder("2")))),
      kTwoColours);
  EXPECT_EQ(data.objectColorByObjectID, (std::map<std::int64_t, Color>{{1, kRed}, {2, kRed}}));
  EXPECT_EQ(data.partColorByPartKey,
            (std::map<PartKey, Color>{{{1, 5}, kRed}, {{2, 1}, kGreen}, {{2, 5}, kGreen}}));
}

TEST(ObjectColors, AnXmlErrorGivesNoExtrudersAndBadColoursShiftTheRest) {
  const std::string text = config(object("1", extruder("1") + part("2", extruder("1"))));
  // The cut falls inside the closing config tag, after the object and its part are complete, and
  // still nothing of them is kept.
  EXPECT_EQ(parseObjectAndPartExtruders(text.substr(0, text.size() - 3)), ObjectAndPartExtruders{});
  // "#GG0000" is dropped, so extruder 1 takes the next colour.
  const auto colors = objectColors(config(object("1", extruder("1"))),
                                   R"({"filament_colour": ["#GG0000", "#00FF00"]})");
  EXPECT_EQ(colors.objectColorByObjectID, (std::map<std::int64_t, Color>{{1, kGreen}}));
  // An entry that is no string empties the whole list, unlike a string that is no colour, which is
  // merely left out.
  EXPECT_TRUE(filamentColors(R"({"filament_colour": ["#FF0000", 1]})").empty());
}

// The second argument is a position in the object's part list, not a part id: position 0 of object
// 2 means part 1. Object 7 has a colour but no part list, and object 3 is not known at all.
TEST(PlateRenderData, ColourOfAComponentIsItsPartsElseItsObjects) {
  PlateRenderData data;
  data.objectColorByObjectID = {{1, kRed}, {7, kGreen}};
  data.partIDsByObjectID = {{1, {10, 11}}, {2, {1}}};
  data.partColorByPartKey = {{{1, 10}, kGreen}, {{2, 1}, kGreen}};
  EXPECT_EQ(data.colorOfComponent(1, 0), kGreen);
  EXPECT_EQ(data.colorOfComponent(1, 1), kRed);  // part without a colour: the object's
  EXPECT_EQ(data.colorOfComponent(1, 2), kRed);  // beyond the part list: the object's
  EXPECT_EQ(data.colorOfComponent(1, -1), kRed);
  EXPECT_EQ(data.colorOfComponent(2, 0), kGreen);
  EXPECT_EQ(data.colorOfComponent(7, 0), kGreen);
  EXPECT_EQ(data.colorOfComponent(3, 0), std::nullopt);
}

// The object and its part use different extruders, red and green, so a mix-up of the two colour
// maps would show in the loader test.
std::string bambuModelSettings() {
  return config(object("2", extruder("1") + part("1", extruder("2"))) +
                plate(metadata("plater_id", "1") + metadata("plater_name", "A") + instance("2")) +
                R"(<assemble><assemble_item object_id="2" instance_id="0" transform=")" +
                kIdentityAt + R"(" offset="0 0 0"/></assemble>)");
}
constexpr const char* kBambuProjectSettings =
    R"({"printable_area": ["0x0", "256x0", "256x256", "0x256"],)"
    R"( "filament_colour": ["#FF0000", "#00FF00"]})";

// Loads the package while standard output is captured, and sets lines to the number of timing
// lines printed. Google Test allows one capture at a time for the whole process, so this must not
// be called while another capture runs or from several threads.
std::optional<PlateRenderData> loadCapturingTiming(const PackageBytes& package, int& lines) {
  ::testing::internal::CaptureStdout();
  auto data = loadPlateRenderData(package);
  const std::string out = ::testing::internal::GetCapturedStdout();
  lines = 0;
  // Searching on from one character past the last match counts repeats as well, so a line printed
  // twice gives 2.
  for (std::size_t at = out.find("loadPlateRenderData: seconds="); at != std::string::npos;
       at = out.find("loadPlateRenderData: seconds=", at + 1)) {
    ++lines;
  }
  return data;
}

TEST(LoadPlateRenderData, ReadsABambuProject) {
  int lines = 0;
  const auto data = loadCapturingTiming(
      makePackage({{"Metadata/model_settings.config", bambuModelSettings()},
                   {"Metadata/project_settings.config", kBambuProjectSettings}}),
      lines);
  EXPECT_EQ(lines, 1);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->plates, (std::vector<PlateInfo>{{1, "A", {2}}}));
  EXPECT_EQ(data->printableArea.size(), 4u);
  EXPECT_EQ(data->assembleTransformsByObjectID,
            (std::map<std::int64_t, TransformRows>{{2, kIdentityAtRows}}));
  EXPECT_EQ(data->objectColorByObjectID, (std::map<std::int64_t, Color>{{2, kRed}}));
  EXPECT_EQ(data->partColorByPartKey, (std::map<PartKey, Color>{{{2, 1}, kGreen}}));
  EXPECT_EQ(data->partIDsByObjectID, (std::map<std::int64_t, std::vector<std::int64_t>>{{2, {1}}}));
}

// Runs the same expectation on a package with PrusaSlicer data alone and on one that also holds
// Bambu members.
TEST(LoadPlateRenderData, FallsBackToPrusaSlicerObjectColours) {
  const std::string prusaModel =
      R"(<config><object id="1"><metadata type="object" key="extruder" value="2"/></object>)"
      R"(<object id="3"/></config>)";
  const Members prusa{{"Metadata/Slic3r_PE.config", "; filament_colour = #FF0000;#00FF00\n"},
                      {"Metadata/Slic3r_PE_model.config", prusaModel}};
  // A Bambu project without a usable printable area is no Bambu plate data.
  Members mixed = prusa;
  mixed.push_back({"Metadata/model_settings.config", bambuModelSettings()});
  // Two points are fewer than the three a printable area needs. The comparison with expected
  // covers the whole struct, so it also shows that no plate or transform from the Bambu model
  // settings slips through.
  mixed.push_back({"Metadata/project_settings.config", R"({"printable_area": ["0x0", "1x1"]})"});
  for (const auto& members : {prusa, mixed}) {
    int lines = 0;
    const auto data = loadCapturingTiming(makePackage(members), lines);
    EXPECT_EQ(lines, 1);
    ASSERT_TRUE(data);
    PlateRenderData expected;
    // Object 3 names no extruder: PrusaSlicer prints it with the first.
    expected.objectColorByObjectID = {{1, kGreen}, {3, kRed}};
    EXPECT_EQ(*data, expected);
  }
}

TEST(LoadPlateRenderData, GivesNothingWithoutSlicerData) {
  const Members noObjects{{"Metadata/Slic3r_PE.config", "; filament_colour = #FF0000\n"},
                          {"Metadata/Slic3r_PE_model.config", "<config/>"}};
  const Members plain{{"3D/3dmodel.model", "<model/>"}};
  const Members bambuWithoutSettings{{"Metadata/model_settings.config", bambuModelSettings()}};
  // In order: a PrusaSlicer model config without objects, a package without slicer members, Bambu
  // model settings without project settings, and bytes that are no archive.
  for (const auto& package : {makePackage(noObjects), makePackage(plain),
                              makePackage(bambuWithoutSettings), bytesPackage("not a zip")}) {
    int lines = 0;
    EXPECT_FALSE(loadCapturingTiming(package, lines));
    EXPECT_EQ(lines, 1);  // the timing line is printed on every call
  }
}

TEST(LoadPlateRenderData, LoadersShareOnePackageAcrossThreads) {
  const auto package =
      makePackage({{"Metadata/model_settings.config", bambuModelSettings()},
                   {"Metadata/project_settings.config", kBambuProjectSettings},
                   {"Metadata/slice_info.config",
                    "<config><plate><metadata key=\"prediction\" value=\"9\"/>"
                    "</plate></config>"},
                   {"Metadata/Slic3r_PE.config", "; filament_colour = #FF0000\n"},
                   {"Metadata/Slic3r_PE_model.config", "<config><object id=\"1\"/></config>"}});
  ::testing::internal::CaptureStdout();
  // Results loaded on one thread serve as the reference for the threads below. The capture starts
  // before them and ends after the joins, as standard output is shared by the whole process.
  const auto plates = loadPlateRenderData(package);
  const auto summary = loadSlicerInfo(package);
  const auto prusa = loadPrusaObjectColors(package);
  std::vector<std::thread> threads;
  std::vector<int> agreed(8, 0);
  for (std::size_t i = 0; i < agreed.size(); ++i) {
    // The index is captured by value because the loop changes it. Each thread writes its own
    // element of agreed, so no lock is needed, and the joins come before the elements are read.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        // Adds 1 for a round in which all three loaders match the reference, so a thread without a
        // mismatch ends at 20.
        agreed[i] += loadPlateRenderData(package) == plates && loadSlicerInfo(package) == summary &&
                     loadPrusaObjectColors(package) == prusa;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  (void)::testing::internal::GetCapturedStdout();
  // Checked after the joins, because a failed ASSERT returns at once and destroying a thread that
  // is still joinable ends the program.
  ASSERT_TRUE(plates && summary && prusa);
  EXPECT_EQ(summary->totalPrintSeconds, 9);
  EXPECT_EQ(agreed, std::vector<int>(8, 20));
}

}  // namespace
}  // namespace vf::threemf
