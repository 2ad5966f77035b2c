/*
 * Checks ThreeMFFileInfo as a plain value: it is filled by position, compared as a whole, and
 * filaments() pairs its two lists by index.
 */
#include "core/viewer/file_info/threemf_file_info.h"

#include <gtest/gtest.h>

namespace vf {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Initialisers are matched by position, so moving or inserting a field shifts the values behind
// it. Neighbours of the same type, such as the two plate sizes, are checked one by one, though
// equal values there cannot reveal a swap.
TEST(ThreeMFFileInfo, IsMadeMemberwiseInFieldOrder) {
  const ThreeMFFileInfo info{3,     "X1C", "Textured PEI Plate", 0.2,    256.0f, 256.0f, 300,
                             12.34, 36.8,  {"#FF0000"},          {"PLA"}};
  EXPECT_EQ(info.objectCount, 3);
  EXPECT_EQ(info.printerName, "X1C");
  EXPECT_EQ(info.plateType, "Textured PEI Plate");
  EXPECT_EQ(info.layerHeight, 0.2);
  EXPECT_EQ(info.buildPlateWidth, 256.0f);
  EXPECT_EQ(info.buildPlateHeight, 256.0f);
  EXPECT_EQ(info.estimatedPrintSeconds, 300);
  EXPECT_EQ(info.filamentUsedM, 12.34);
  EXPECT_EQ(info.filamentUsedG, 36.8);
  EXPECT_EQ(info.filaments(), (Pairs{{"#FF0000", "PLA"}}));
  // Without slicer metadata only the count is there.
  ThreeMFFileInfo plain;
  plain.objectCount = 3;
  EXPECT_EQ(plain, (ThreeMFFileInfo{3, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}));
  EXPECT_FALSE(plain.printerName || plain.layerHeight || plain.estimatedPrintSeconds);
  EXPECT_TRUE(plain.filaments().empty());
}

TEST(ThreeMFFileInfo, PairsEachColourWithItsNameOrUnknown) {
  struct Case {
    std::vector<std::string> colors;
    std::vector<std::string> names;
    Pairs filaments;
  };
  // The colours set the length of the result: two colours and one name give two pairs, one colour
  // and two names give one, and no colours give none.
  const Case cases[] = {
      {{"#FF0000", "#00FF00"}, {"PLA Basic"}, {{"#FF0000", "PLA Basic"}, {"#00FF00", "Unknown"}}},
      {{"#FF0000"}, {"PLA", "PETG"}, {{"#FF0000", "PLA"}}},  // names past the colours unused
      {{}, {"PLA"}, {}},
      {{"#GG0000"}, {}, {{"#GG0000", "Unknown"}}},  // colour texts are paired as written
  };
  for (const auto& c : cases) {
    ThreeMFFileInfo info;
    info.filamentColors = c.colors;
    info.filamentNames = c.names;
    EXPECT_EQ(info.filaments(), c.filaments);
  }
}

}  // namespace
}  // namespace vf
