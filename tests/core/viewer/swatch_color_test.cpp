/*
 * Runs a table of texts through swatchColorFromHex and compares the result with an expected
 * colour, or with none where the text must be refused. One parameterised test body serves the
 * whole table, so a new rule needs only a new row.
 */
#include "core/viewer/swatch_color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vf {
namespace {

// An expected value of std::nullopt means that the text must be rejected.
struct SwatchCase {
  const char* text;
  std::optional<Color> expected;
};

class SwatchColorTest : public ::testing::TestWithParam<SwatchCase> {};

TEST_P(SwatchColorTest, Parses) {
  const SwatchCase& c = GetParam();
  const auto color = swatchColorFromHex(c.text);
  // This has to be fatal: once both sides agree on presence, the early return covers the rejected
  // texts and the dereferences of c.expected below are valid.
  ASSERT_EQ(color.has_value(), c.expected.has_value()) << '"' << c.text << '"';
  if (!color) return;
  EXPECT_DOUBLE_EQ(color->red, c.expected->red);
  EXPECT_DOUBLE_EQ(color->green, c.expected->green);
  EXPECT_DOUBLE_EQ(color->blue, c.expected->blue);
  EXPECT_DOUBLE_EQ(color->alpha, c.expected->alpha);
}

// The channels are the hex pairs divided by 255: B7 is 11 * 16 + 7 = 183 and 4A is 4 * 16 + 10 =
// 74.
constexpr Color kGreen = Color::rgb(0, 183 / 255.0, 74 / 255.0);
constexpr Color kLightGrey = Color::rgb(234 / 255.0, 234 / 255.0, 234 / 255.0);

INSTANTIATE_TEST_SUITE_P(
    Table, SwatchColorTest,
    ::testing::Values(SwatchCase{"#00B74A", kGreen}, SwatchCase{"00B74A", kGreen},
                      SwatchCase{"#00b74a", kGreen},                  // case does not matter
                      SwatchCase{" \t#EAEAEA\n", kLightGrey},         // trimmed at both ends
                      SwatchCase{"\u00A0#EAEAEA\u3000", kLightGrey},  // Unicode white space too
                      SwatchCase{"FF000080", Color::rgb(1, 0, 0, 128 / 255.0)},  // opacity last
                      SwatchCase{"#FF0000FF", Color::rgb(1, 0, 0, 1)},
                      SwatchCase{"#ABC", std::nullopt},  // three digits are not taken
                      SwatchCase{"12345", std::nullopt}, SwatchCase{"1234567", std::nullopt},
                      SwatchCase{"123456789", std::nullopt}, SwatchCase{"", std::nullopt},
                      SwatchCase{"#", std::nullopt},
                      SwatchCase{"##00B74A",
                                 std::nullopt},  // only one "#" goes; seven characters remain
                      SwatchCase{"12G456", std::nullopt},  // not a digit
                      SwatchCase{"12 456", std::nullopt},  // a blank inside
                      SwatchCase{"+FFFFF", std::nullopt},  // no sign
                      SwatchCase{"-FFFFF", std::nullopt}, SwatchCase{"0x00B74A", std::nullopt},
                      SwatchCase{"ÀÀÀ", std::nullopt}));  // six bytes, three characters

}  // namespace
}  // namespace vf
