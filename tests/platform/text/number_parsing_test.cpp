/*
 * Checks the parsers for doubles, floats and 64-bit integers, which must consume the whole text or
 * give no value. Small helpers build option sets, and a table pairs each text with its options and
 * the expected result, compared by expectSame. Further tests cover what a table of doubles cannot
 * show: independence from the process locale, single rounding to float, and the limits of the
 * integer types.
 */
#include "platform/text/number_parsing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace vf::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

RealParseOptions plus() {
  RealParseOptions o;
  o.allowLeadingPlus = true;
  return o;
}
RealParseOptions nonFinite() {
  // Also allows a leading plus, so that "+inf" can be read with the same options.
  RealParseOptions o;
  o.allowNonFinite = true;
  o.allowLeadingPlus = true;
  return o;
}
RealParseOptions overflow() {
  RealParseOptions o;
  o.allowOverflow = true;
  return o;
}
RealParseOptions noUnderflow() {
  RealParseOptions o;
  o.allowUnderflow = false;
  return o;
}
RealParseOptions hex() {
  RealParseOptions o;
  o.allowHexFloat = true;
  return o;
}
RealParseOptions hexOverflow() {
  RealParseOptions o = hex();
  o.allowOverflow = true;
  return o;
}

// One row of the grammar table. An empty expected value means the text must be rejected, and why
// is shown when the row fails.
struct RealCase {
  const char* text;
  RealParseOptions options;
  std::optional<double> expected;  // NaN stands for "some NaN"
  const char* why;
};

// Compares two results more strictly than ==, which would reject equal NaNs and accept 0.0 for
// -0.0. A failed ASSERT leaves only this helper, so the caller's loop goes on with the next row.
void expectSame(const std::optional<double>& got, const std::optional<double>& expected,
                const char* text) {
  ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
  if (!expected) return;
  if (std::isnan(*expected)) {
    EXPECT_TRUE(std::isnan(*got)) << text;
  } else {
    EXPECT_EQ(*got, *expected) << text;
    EXPECT_EQ(std::signbit(*got), std::signbit(*expected)) << text;
  }
}

// Hex rows scale by powers of two: 0x1.8p3 is 1.5 * 8 = 12. For 0x100000p-1080 the value is 2^20 *
// 2^-1080 = 2^-1060, which a subnormal can hold although 2^-1080 alone is too small; range must be
// judged on the whole number, not on the exponent.
TEST(ParseDouble, GrammarAndOptions) {
  const RealCase cases[] = {
      {"1.5", {}, 1.5, "plain"},
      {"-0.25", {}, -0.25, "negative"},
      {"-0", {}, -0.0, "negative zero keeps its sign"},
      {"1e3", {}, 1000.0, "exponent"},
      {"1E-2", {}, 0.01, "upper-case exponent"},
      {".5", {}, 0.5, "no integral digits"},
      {"1.", {}, 1.0, "no fractional digits"},
      {"", {}, std::nullopt, "empty"},
      {"-", {}, std::nullopt, "sign only"},
      {".", {}, std::nullopt, "point only"},
      {" 1", {}, std::nullopt, "leading blank"},
      {"1 ", {}, std::nullopt, "trailing blank"},
      {"1e", {}, std::nullopt, "exponent without digits"},
      {"1,5", {}, std::nullopt, "decimal comma is never read"},
      {"--1", {}, std::nullopt, "double sign"},
      {"+1", {}, std::nullopt, "plus rejected by default"},
      {"+1.5", plus(), 1.5, "plus when allowed"},
      {"+-1", plus(), std::nullopt, "plus then minus"},
      {"++1", plus(), std::nullopt, "two pluses"},
      {"+", plus(), std::nullopt, "plus only"},
      {"inf", {}, std::nullopt, "non-finite rejected by default"},
      {"nan", {}, std::nullopt, "nan rejected by default"},
      {"inf", nonFinite(), kInf, "inf"},
      {"-Infinity", nonFinite(), -kInf, "long form, any case"},
      {"+inf", nonFinite(), kInf, "plus inf"},
      {"nan", nonFinite(), kNaN, "nan"},
      {"NaN(123)", nonFinite(), kNaN, "nan with payload text"},
      {"infinit", nonFinite(), std::nullopt, "partial word"},
      {"1e400", {}, std::nullopt, "overflow rejected by default"},
      {"1e400", overflow(), kInf, "overflow as infinity"},
      {"-1e400", overflow(), -kInf, "negative overflow"},
      {"1e-400", {}, 0.0, "underflow reads as zero by default"},
      {"-1e-400", {}, -0.0, "negative underflow keeps the sign"},
      {"1e-400", noUnderflow(), std::nullopt, "underflow rejected"},
      {"0e-400", noUnderflow(), 0.0, "zero is not an underflow"},
      {"0.000e5", noUnderflow(), 0.0, "zero digits are not an underflow"},
      {"4.9e-324", noUnderflow(), 4.9406564584124654e-324, "subnormal is in range"},
      {"0x10", {}, std::nullopt, "hex rejected by default"},
      {"0x1.8p3", hex(), 12.0, "hex significand and binary exponent"},
      {"-0X10", hex(), -16.0, "negative, upper-case prefix, no exponent"},
      {"0x.8", hex(), 0.5, "hex fraction only"},
      {"0xinf", hex(), std::nullopt, "no words after the prefix"},
      {"0x-1", hex(), std::nullopt, "no sign after the prefix"},
      {"0x1p", hex(), std::nullopt, "exponent without digits"},
      {"0x1p99999", hex(), std::nullopt, "hex overflow rejected"},
      {"0x1p99999", hexOverflow(), kInf, "hex overflow as infinity"},
      {"0x0.0001p-99999", hex(), 0.0, "hex underflow reads as zero"},
      {"0x100000p-1080", hex(), 0x100000p-1080,
       "large significand pulls a small exponent in range"},
      {"12.5", hex(), 12.5, "decimal still read with hex allowed"},
  };
  for (const RealCase& c : cases) {
    // Adds the row's reason to failures reported inside expectSame, whose own line numbers are the
    // same for every row.
    SCOPED_TRACE(c.why);
    expectSame(parseDouble(c.text, c.options), c.expected, c.text);
  }
}

