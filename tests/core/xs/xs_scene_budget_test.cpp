// The budget of one XS scene: text cut to the characters granted, huge text costing more of
// them, paths left out once the points or the path data to parse run out, one budget over all
// canvases of a scene, and each limit logged once.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/xs/xs_scene_builder.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

const Color kRed = Color::rgb(1, 0, 0);
const std::string kTextLimitLine =
    "error: text limit of 10 characters reached — further text is cut";
const std::string kPathLimitLine =
    "error: path limit of 100 points reached — further paths are left out";
// 10,000 characters of the budget a character: 20 of them take all 200,000.
constexpr std::string_view kHugeSize = "1e10";

std::string textElement(std::string_view kind, const std::string& text,
                        std::string_view fontSize = "12") {
  std::string style(kStyle);
  style.replace(style.find("12"), 2, fontSize);
  std::string json = withMember(fullElement(kind == "text" ? K::text : K::text3d, kind), "text",
                                "\"" + text + "\"");
  return withMember(json, "style", style);
}

XSDisplayText flatText(const std::string& text, std::string_view fontSize = "12") {
  return *decodeElement(textElement("text", text, fontSize)).text();
}

XSDisplayPath path(std::string_view dPath) {
  return *decodeElement(pathJSON("p", dPath, R"("width":10,"height":10)")).path();
}

std::size_t textVertexCount(const std::shared_ptr<scene::Node>& container) {
  return vertices(*container->childNodes()[0]).size();
}

TEST(XSSceneBudgetTest, TextIsCutAndPathsLeftOutWithOneLogLineEach) {
  XSPackage package = XSPackageWriter().open();
  std::vector<std::shared_ptr<scene::Node>> text;
  std::vector<std::shared_ptr<scene::Node>> paths;
  std::size_t pointsLeft = 0;
  const auto lines = categoryLines("XSSceneBuilder", [&] {
    LaserSceneBudget budget = XSSceneBuilder::makeSceneBudget(10, 100);
    for (int i = 0; i < 3; ++i)
      text.push_back(XSSceneBuilder::makeTextNode(flatText("abcdefgh"), kRed, budget));
    // 30 characters of data could give 120 points: not parsed, and no placeholder either.
    for (const std::string_view dPath : {"M0 0 L10 0", "M0 0 L1 1 L2 2 L3 3 L4 4 L5 5 ",
                                         "M0 0 L1 1 L2 2 L3 3 L4 4 L5 5 ", "M0 0 L10 0"})
      paths.push_back(XSSceneBuilder::makePathNode(path(dPath), package, kRed, budget));
    pointsLeft = budget.pathPointsLeft();
  });
  EXPECT_EQ(lines, (std::vector<std::string>{kTextLimitLine, kPathLimitLine}));

  ASSERT_NE(text[0], nullptr);  // 8 of 10
  ASSERT_NE(text[1], nullptr);  // cut to the first 2
  EXPECT_EQ(text[2], nullptr);  // none left
  LaserSceneBudget fresh;
  EXPECT_EQ(textVertexCount(text[1]),
            textVertexCount(XSSceneBuilder::makeTextNode(flatText("ab"), kRed, fresh)));
  EXPECT_LT(textVertexCount(text[1]), textVertexCount(text[0]));

  EXPECT_NE(paths[0], nullptr);
  EXPECT_EQ(paths[1], nullptr);
  EXPECT_EQ(paths[2], nullptr);
  EXPECT_NE(paths[3], nullptr);  // short data still fits in what is left
  EXPECT_EQ(pointsLeft, 96u);
}

