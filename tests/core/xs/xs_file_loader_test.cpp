// The XS loader: its failure table with the package closed on every path, the file type it
// picks, and the file information with its layer rows.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/xs/xs_file_loader.h"
#include "core/xs/xs_model_file_type.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"
#include "platform/zip/zip_error.h"
#include "tests/core/viewer/mesh_fixtures.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

// The tag is put between quotes as it is, so it must not contain characters that JSON needs
// escaped.
std::string withLayerTag(std::string element, std::string_view tag) {
  return withMember(std::move(element), "layerTag", "\"" + std::string(tag) + "\"");
}

// Gives the layer rows a fixed order for comparison, so the test does not depend on the order the
// loader returns. The comparison is by byte: "#00BEFE" comes before "#00befe", and "Cut" after
// every tag that starts with "#".
std::vector<XCSLayerInfo> sortedLayers(std::vector<XCSLayerInfo> layers) {
  std::sort(layers.begin(), layers.end(),
            [](const auto& a, const auto& b) { return a.colorHex < b.colorHex; });
  return layers;
}

TEST(XSFileLoaderTest, FailuresCloseThePackage) {
  const std::string canvas = canvasJSON("c", "C", {0});
  const auto bitmapChunk = chunkJSON("c", 0, {fullElement(K::bitmap, "b")});
  const auto modelCanvas = canvas3DJSON("c", 0, 0, 0, 10, 10, 10);
  const auto modelChunk = chunkJSON("c", 0, {fullElement(K::model3d, "m")});
  // An expected log line that ends in ": " is only a prefix, because the rest is the text of the
  // underlying error; any other line must match in full.
  struct Row {
    const char* name;
    XSPackageWriter package;
    const char* damagedMember;  // its CRC is falsified
    // The failure: "ZipError", "DecodingError", the debug name of an XS error, or "" for a load
    // that succeeds.
    std::string expectedError;
    std::vector<std::string> expectedLog;
  };
  std::vector<Row> rows;
  // A missing project is reported by the exception alone, without a log line.
  rows.push_back({"no project",
                  XSPackageWriter(),
                  nullptr,
                  "XSReaderError.missingFile(\"project.json\")",
                  {}});
  rows.push_back({"project unreadable",
                  XSPackageWriter().project(projectJSON({})),
                  "project.json",
                  "ZipError",
                  {}});
  // A project that can be read but not decoded is logged and turned into an XS error. The row
  // before it, where the member cannot even be read, passes the ZipError on unchanged and logs
  // nothing.
  rows.push_back({"project damaged",
                  XSPackageWriter().project(R"({"projectName":1})"),
                  nullptr,
                  "XSParseError.invalidJSON",
                  {"error: Project JSON decode failed for demo.xs: The operation couldn\u2019t be "
                   "completed. (XSParseError.invalidJSON)"}});
  // Being unreadable is fatal for the device document too. One that reads well but does not decode
  // is tolerated, as a later test shows.
  rows.push_back({"device unreadable",
                  XSPackageWriter().project(projectJSON({})).device("dev1", "{}"),
                  "devices/device-dev1.json",
                  "ZipError",
                  {}});
  // A canvas document that does not decode does not stop the load: no error and no line from the
  // loader. The package must still end up closed.
  rows.push_back({"canvas damaged",
                  XSPackageWriter().project(projectJSON({"c"})).canvas("c", "[]"),
                  nullptr,
                  "",
                  {}});
  // From here on the failure happens while the scene is being built, so the loader logs it and
  // then lets the original exception through.
  rows.push_back({"bitmap unreadable",
                  XSPackageWriter()
                      .project(projectJSON({"c"}))
                      .canvas("c", canvas)
                      .chunk("c", 0, bitmapChunk)
                      .member("resources/b1.png", pngBytes(1, 1)),
                  "resources/b1.png",
                  "ZipError",
                  {"Scene build failed for demo.xs: "}});
  rows.push_back({"model unreadable",
                  XSPackageWriter()
                      .project(projectJSON({"c"}))
                      .canvas("c", modelCanvas)
                      .chunk("c", 0, modelChunk)
                      .member("resources/m1.json", "{}"),
                  "resources/m1.json",
                  "ZipError",
                  {"Scene build failed for demo.xs: "}});
  // The DecodingError of a model resource reaches the caller as it is, unlike that of the project,
  // which is replaced by an XS error.
  rows.push_back({"model undecodable",
                  XSPackageWriter()
                      .project(projectJSON({"c"}))
                      .canvas("c", modelCanvas)
                      .chunk("c", 0, modelChunk)
                      .member("resources/m1.json", "[1]"),
                  nullptr,
                  "DecodingError",
                  {"Scene build failed for demo.xs: "}});

  for (Row& row : rows) {
    // Must come before open(): the writer's entry is changed so that the declared checksum no
    // longer matches the content, which makes reading that member fail.
    if (row.damagedMember) row.package.last(row.damagedMember).declaredCrc = 0x12345678;
    XSPackage package = row.package.open();
    std::string error;
    // Only this category is collected, so lines logged elsewhere during the load do not disturb
    // the counts.
    const auto lines = categoryLines("XSFileLoader", [&] {
      try {
        // The result is dropped; the row is judged by the exception, the log and whether the
        // package is closed afterwards.
        XSFileLoader::loadPackage(package, "demo.xs", XCSColorScene());
      } catch (const zip::ZipError&) {
        error = "ZipError";
      } catch (const json::DecodingError&) {
        error = "DecodingError";
      } catch (const Error& failure) {
        error = failure.debugName();
      }
    });
    EXPECT_FALSE(package.isOpen()) << row.name;
    EXPECT_EQ(error, row.expectedError) << row.name;
    // An assertion, because the loop below indexes expectedLog by the number of logged lines.
    ASSERT_EQ(lines.size(), row.expectedLog.size()) << row.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& expected = row.expectedLog[i];
      if (expected.ends_with(": ")) {
        EXPECT_TRUE(lines[i].starts_with("error: " + expected)) << row.name << ": " << lines[i];
      } else {
        EXPECT_EQ(lines[i], expected) << row.name;
      }
    }
  }
}

