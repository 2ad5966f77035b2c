/*
 * Checks number formatting against tables of exact texts, covering fixed decimals, the shortest
 * form, and the forms Swift prints for doubles and floats. The tables concentrate on the edges:
 * ties, signed zeros, non-finite values and the magnitudes where plain form gives way to an
 * exponent. A round trip over random doubles then ties the formatter to parseDouble, so a fault in
 * either one can fail that test.
 */
#include "platform/text/number_formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/text/number_parsing.h"

namespace vf::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatFixed, PrintsLikePrintfInTheCLocale) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1.5, 3, "1.500"},
      {0.0005, 3, "0.001"},  // the double lies just above the tie
      {0.0015, 3, "0.002"},
      {2.5, 0, "2"},  // an exact tie rounds to even
      {3.5, 0, "4"},
      {-0.0, 3, "-0.000"},     // negative zero keeps its sign
      {-0.0004, 3, "-0.000"},  // so does a negative value that rounds to zero
      {1e20, 2, "100000000000000000000.00"},
      {-1.23456, -1, "-1"},  // negative decimals count as none
      {kInf, 3, "inf"},
      {-kInf, 3, "-inf"},
      {kNaN, 3, "nan"},
      {std::numeric_limits<double>::max(), 1, nullptr},  // length only, below
  };
  for (const Case& c : cases) {
    const std::string got = formatFixed(c.value, c.decimals);
    if (c.expected != nullptr) {
      EXPECT_EQ(got, c.expected) << c.value << " with " << c.decimals;
    } else {
      // The largest double has 309 integral digits; the point and one decimal add two more
      // characters.
      EXPECT_EQ(got.size(), 309u + 2u) << got;
    }
  }
}

// The shorter text wins: 1e16 takes 17 characters in plain form and 5 with an exponent, while
// 123456 is shorter plain.
TEST(FormatShortest, ShortestOfPlainAndExponentForms) {
  EXPECT_EQ(formatShortest(0.1), "0.1");
  EXPECT_EQ(formatShortest(2.0), "2");
  EXPECT_EQ(formatShortest(123456.0), "123456");
  EXPECT_EQ(formatShortest(1e16), "1e+16");
  EXPECT_EQ(formatShortest(1e-5), "1e-05");
  EXPECT_EQ(formatShortest(-0.0), "-0");
}

// Plain form covers magnitudes from 1e-4 up to and including 2^53; outside that range, zero apart,
// the exponent form is used, with at least two exponent digits.
TEST(FormatSwiftDouble, MatchesSwiftDescriptions) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {2.0, "2.0"},  // integral values keep ".0"
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {123.456, "123.456"},
      {0.000123, "0.000123"},
      {1e-4, "0.0001"},  // the smallest magnitude in plain form
      {9.999999999999999e-05, "9.999999999999999e-05"},
      {1.23e-5, "1.23e-05"},
      {5e-324, "5e-324"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},  // 2^53, the largest in plain form
      {9007199254740994.0, "9.007199254740994e+15"},
      {1e16, "1e+16"},
      {-1e300, "-1e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatSwiftDouble(c.value), c.expected);
}

TEST(FormatSwiftDouble, ReadsBackAsTheSameDouble) {
  // A fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  RealParseOptions options;
  // With underflow refused, a tiny value whose text falls out of range shows up as a missing
  // result instead of a quiet zero.
  options.allowUnderflow = false;
  for (int i = 0; i < 20000; ++i) {
    double value;
    const std::uint64_t bits = random();
    // Random bits, not random magnitudes, spread the values over the whole exponent range,
    // subnormals included.
    std::memcpy(&value, &bits, sizeof value);
    // NaN would not equal itself, and the default options do not read non-finite words.
    if (!std::isfinite(value)) continue;
    const std::string text = formatSwiftDouble(value);
    const auto back = parseDouble(text, options);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(*back, value) << text;
  }
}

// The upper limit excludes 2^24 itself, whereas the double form above still prints 2^53 plain.
TEST(FormatSwiftFloat, ShortestFloatTextInSwiftsForm) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {430.0f, "430.0"},
      {-390.0f, "-390.0"},
      {12.5f, "12.5"},
      {0.1f, "0.1"},  // the float's own shortest text, not the double's
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1e-4f, "0.0001"},
      {1.5e-5f, "1.5e-05"},
      {16777215.0f, "16777215.0"},
      {16777216.0f, "1.6777216e+07"},  // 2^24 and beyond in exponent form
      {std::numeric_limits<float>::infinity(), "inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatSwiftFloat(c.value), c.expected);
}

}  // namespace
}  // namespace vf::text