TEST(XSSceneBudgetTest, PathsNamingOneStoredEntryParseAtMostThePathDataBudget) {
  // Moves flatten to no points: only the characters parsed bound the work of many paths that
  // name one entry. The entry is 49 characters and draws one line of 2 points.
  std::string data;
  for (int i = 0; i < 9; ++i)
    data += "M0 0 ";
  data += "L1 1";
  const std::string ref = R"("vectorRef":{"vectorHash":"h","bucketType":"PATH"})";
  XSPackage package =
      XSPackageWriter().vector("PATH", 0, R"({"entries":{"h":")" + data + R"("}})").open();
  const XSDisplayPath named = *decodeElement(pathJSON("p", "", ref)).path();
  std::vector<std::string> notes;
  LaserSceneBudget budget(
      kMaxSceneTextCharacters, kMaxScenePathPoints,
      [&](const std::string& line) { notes.push_back(line); }, 120);
  std::vector<bool> drawn;
  for (int i = 0; i < 4; ++i)
    drawn.push_back(XSSceneBuilder::makePathNode(named, package, kRed, budget) != nullptr);
  EXPECT_EQ(drawn, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(notes, std::vector<std::string>{
                       "path data limit of 120 characters reached — further paths are left out"});
  EXPECT_EQ(budget.pathPointsLeft(), kMaxScenePathPoints - 4);
}

TEST(XSSceneBudgetTest, HugeTextDrawsOnlyWhatItsCostAllows) {
  // 20,000 "@" at 10^10 points would be over a hundred million vertices.
  LaserSceneBudget full;
  const auto node =
      XSSceneBuilder::makeTextNode(flatText(std::string(20'000, '@'), kHugeSize), kRed, full);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(full.textCharactersLeft(), 0u);
  LaserSceneBudget fresh;
  EXPECT_EQ(textVertexCount(node), 20 * textVertexCount(XSSceneBuilder::makeTextNode(
                                            flatText("@", kHugeSize), kRed, fresh)));
}

TEST(XSSceneBudgetTest, OneBudgetSpansAllCanvasesOfAScene) {
  // 21 huge characters: 20 are drawn and the limit is reached; later text has nothing left.
  const std::string huge(21, '@');
  XSPackage package = XSPackageWriter()
                          .canvas("a", canvasJSON("a", "A", {0}))
                          .chunk("a", 0, chunkJSON("a", 0, {textElement("text", huge, kHugeSize)}))
                          .canvas("b", canvasJSON("b", "B", {0}))
                          .chunk("b", 0, chunkJSON("b", 0, {textElement("text", "abc")}))
                          .open();
  XSProjectDTO project;
  project.modules.canvases = {"a", "b"};
  const std::string limitLine =
      "error: text limit of 200000 characters reached — further text is cut";
  std::vector<std::string> flatLines;
  flatLines = categoryLines("XSSceneBuilder", [&] {
    XSSceneBuilder::makeScene(package, project, std::nullopt, XCSColorScene());
  });
  EXPECT_EQ(std::count(flatLines.begin(), flatLines.end(), limitLine), 1);
  EXPECT_EQ(std::count(flatLines.begin(), flatLines.end(), "debug: Canvas[0] rendered=1 skipped=0"),
            1);
  EXPECT_EQ(std::count(flatLines.begin(), flatLines.end(), "debug: Canvas[1] rendered=0 skipped=1"),
            1);

  // The 3D text of a 3D canvas draws within the budget too.
  const std::string canvas = canvas3DJSON("c", 0, 0, 0, 300, 200, 10);
  std::vector<XSAnyDisplay> displays;
  displays.push_back(decodeElement(textElement("text3d", huge, kHugeSize)));
  displays.push_back(decodeElement(textElement("text3d", "abc")));
  std::shared_ptr<scene::Scene> scene;
  const auto lines3D = categoryLines("XSSceneBuilder", [&] {
    scene = XSSceneBuilder::make3DCanvasScene(
        decodeXSCanvasDescriptor(std::as_bytes(std::span(canvas.data(), canvas.size()))), displays,
        package, XCSColorScene());
  });
  EXPECT_EQ(lines3D, std::vector<std::string>{limitLine});
  const auto names = childNames(*scene->rootNode());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.starts_with("text3d_"); }),
            1);
}

}  // namespace
}  // namespace vf
