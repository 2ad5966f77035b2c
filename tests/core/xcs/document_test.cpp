// Canvases (the displays retry), the device block, the document root and decodeXCSDocument.

#include <gtest/gtest.h>

#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"
#include "tests/core/xcs/decode_helpers.h"
#include "tests/core/xcs/xcs_fixtures.h"

namespace vf::xcs {
namespace {

using testing::canvasObject;
using testing::decodeError;
using testing::decodeJson;
using testing::documentObject;
using testing::elementObject;
using Kind = json::DecodingError::Kind;

// A valid PATH element, used below both as an array entry and as a bare value.
const std::string kPath = elementObject(DisplayTypeName::path).text();

TEST(XcsCanvas, DecodesLayersGroupsAndElementsInOrder) {
  // The layers are written so that sorting by key or by the order member would put "#00c715"
  // first; only document order keeps "#fe0002" in front.
  const auto canvas =
      decodeJson(canvasObject({kPath, elementObject(DisplayTypeName::circle).text()})
                     .set("layerData", R"({"#fe0002":{"name":"A","order":2,"visible":true},)"
                                       R"("#00c715":{"name":"B","order":1,"visible":false}})")
                     .set("groupData", R"({"g1":{"groupName":"G","groupTag":"t","visible":true,)"
                                       R"("enableTransform":false,"zOrder":3}})")
                     .text(),
                 decodeCanvas);
  EXPECT_EQ(canvas.id, "cv1");
  EXPECT_EQ(canvas.title, "{1}  Top");
  ASSERT_EQ(canvas.layerData.size(), 2u);
  EXPECT_EQ(canvas.layerData.front().first, "#fe0002");  // document order
  EXPECT_EQ(canvas.layerData.find("#00c715")->order, 1);
  EXPECT_EQ(canvas.groupData.find("g1")->zOrder, 3.0);
  ASSERT_EQ(canvas.displays.size(), 2u);
  EXPECT_EQ(canvas.displays[0].type(), DisplayTypeName::path);
  EXPECT_EQ(canvas.displays[1].type(), DisplayTypeName::circle);
  EXPECT_FALSE(canvas.extendInfo);

  // An empty array and an empty title are valid values; neither counts as missing.
  EXPECT_TRUE(decodeJson(canvasObject({}).text(), decodeCanvas).displays.empty());
  EXPECT_EQ(decodeJson(canvasObject({}).set("title", "\"\"").text(), decodeCanvas).title, "");
  // An empty extendInfo object yields a present block with default members, unlike the absent
  // member above, which yields none.
  const auto info = decodeJson(canvasObject({}).set("extendInfo", "{}").text(), decodeCanvas);
  EXPECT_EQ(info.extendInfo, CanvasDTO::ExtendInfo{});
}

// When displays holds an object instead of an array, the decoder tries again and reads it as one
// element. The failed array attempt leaves no printed line, because it stops before any element
// decoder runs.
TEST(XcsCanvas, DisplaysFallBackToOneSingleElement) {
  DiagnosticLineCapture capture;
  const auto single = decodeJson(canvasObject({}).set("displays", kPath).text(), decodeCanvas);
  ASSERT_EQ(single.displays.size(), 1u);
  EXPECT_EQ(single.displays[0].type(), DisplayTypeName::path);
  EXPECT_TRUE(capture.lines().empty());
}

// Counts the lines printed by the two attempts at displays. A line comes from the element decoder,
// so the count tells how many times that decoder ran and failed.
TEST(XcsCanvas, DisplayFailuresPrintTheLinesOfBothAttempts) {
  const std::string ellipse =
      elementObject(DisplayTypeName::rect).set("type", "\"ELLIPSE\"").text();
  struct Case {
    std::string canvas;
    Kind kind;
    std::size_t lines;
    const char* comment;
  };
  // In the bad entry case the path decodes, the ellipse fails and prints, and then the retry reads
  // the whole array as one element and prints again. The retry's error is the one thrown, hence
  // typeMismatch rather than dataCorrupted.
  const Case cases[] = {
      {canvasObject({}).erase("displays").text(), Kind::keyNotFound, 0,
       "missing: the element decoder never runs"},
      {canvasObject({}).set("displays", "null").text(), Kind::valueNotFound, 1,
       "null: the array attempt fails quietly, the single attempt prints"},
      {canvasObject({kPath, ellipse}).text(), Kind::typeMismatch, 2,
       "a bad entry: its own line, then the retry's type mismatch"},
      {canvasObject({}).set("displays", "7").text(), Kind::typeMismatch, 1, "a number"},
  };
  for (const auto& c : cases) {
    DiagnosticLineCapture capture;
    const auto error = decodeError(c.canvas, decodeCanvas);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment;
    ASSERT_EQ(capture.lines().size(), c.lines) << c.comment;
    // The missing member prints nothing, and back() on an empty vector would be undefined.
    if (c.lines > 0) {
      EXPECT_EQ(capture.lines().back(), error->description()) << c.comment;
    }
  }
  DiagnosticLineCapture capture;
  const auto error = decodeError(canvasObject({kPath, ellipse}).text(), decodeCanvas);
  // The thrown path has no index, since it belongs to the retry. Only the first printed line names
  // the failing entry, displays[1].type.
  EXPECT_EQ(error->pathText(), "displays");
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].rfind("dataCorrupted at displays[1].type: Cannot initialize "
                                     "DisplayTypeName from invalid String value \"ELLIPSE\".",
                                     0),
            0u)
      << capture.lines()[0];
  EXPECT_EQ(capture.lines()[1],
            "typeMismatch(object) at displays: Expected an object but found "
            "an array.");
}

TEST(XcsCanvas, StrictMembersAndTheConsumableDefaults) {
  struct Case {
    std::string canvas;
    // No value here means that the canvas must decode.
    std::optional<std::string> failsOn;  // the debug description or path expected
    const char* comment;
  };
  // Wraps a consumable block in an otherwise valid canvas, so the rows below vary only that block.
  const auto with3d = [](const std::string& consumable) {
    return canvasObject({})
        .set("extendInfo", R"({"type":"3d","consumable":)" + consumable + "}")
        .text();
  };
  // Position members may be absent or null, but the sizes are required and a value of the wrong
  // type still fails. The row without groupData and layerData fixes the reading order: the error
  // names layerData, so that member is looked up first.
  const Case cases[] = {
      {canvasObject({}).erase("title").text(), "No value associated with key \"title\".",
       "no title"},
      {canvasObject({}).set("title", "null").text(), "title", "null title"},
      {canvasObject({}).erase("groupData").text(), "No value associated with key \"groupData\".",
       "no groupData"},
      {canvasObject({}).erase("groupData").erase("layerData").text(),
       "No value associated with key \"layerData\".", "layerData is read first"},
      {canvasObject({})
           .set("layerData", R"({"#f":{"name":"n","order":1.5,"visible":true}})")
           .text(),
       "layerData[\"#f\"].order", "fractional order"},
      {canvasObject({}).set("layerData", R"({"#f":{"name":"n","order":1,"visible":1}})").text(),
       "layerData[\"#f\"].visible", "visible as 1"},
      {with3d(R"({"sizeX":300,"sizeY":200,"sizeZ":5})"), std::nullopt, "no position"},
      {with3d(R"({"z":null,"sizeX":300,"sizeY":200,"sizeZ":5})"), std::nullopt, "z null"},
      {with3d(R"({"x":"1","sizeX":300,"sizeY":200,"sizeZ":5})"), "extendInfo.consumable.x",
       "x as text"},
      {with3d(R"({"sizeX":300,"sizeY":200})"), "No value associated with key \"sizeZ\".",
       "no sizeZ"},
      {canvasObject({}).set("extendInfo", R"({"type":3})").text(), "extendInfo.type",
       "a numeric kind"},
  };
  for (const auto& c : cases) {
    const auto error = decodeError(c.canvas, decodeCanvas);
    EXPECT_EQ(error.has_value(), c.failsOn.has_value()) << c.comment;
    if (error && c.failsOn) {
      // Either text may match because the two failures are told apart differently: a missing key
      // is named in the description, while a bad value is located by its path, such as
      // layerData["#f"].order.
      EXPECT_TRUE(error->debugDescription() == *c.failsOn || error->pathText() == *c.failsOn)
          << c.comment << ": " << error->description();
    }
  }
  // Only y is given, so x and z fall back to 0 while y keeps its 20.
  const auto block =
      decodeJson(with3d(R"({"y":20,"sizeX":300,"sizeY":200,"sizeZ":5})"), decodeCanvas)
          .extendInfo->consumable;
  EXPECT_EQ(block, (CanvasDTO::ExtendInfo::Consumable{0, 20, 0, 300, 200, 5}));
}

// The list is one flat array in which keys and values alternate, as in ["cv1", {...}, "cv2",
// {...}]. These cases fix how it is paired up, what happens to leftovers and duplicates, and when
// a type is checked.
TEST(XcsDevice, PairListsReadWholePairsInDocumentOrder) {
  const std::string entry = R"({"mode":"LASER_PLANE"})";
  const std::string other = R"({"mode":"LASER_CYLINDER","data":{"LASER_CYLINDER":{"material":3}}})";
  // Flattens the pairs to texts such as "a=LASER_PLANE", so one comparison covers keys, values and
  // order.
  const auto keys = [](const DeviceDTO::DataValues& values) {
    std::vector<std::string> out;
    for (const auto& [key, value] : values.value)
      out.push_back(key + "=" + value.mode);
    return out;
  };
  using Keys = std::vector<std::string>;
  // Fewer than two elements make no pair. The lone 1 passes although it could not be a key,
  // because nothing is read until a whole pair is present.
  EXPECT_EQ(keys(decodeJson("[]", decodeDataValues)), Keys{});
  EXPECT_EQ(keys(decodeJson(R"(["a"])", decodeDataValues)), Keys{});
  EXPECT_EQ(keys(decodeJson("[1]", decodeDataValues)), Keys{});
  EXPECT_EQ(keys(decodeJson(R"(["cv1",)" + entry + "]", decodeDataValues)),
            Keys{"cv1=LASER_PLANE"});
  EXPECT_EQ(keys(decodeJson(R"(["a",)" + entry + ",7]", decodeDataValues)),
            Keys{"a=LASER_PLANE"});  // an odd last element is never read
  // The keys are given as b, then a, so a container sorted by key would fail here.
  EXPECT_EQ(keys(decodeJson(R"(["b",)" + entry + R"(,"a",)" + other + "]", decodeDataValues)),
            (Keys{"b=LASER_PLANE", "a=LASER_CYLINDER"}));
  EXPECT_EQ(keys(decodeJson(R"(["a",)" + entry + R"(,"b",)" + entry + R"(,"a",)" + other + "]",
                            decodeDataValues)),
            (Keys{"a=LASER_CYLINDER", "b=LASER_PLANE"}));  // the later value, the first place

  // With a whole pair present the key is read and must be a string, so the same 1 that passed
  // alone now fails.
  EXPECT_EQ(decodeError(R"([1,)" + entry + "]", decodeDataValues)->kind(), Kind::typeMismatch);
  EXPECT_EQ(decodeError(R"([null,)" + entry + "]", decodeDataValues)->kind(), Kind::valueNotFound);
  EXPECT_EQ(decodeError(R"({"a":)" + entry + "}", decodeDataValues)->kind(), Kind::typeMismatch);
  // The path counts array elements, not pairs: the value of the first pair is element 1.
  EXPECT_EQ(decodeError(R"(["a",{}])", decodeDataValues)->pathText(), "[1]");

  const auto withSettings = decodeJson(other, decodeDataValue);
  EXPECT_EQ(withSettings.data->find("LASER_CYLINDER")->material, 3);
  // A null data member reads as absent, and so does a null material below.
  EXPECT_FALSE(decodeJson(R"({"mode":"M","data":null})", decodeDataValue).data);
  const auto nullMaterial =
      decodeJson(R"({"mode":"M","data":{"M":{"material":null}}})", decodeDataValue);
  EXPECT_FALSE(nullMaterial.data->find("M")->material);
  // A fraction is a number but does not fit the integer, so it is corrupted data; an array in
  // place of the data object is a type mismatch.
  EXPECT_EQ(decodeError(R"({"mode":"M","data":{"M":{"material":12.5}}})", decodeDataValue)->kind(),
            Kind::dataCorrupted);
  EXPECT_EQ(decodeError(R"({"mode":"M","data":[]})", decodeDataValue)->kind(), Kind::typeMismatch);

  // An empty pair list is a valid device, but dataType is required even when there is nothing to
  // describe.
  EXPECT_TRUE(decodeJson(R"({"id":"d","data":{"dataType":"Map","value":[]}})", decodeDevice)
                  .data.value.empty());
  EXPECT_EQ(decodeError(R"({"id":"d","data":{"value":[]}})", decodeDevice)->debugDescription(),
            "No value associated with key \"dataType\".");
}

// Reads a full document, then removes or spoils root members one at a time. Together with the
// order check at the end, this fixes which error a caller sees when several members are wrong.
TEST(XcsDocument, RootMembersAreRequiredInOrder) {
  const auto document = decodeJson(testing::allKindsDocument(), decodeDocument);
  EXPECT_EQ(document.extId, "P2S");
  EXPECT_EQ(document.extName, "xTool P2S");
  ASSERT_EQ(document.canvas.size(), 1u);
  EXPECT_EQ(document.canvas[0].displays.size(), 10u);
  EXPECT_EQ(document.device.data.value.at(0).value.front().second.mode, "LASER_PLANE");

  // An empty canvas list, an empty extId and an unknown extra member are all accepted.
  EXPECT_TRUE(decodeJson(documentObject({}).text(), decodeDocument).canvas.empty());
  EXPECT_EQ(
      decodeJson(documentObject({}).set("extId", "\"\"").set("more", "[1]").text(), decodeDocument)
          .extId,
      "");
  struct Case {
    std::string json;
    Kind kind;
    const char* comment;
  };
  // Each row names only the error kind. The last row lacks two members and would give keyNotFound
  // for either, so the check after the loop compares the text to see which one was reported.
  const Case cases[] = {
      {documentObject({}).erase("version").text(), Kind::keyNotFound, "no version"},
      {documentObject({}).set("version", "2").text(), Kind::typeMismatch, "a numeric version"},
      {documentObject({}).set("device", "null").text(), Kind::valueNotFound, "null device"},
      {documentObject({}).set("device", "{}").text(), Kind::keyNotFound, "empty device"},
      {documentObject({}).erase("canvas").erase("extId").text(), Kind::keyNotFound,
       "canvas before extId"},
  };
  for (const auto& c : cases) {
    const auto error = decodeError(c.json, decodeDocument);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment;
  }
  // The message names canvas, so it is read before extId.
  EXPECT_EQ(decodeError(documentObject({}).erase("canvas").erase("extId").text(), decodeDocument)
                ->debugDescription(),
            "No value associated with key \"canvas\".");
}

// Covers the outer entry point, which prints the decoding error with an "Error: " prefix and then
// throws an XCSParseError in its place. The detail is found in the printed lines, since the thrown
// error has the same kind and text in all three cases.
TEST(XcsDocument, DecodeXCSDocumentPrintsTheErrorAndThrowsInvalidJSON) {
  {
    DiagnosticLineCapture capture;
    const auto document = decodeXCSDocument(testing::allKindsDocument());
    EXPECT_EQ(document.canvas.at(0).displays.size(), 10u);
    EXPECT_TRUE(capture.lines().empty());
  }
  // The bad element is the second display of the first canvas, which gives the path
  // canvas[0].displays[1] in the lines below.
  const std::string badElement =
      documentObject(
          {canvasObject(
               {kPath, elementObject(DisplayTypeName::rect).set("type", "\"ELLIPSE\"").text()})
               .text()})
          .text();
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Empty input and a wrong root print one line each, as no element is reached. The bad element
  // prints three: its own failure, the failed retry on displays, and the retry's error again with
  // the prefix.
  const Case cases[] = {
      {"",
       {"Error: dataCorrupted at <root>: The given data was not valid JSON. (Empty: no JSON "
        "found)"}},
      {"[]", {"Error: typeMismatch(object) at <root>: Expected an object but found an array."}},
      {badElement,
       {"dataCorrupted at canvas[0].displays[1].type: Cannot initialize DisplayTypeName from "
        "invalid String value \"ELLIPSE\".",
        "typeMismatch(object) at canvas[0].displays: Expected an object but found an array.",
        "Error: typeMismatch(object) at canvas[0].displays: Expected an object but found an "
        "array."}},
  };
  for (const auto& c : cases) {
    DiagnosticLineCapture capture;
    try {
      decodeXCSDocument(c.bytes);
      // Reached only if nothing was thrown; without it a wrongly accepted input would pass the
      // checks in the handler unnoticed.
      ADD_FAILURE() << c.bytes;
    } catch (const XCSParseError& error) {
      EXPECT_EQ(error.kind(), XCSParseError::Kind::invalidJSON);
      EXPECT_EQ(error.localizedDescription(), "The XCS file does not contain valid JSON.");
      EXPECT_EQ(error.caseName(), "invalidJSON");
    }
    // The whole list is compared, so an extra line, a missing one or a changed order fails as
    // well.
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

}  // namespace
}  // namespace vf::xcs