TEST(XSFileLoaderTest, AFileThatIsNoZipFailsWithTheArchiveError) {
  testing::TempFolder folder;
  // Perl extension sources use the same file extension, so a text file like this one can plausibly
  // be opened as a project. It has to fail on the archive format, before any project document is
  // looked for.
  const Url url = folder.write("perl.xs", "MODULE = Foo  PACKAGE = Foo\n");
  try {
    XSFileLoader().loadSceneNow(url, ColorMode::fullColor, XCSColorScene());
    // Reached only if nothing was thrown.
    FAIL() << "loaded";
  } catch (const zip::ZipError& error) {
    EXPECT_EQ(error.kind(), zip::ZipErrorKind::notAZip);
  }
}

TEST(XSFileLoaderTest, AnEmptyProjectLoadsAsAFlatProject) {
  testing::TempFolder folder;
  const auto bytes = XSPackageWriter().project(projectJSON({})).bytes();
  // The length is passed explicitly because zip data contains zero bytes, at which a plain C
  // string would end. The upper-case extension is deliberate too.
  const Url url = folder.write(
      "empty.XS", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Through the file type's loader, on the background pool, as the viewer opens it.
  const auto loader = XSModelFileType().loader;
  // get() waits for the background load to finish, and an exception thrown there would surface
  // here.
  const SceneLoadResult result =
      loader->loadScene(url, ColorMode::objectColor, XCSColorScene()).get();
  ASSERT_NE(result.scene, nullptr);
  ASSERT_TRUE(result.fileInfo && result.fileInfo->asXS());
  // The package has no device document, so there is no machine name, while the device id is still
  // known from the project.
  EXPECT_EQ(*result.fileInfo->asXS(),
            (XSFileInfo{"Demo", std::nullopt, "dev1", 0, "1.2", false, {}}));
  ASSERT_TRUE(result.capabilities.has_value());
  EXPECT_EQ(*result.capabilities, XSModelFileType());
  // Even without a single coloured element there is a controller, with an empty list, so its users
  // need not expect null here.
  ASSERT_NE(result.colorController, nullptr);
  EXPECT_TRUE(result.colorController->entries.empty());
}

TEST(XSFileLoaderTest, FileInformationOfTheProject) {
  // Each layer covers one naming case: a braced colour with a known name, a braced colour without
  // one, a plain name, the same colour in another case, and a layer with no name at all.
  const std::string layers =
      R"("layerData":{"#00BEFE":{"name":"{#00BEFE}","visible":true},)"
      R"("#123456":{"name":"{#123456}"},"Cut":{"name":"Cut"},"#000000":{"name":"{#000000}"},)"
      R"("#00befe":{"name":"Lower"},"#111111":{"visible":true}})";
  // The second canvas describes #000000 again with a different name and visibility, to show how
  // two canvases are merged.
  const std::string layersHidden = R"("layerData":{"#000000":{"name":"Black","visible":false}})";
  const std::string black = withLayerTag(fullElement(K::rect), "#000000");
  // The package has two deliberate gaps: canvas "gone" is listed but has no document, and canvas b
  // announces chunks 0 and 1 but only chunk 0 exists. Neither stops the load.
  XSPackage package =
      XSPackageWriter()
          .project(
              R"({"projectName":"Sign","activeDeviceId":"D1","version":"2.0",)"
              R"("versionInfo":{"appVersion":"1.4.5"},"modules":{"canvases":["a","b","gone"]}})")
          .device("D1", R"({"extId":"D1","extName":"xTool D1"})")
          .canvas("a", canvasJSON("a", "A", {0}, layers))
          .chunk("a", 0,
                 chunkJSON("a", 0,
                           {withLayerTag(fullElement(K::rect), "#00BEFE"),
                            withLayerTag(fullElement(K::circle), "#00befe"),
                            withLayerTag(fullElement(K::line), "#123456"),
                            withLayerTag(fullElement(K::star), "Cut"),
                            withLayerTag(fullElement(K::rect), "#abcdef"),
                            withLayerTag(fullElement(K::rect), "#111111"),
                            withLayerTag(fullElement(K::rect), ""), black, black,
                            withMember(black, "visible", "false")}))
          .canvas("b", canvasJSON("b", "B", {0, 1}, layersHidden + R"(,"hidden":true)"))
          .chunk("b", 0, chunkJSON("b", 0, {black, R"({"id":"m","type":"MODEL_3D","x":"bad"})"}))
          .open();
  const SceneLoadResult result = XSFileLoader::loadPackage(package, "sign.xs", XCSColorScene());
  const XSFileInfo& info = *result.fileInfo->asXS();
  EXPECT_EQ(info.projectName, "Sign");
  EXPECT_EQ(info.machineName, "xTool D1");
  EXPECT_EQ(info.deviceId, "D1");
  // Counts the canvases the project lists, including the hidden one and the one without a
  // document.
  EXPECT_EQ(info.canvasCount, 3);
  // versionInfo.appVersion wins over the project's own version, here "2.0".
  EXPECT_EQ(info.appVersion, "1.4.5");
  // A damaged MODEL_3D element on a flat canvas makes the project 3D, but the scene shows
  // plates, and the controls follow the scene.
  EXPECT_TRUE(info.is3D);
  // Plate nodes in the scene prove that it was built flat although the information above says 3D.
  EXPECT_NE(result.scene->rootNode()->childNode("plateFillNode", true), nullptr);
  EXPECT_EQ(*result.capabilities, XSModelFileType());
  // #000000 counts 4: two visible and one invisible element on canvas a, plus one on the hidden
  // canvas b, whose later entry also supplies the name "Black" and the visibility. Tags differing
  // only in case stay separate rows. A tag without an entry, #abcdef, is named after itself and
  // visible, an entry without a name gives an empty name, and the element with an empty tag gets
  // no row.
  EXPECT_EQ(sortedLayers(info.layers), (std::vector<XCSLayerInfo>{
                                           {"Black", "#000000", 4, false},
                                           {"Cyan", "#00BEFE", 1, true},
                                           {"Lower", "#00befe", 1, true},
                                           {"", "#111111", 1, true},
                                           {"#123456", "#123456", 1, true},
                                           {"#abcdef", "#abcdef", 1, true},
                                           {"Cut", "Cut", 1, true},
                                       }));
}

TEST(XSFileLoaderTest, ADeviceDocumentThatDoesNotDecodeIsNoDevice) {
  XSPackage package = XSPackageWriter()
                          .project(R"({"projectName":"","activeDeviceId":"P2","version":"0.9",)"
                                   R"("modules":{"canvases":["c"]}})")
                          .device("P2", "{not json")
                          .canvas("c", canvasJSON("c", "C", {}))
                          .open();
  const SceneLoadResult result = XSFileLoader::loadPackage(package, "p.xs", XCSColorScene());
  const XSFileInfo& info = *result.fileInfo->asXS();
  // Damaged device JSON has the same effect as a missing document: no machine name and no
  // exception.
  EXPECT_EQ(info.machineName, std::nullopt);
  EXPECT_EQ(info.deviceId, "P2");
  // Without versionInfo the project's version takes its place.
  EXPECT_EQ(info.appVersion, "0.9");
  EXPECT_FALSE(info.is3D);
  // The machine still comes from the project: a P2 plate.
  const auto fill = result.scene->rootNode()->childNodes()[0]->childNode("plateFillNode", false);
  // Vertex 2 is the corner opposite the origin, so the plate is 600 wide and 300 deep, with y
  // negated as everywhere in the scene.
  EXPECT_EQ(vertices(*fill)[2], scene::Vec3(600, -300, 0));
}

TEST(XSFileLoaderTest, AProjectDrawnFromA3DCanvasGetsThe3DType) {
  // The flat canvas comes first in the project, so this also shows that the 3D canvas is chosen
  // for being 3D and not for its position.
  XSPackage package = XSPackageWriter()
                          .project(projectJSON({"flat", "solid"}))
                          .canvas("flat", canvasJSON("flat", "Flat", {}))
                          .canvas("solid", canvas3DJSON("solid", 0, 0, 0, 100, 80, 5))
                          .chunk("solid", 0, chunkJSON("solid", 0, {fullElement(K::text3d)}))
                          .open();
  const SceneLoadResult result = XSFileLoader::loadPackage(package, "solid.xs", XCSColorScene());
  EXPECT_TRUE(result.fileInfo->asXS()->is3D);
  EXPECT_EQ(result.fileInfo->asXS()->canvasCount, 2);
  // Here the file information and the scene agree, unlike in the project above: a 3D canvas was
  // drawn, so the 3D file type supplies the controls.
  EXPECT_EQ(*result.capabilities, XS3DModelFileType());
  EXPECT_NE(result.scene->rootNode()->childNode("materialCube", false), nullptr);
  // The node's name joins the kind with the element's id; e1 is the id fullElement gives when none
  // is passed.
  EXPECT_NE(result.scene->rootNode()->childNode("text3d_e1", false), nullptr);
}

TEST(XSFileLoaderTest, LayerColourNames) {
  const auto& names = XSFileLoader::layerColorNames();
  // The size is pinned so that a name added or dropped is noticed here, since only two of the nine
  // are looked up below.
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(names.at("#2366ff"), "Blue");
  EXPECT_EQ(names.at("#ff7f56"), "Orange");
}

}  // namespace
}  // namespace vf
