/*
 * Loads fixture projects through XCSFileLoader and checks the result, the lines printed on the way
 * and the errors thrown. Most loads write a project to a temporary folder and pass through load(),
 * which ties the result to the output of that one load. The layer and material tests skip the
 * loader and call makeXCSFileInfo or xcsMaterialId on a decoded document. GoogleTest allows one
 * capture of standard output at a time, so each has to be closed before the next begins, also when
 * a load throws.
 */
#include "core/xcs/xcs_file_loader.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "core/viewer/model_colors.h"
#include "core/xcs/xcs_model_file_type.h"
#include "platform/io/read_file.h"
#include "tests/core/xcs/scene_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_lines.h"

namespace vf {
namespace {

namespace fx = testing::xcs;
using testing::TempFolder;

using vf::testing::linesOf;

struct Loaded {
  SceneLoadResult result;
  std::vector<std::string> lines;
};

Loaded load(const Url& url) {
  ::testing::internal::CaptureStdout();
  try {
    // get() waits for the load to finish and rethrows its exception here, so the output is
    // complete when the capture is read on the next line.
    auto result = XCSFileLoader().loadScene(url, ColorMode::fullColor, XCSColorScene()).get();
    return {std::move(result), linesOf(::testing::internal::GetCapturedStdout())};
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    // The capture is closed before rethrowing; left open, it would make the next CaptureStdout
    // abort the test program.
    throw;
  }
}

// The reference points into the result's file information, so the result has to outlive it.
const XCSFileInfo& infoOf(const SceneLoadResult& result) {
  EXPECT_TRUE(result.fileInfo.has_value());
  EXPECT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::xcs);
  return *result.fileInfo->asXCS();
}

TEST(XCSFileLoaderTest, FlatProjectLoadsWithItsInformation) {
  TempFolder folder;
  const std::string json =
      fx::document(
          {fx::canvas("cv1", "Top", {fx::element("PATH", "p1"), fx::element("RECT", "r1")})})
          .json();
  const Loaded loaded = load(folder.write("flat.xcs", json));
  ASSERT_GE(loaded.lines.size(), 3u);
  EXPECT_EQ(loaded.lines[0], "[XCS] loadScene: flat.xcs");
  EXPECT_EQ(loaded.lines[1], "[XCS] rawData: " + std::to_string(json.size()) + " bytes");
  // The brackets list the number of elements of each canvas, here one canvas with 2.
  EXPECT_EQ(loaded.lines[2], "[XCS] parsed OK: extId=P2S canvases=1 displays=[2]");
  EXPECT_EQ(loaded.lines[3], "[XCS] makeScene: extId=P2S canvases=1");

  // In order: device name, material id, canvas count, whether it is 3D, and the layers. Both
  // elements carry the same layer tag, so they make one row with a count of 2.
  EXPECT_EQ(infoOf(loaded.result),
            (XCSFileInfo{"xTool P2S", 7, 1, false, {{"Engrave", "#fe0002", 2, true}}}));
  ASSERT_TRUE(loaded.result.capabilities.has_value());
  EXPECT_EQ(*loaded.result.capabilities, XCSModelFileType());
  EXPECT_TRUE(loaded.result.colorController->entries.empty());
  EXPECT_NE(loaded.result.scene, nullptr);
}

TEST(XCSFileLoaderTest, ThreeDProjectGetsThe3DType) {
  TempFolder folder;
  auto threeD = fx::canvas("cv1", "Solid", {fx::element("TEXT_3D", "t1")});
  // This canvas-level entry is what makes the canvas 3D for the scene and the controls. The next
  // test leaves it out and gets the flat type despite its 3D element.
  threeD.set("extendInfo", fx::extendInfo3D());
  const Loaded loaded = load(folder.write("solid.xcs", fx::document({threeD}).json()));
  EXPECT_TRUE(infoOf(loaded.result).is3D);
  EXPECT_EQ(*loaded.result.capabilities, XCS3DModelFileType());
  // The false keeps the search to direct children, so the cube has to hang from the root itself.
  EXPECT_NE(loaded.result.scene->rootNode()->childNode("materialCube", false), nullptr);
}

TEST(XCSFileLoaderTest, ThreeDElementsOnAFlatCanvasKeepTheFlatControls) {
  // The scene draws such a canvas as a plate, so the controls are the flat ones; the
  // information still says the project is 3D.
  TempFolder folder;
  const Loaded loaded = load(folder.write(
      "mixed.xcs", fx::document({fx::canvas("cv1", "A", {fx::element("MODEL_3D", "m1")})}).json()));
  EXPECT_TRUE(infoOf(loaded.result).is3D);
  EXPECT_EQ(*loaded.result.capabilities, XCSModelFileType());
  // The plate is looked for one level further down, under the first child of the root.
  EXPECT_NE(loaded.result.scene->rootNode()->childNodes()[0]->childNode("plateFillNode", false),
            nullptr);
  // The model counts towards no layer.
  EXPECT_EQ(infoOf(loaded.result).layers,
            (std::vector<XCSLayerInfo>{{"Engrave", "#fe0002", 0, true}}));
}

TEST(XCSFileLoaderTest, EmptyProjectLoads) {
  TempFolder folder;
  const Loaded loaded = load(folder.write("empty.xcs", fx::document({}).json()));
  EXPECT_EQ(loaded.lines[2], "[XCS] parsed OK: extId=P2S canvases=0 displays=[]");
  // Without a canvas there is no material id and no layer row, and the controls are the flat ones.
  EXPECT_EQ(infoOf(loaded.result), (XCSFileInfo{"xTool P2S", std::nullopt, 0, false, {}}));
  EXPECT_EQ(*loaded.result.capabilities, XCSModelFileType());
}

TEST(XCSFileLoaderTest, LayerRowsSumOverCanvasesInKeyOrder) {
  auto first =
      fx::canvas("a", "A",
                 {fx::element("PATH", "1"), fx::element("RECT", "2"), fx::element("LINE", "3"),
                  fx::element("CIRCLE", "4").setText("layerTag", "#000000"),
                  fx::element("STAR", "5").setText("layerTag", "#123456")});
  // The order fields disagree with the key order on purpose of the check: by order #fe0002 would
  // come first, by key #000000 does.
  first.set("layerData", R"({"#fe0002":{"name":"{Engrave}","order":1,"visible":true},)"
                         R"("#000000":{"name":"Cut {A} {B}","order":2,"visible":false},)"
                         R"("#ffffff":{"name":"Unused","order":3,"visible":true}})");
  auto second = fx::canvas("b", "B", {fx::element("PATH", "6"), fx::element("TEXT", "7")});
  second.set("layerData", R"({"#fe0002":{"name":"Later","order":1,"visible":false}})");
  const auto info = makeXCSFileInfo(decodeXCSDocument(fx::document({first, second}).json()));
  // For #fe0002 canvas a has three elements (PATH, RECT, LINE) and canvas b two, which gives 5.
  // Name and visibility come from the later canvas. The star's tag has no entry in layerData, so
  // it is counted nowhere, while the unused layer keeps its row with 0. Braces are dropped from
  // the names.
  EXPECT_EQ(info.layers, (std::vector<XCSLayerInfo>{{"Cut A B", "#000000", 1, false},
                                                    {"Later", "#fe0002", 5, false},
                                                    {"Unused", "#ffffff", 0, true}}));
  EXPECT_EQ(info.canvasCount, 2);
}

TEST(XCSFileLoaderTest, MaterialIdComesFromTheFirstEntrysOwnMode) {
  struct Case {
    const char* name;
    const char* value;
    std::optional<std::int64_t> material;
  };
  // The map is stored as a list of [key, value] pairs. The mode named in the first pair picks the
  // entry of its data that holds the material. If any step is missing the answer is nullopt, even
  // when a later pair has a material, and 0 is a real id that must not be taken for a missing one.
  const Case cases[] = {
      {"own mode", R"([["a",{"mode":"M","data":{"M":{"material":12}}}]])", 12},
      {"material 0 stays 0", R"([["a",{"mode":"M","data":{"M":{"material":0}}}]])", 0},
      {"no entry for its mode",
       R"([["a",{"mode":"M","data":{"N":{"material":3}}}],["b",{"mode":"N","data":{"N":{"material":4}}}]])",
       std::nullopt},
      {"no data", R"([["a",{"mode":"M"}]])", std::nullopt},
      {"no material", R"([["a",{"mode":"M","data":{"M":{}}}]])", std::nullopt},
      {"empty list", "[]", std::nullopt},
      {"empty first entry", R"([[],["b",{"mode":"M","data":{"M":{"material":4}}}]])", std::nullopt},
      {"first pair of a two-pair entry",
       R"([["a",{"mode":"M","data":{"M":{"material":5}}},"b",{"mode":"M","data":{"M":{"material":6}}}]])",
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = fx::document({});
    // Replaces the fixture's whole device entry, so the case's value is the sole source of a
    // material id.
    document.set("device",
                 std::string(R"({"id":"d","data":{"dataType":"Map","value":)") + c.value + "}}");
    const std::string json = document.json();
    EXPECT_EQ(xcsMaterialId(decodeXCSDocument(json)), c.material);
  }
}

TEST(XCSFileLoaderTest, InvalidDocumentsFailWithTheParseError) {
  TempFolder folder;
  // An empty file, an array, an object with the wrong contents and plain text all have to end in
  // the same message, whether or not they parse as JSON.
  const char* bodies[] = {"", "[]", "{\"canvasId\":1}", "not json"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    ::testing::internal::CaptureStdout();
    try {
      XCSFileLoader().loadSceneNow(folder.write("bad.xcs", body), ColorMode::fullColor,
                                   XCSColorScene());
      ::testing::internal::GetCapturedStdout();
      // The capture is already closed at this point, so the failure message reaches the real
      // output.
      FAIL() << "loaded";
    } catch (const XCSParseError& error) {
      const auto lines = linesOf(::testing::internal::GetCapturedStdout());
      EXPECT_EQ(error.localizedDescription(), "The XCS file does not contain valid JSON.");
      // Loading stops at the parse failure: after the usual two opening lines come the decoder's
      // error and the summary. The error's wording depends on the body, so its prefix alone is
      // checked.
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_TRUE(lines[2].starts_with("Error: ")) << lines[2];
      EXPECT_EQ(lines[3], "[XCS] parse FAILED: invalidJSON");
    }
  }
}

TEST(XCSFileLoaderTest, BytesLoadLikeTheirFile) {
  // The in-memory load gives what the file's load gives, from the "rawData" line on.
  TempFolder folder;
  auto solid = fx::canvas("c3", "Solid", {fx::element("MODEL_3D", "m1")});
  solid.set("extendInfo", fx::extendInfo3D());
  // One flat and one 3D project, so that both kinds of scene are compared.
  const std::string projects[] = {
      fx::document({fx::canvas("cv1", "Top", {fx::element("PATH", "p1")})}).json(),
      fx::document({solid}).json()};
  for (const std::string& json : projects) {
    const Loaded fromFile = load(folder.write("same.xcs", json));
    ::testing::internal::CaptureStdout();
    // The span is a view of json's characters, so json has to stay alive and unchanged during the
    // call.
    const SceneLoadResult fromBytes = XCSFileLoader::loadBytes(
        std::as_bytes(std::span(json.data(), json.size())), XCSColorScene());
    const auto lines = linesOf(::testing::internal::GetCapturedStdout());
    // The file's first line names the file, which a load from memory cannot do, so the comparison
    // starts at the second.
    EXPECT_EQ(lines, std::vector<std::string>(fromFile.lines.begin() + 1, fromFile.lines.end()));
    EXPECT_EQ(fromBytes.fileInfo, fromFile.result.fileInfo);
    EXPECT_EQ(fromBytes.capabilities, fromFile.result.capabilities);
    // The two loads build separate nodes, so the number of children is compared instead of the
    // nodes.
    EXPECT_EQ(fromBytes.scene->rootNode()->childNodes().size(),
              fromFile.result.scene->rootNode()->childNodes().size());
  }
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(XCSFileLoader::loadBytes({}, XCSColorScene()), XCSParseError);
  // The size is printed before parsing, so the line appears even for an empty input that then
  // throws.
  EXPECT_EQ(linesOf(::testing::internal::GetCapturedStdout()).front(), "[XCS] rawData: 0 bytes");
}

TEST(XCSFileLoaderTest, UnreadableFilesFailWithTheReadError) {
  TempFolder folder;
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(XCSFileLoader().loadSceneNow(Url::fromLocalPath(folder.path() / "missing.xcs"),
                                            ColorMode::fullColor, XCSColorScene()),
               io::FileReadError);
  // A folder exists but cannot be read as a file, and has to fail just like a missing path.
  EXPECT_THROW(XCSFileLoader().loadSceneNow(Url::fromLocalPath(folder.path()), ColorMode::fullColor,
                                            XCSColorScene()),
               io::FileReadError);
  EXPECT_EQ(linesOf(::testing::internal::GetCapturedStdout()).size(), 2u);  // the loadScene lines
}

}  // namespace
}  // namespace vf