TEST(ParseDouble, WholeViewOnlyAndLocaleFree) {
  // The view ends before the "7": nothing past it is read.
  const std::string text = "2.57";
  EXPECT_EQ(parseDouble(std::string_view(text).substr(0, 3)), 2.5);
  // A locale with a decimal comma changes nothing (when the system has one).
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the string it returned earlier, so the name is copied
  // before the locale changes.
  const std::string saved = previous ? previous : "C";
  // A null result means the locale is not installed and nothing has changed, so the checks are
  // skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(parseDouble("2.5"), 2.5);
    EXPECT_EQ(parseDouble("2,5"), std::nullopt);
  }
  // The locale belongs to the whole process and would leak into later tests. The checks above use
  // EXPECT, not ASSERT, so that a failure still reaches this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ParseFloat, RoundsOnceToFloatAndHasFloatRange) {
  // Half-way between 1 and the next float, plus a little: rounding through double first
  // would land exactly on the tie and give 1.
  EXPECT_EQ(parseFloat("1.00000005960464477550"), std::nextafter(1.0f, 2.0f));
  // This text lies slightly above the largest float but rounds to it, so it is in range; 3.5e38 is
  // not.
  EXPECT_EQ(parseFloat("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(parseFloat("3.5e38"), std::nullopt);
  EXPECT_EQ(parseFloat("1e-46"), 0.0f);
  RealParseOptions strict;
  strict.allowUnderflow = false;
  EXPECT_EQ(parseFloat("1e-46", strict), std::nullopt);
  // The smallest subnormal is about 1.4e-45. 1e-45 is more than half of it and rounds up to it,
  // while 1e-46 rounds to zero and counts as underflow.
  EXPECT_EQ(parseFloat("1e-45", strict), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(parseFloat("0.1"), 0.1f);
}

// The rows mark the exact ends of the signed range and show that fractions, exponents and base
// prefixes are not integer syntax, even when the prefix matches the chosen base.
TEST(ParseIntegers, SignsRangesAndBases) {
  IntegerParseOptions withPlus;
  withPlus.allowLeadingPlus = true;
  IntegerParseOptions base16;
  base16.base = 16;

  struct Case {
    const char* text;
    IntegerParseOptions options;
    std::optional<std::int64_t> expected;
  };
  const Case signedCases[] = {
      {"42", {}, 42},
      {"-9223372036854775808", {}, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", {}, std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", {}, std::nullopt},  // one past the maximum
      {"007", {}, 7},
      {"+5", {}, std::nullopt},
      {"+5", withPlus, 5},
      {"+-5", withPlus, std::nullopt},
      {"", {}, std::nullopt},
      {"-", {}, std::nullopt},
      {"1.0", {}, std::nullopt},
      {" 1", {}, std::nullopt},
      {"1e3", {}, std::nullopt},
      {"0x10", {}, std::nullopt},
      {"ff", base16, 255},
      {"-FF", base16, -255},
      {"0xff", base16, std::nullopt},  // no prefix is read
  };
  for (const Case& c : signedCases) {
    EXPECT_EQ(parseInt64(c.text, c.options), c.expected) << '"' << c.text << '"';
  }

  EXPECT_EQ(parseUInt64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parseUInt64("18446744073709551616"), std::nullopt);
  // A minus sign is refused for unsigned numbers whatever follows, so "-0" fails as well even
  // though its value would fit.
  EXPECT_EQ(parseUInt64("-1"), std::nullopt);
  EXPECT_EQ(parseUInt64("-0"), std::nullopt);
  EXPECT_EQ(parseUInt64("+7", withPlus), 7u);
  EXPECT_EQ(parseUInt64("DEADBEEF", base16), 0xDEADBEEFu);
  IntegerParseOptions badBase;
  // An unusable base gives no value, even for "0", whose digit would read the same in any base.
  badBase.base = 1;
  EXPECT_EQ(parseUInt64("0", badBase), std::nullopt);
}

}  // namespace
}  // namespace vf::text
