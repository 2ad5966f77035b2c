#include "core/viewer/model_colors.h"

#include <gtest/gtest.h>

#include "platform/url/url.h"

namespace vf {
namespace {

constexpr Color kMidGrey = Color::rgb(0.5, 0.5, 0.5);

void expectColor(const Color& got, const Color& expected, const std::string& what) {
  EXPECT_NEAR(got.red, expected.red, 1e-12) << what;
  EXPECT_NEAR(got.green, expected.green, 1e-12) << what;
  EXPECT_NEAR(got.blue, expected.blue, 1e-12) << what;
  EXPECT_NEAR(got.alpha, expected.alpha, 1e-12) << what;
}

TEST(SceneColorFromHexTest, Forms) {
  const Color green = Color::rgb(0, 183 / 255.0, 74 / 255.0);
  struct Case {
    std::string text;
    Color expected;
  };
  const Case cases[] = {
      {"#00B74A", green},
      {"00B74A", green},
      {"  #00B74A\n", green},
      {"\u00A0\u3000#00b74a\u2028", green},            // Unicode white space and lower case
      {"F80", Color::rgb(1, 8 / 15.0, 0)},             // three nibbles
      {"80FF0000", Color::rgb(1, 0, 0, 128 / 255.0)},  // eight digits: alpha first
      {"12G456", Color::rgb(0, 0, 0x12 / 255.0)},  // the length picks the form, not the digits read
      {"0xFFFFFF", Color::rgb(1, 1, 1, 0)},        // the scanner takes "0x"; eight characters
      {"0x", kMidGrey},                            // two characters; reads the "0"
      {"#FFFFFFFFFFFFFFFFFFF", kMidGrey},          // overflow saturates, length 19
      {"12345", kMidGrey},
      {"1234567", kMidGrey},
      {"", kMidGrey},
      {"#", kMidGrey},
      {"##00B74A", kMidGrey},  // the second "#" stops the scanner
      {"GGG", kMidGrey},
      {"# F80", kMidGrey},  // the scanner skips the space but the text has four characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9", kMidGrey},  // three characters, no digit
  };
  for (const auto& c : cases)
    expectColor(sceneColorFromHex(c.text), c.expected, c.text);
  // An inner space ends the digits but counts as a character: six, read as 0xF.
  expectColor(sceneColorFromHex("F 8000"), Color::rgb(0, 0, 15 / 255.0), "F 8000");
}

TEST(ModelColorsTest, SetsByExtension) {
  struct Case {
    const char* path;
    const char* set;
  };
  const Case cases[] = {
      {"/tmp/a.XS", "XCSColorScene"},  {"/tmp/b.xcs", "XCSColorScene"},
      {"/tmp/c.DXF", "DXFColors"},     {"/tmp/d.stl", "ThreeMFColors"},
      {"/tmp/e.obj", "ThreeMFColors"}, {"/tmp/noext", "ThreeMFColors"},
      {"/tmp/f.txt", "ThreeMFColors"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modelColors(Url::fromLocalPath(c.path)).name, c.set) << c.path;
  }
}

TEST(ModelColorsTest, SetsDifferWhereTheyShould) {
  const auto threeMF = ThreeMFColors();
  const auto dxf = DXFColors();
  const auto xcs = XCSColorScene();
  expectColor(threeMF.darkBackground, sceneColorFromHex("#5F5F65"), "darkBackground");
  expectColor(threeMF.darkPlateInfo, Color::rgb(0, 183 / 255.0, 74 / 255.0), "darkPlateInfo");
  expectColor(threeMF.lightPlateInfo, Color::rgb(0.35, 0.007, 0.007), "lightPlateInfo");
  expectColor(threeMF.darkWireframe, Color::grey(0.62), "darkWireframe");
  expectColor(dxf.darkWireframe, Color::rgb(0.35, 0.6, 1.0), "DXF darkWireframe");
  expectColor(dxf.lightWireframe, Color::rgb(0, 0.224, 0.8), "DXF lightWireframe");
  expectColor(xcs.lightPlate, Color::rgb(0xE6 / 255.0, 0xE9 / 255.0, 0xED / 255.0),
              "XCS lightPlate");

  auto onlyWireframes = dxf;
  onlyWireframes.name = threeMF.name;
  onlyWireframes.darkWireframe = threeMF.darkWireframe;
  onlyWireframes.lightWireframe = threeMF.lightWireframe;
  EXPECT_EQ(onlyWireframes, threeMF);
  auto onlyPlate = xcs;
  onlyPlate.name = threeMF.name;
  onlyPlate.lightPlate = threeMF.lightPlate;
  EXPECT_EQ(onlyPlate, threeMF);
}

}  // namespace
}  // namespace vf
