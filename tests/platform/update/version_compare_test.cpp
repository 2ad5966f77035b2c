#include "platform/update/version_compare.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// -1, 0 or 1, which GoogleTest can print.
int compareVersions(std::string_view a, std::string_view b) {
  auto order = vf::update::compareVersions(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

struct Case {
  std::string_view lower;
  std::string_view higher;
  const char* note;
};

TEST(CompareVersionsTest, OrdersVersions) {
  const Case cases[] = {
      {"1.0", "1.1", "last component decides"},
      {"1.9", "1.10", "numbers by value, not text"},
      {"2", "10", "longer number is larger"},
      {"1.0", "1.0.1", "a missing component is 0"},
      {"99999999999999999999", "100000000000000000000", "longer than 64 bits"},
      {"3b1", "3", "letter suffix marks a pre-release"},
      {"1.0b9", "1.0", "pre-release in a later component"},
      {"1.0-rc1", "1.0", "text component after a dash"},
      {"1.0-rc1", "1.0-rc2", "pre-releases by their number"},
      {"1.0-rc", "1.0-rc1", "a number extends the text"},
      {"1.0a2", "1.0b1", "letters in order"},
      {"1.0-beta", "1.0.1", "a number beats text at the same place"},
      {"1.2", "1.10-rc1", "pre-release of a newer version is still newer"},
      {"1.0+build5", "1.0", "text after a plus sorts like a pre-release"},
      {"", "0.1", "empty is zero"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersions(c.lower, c.higher), -1)
        << c.lower << " < " << c.higher << ": " << c.note;
    EXPECT_EQ(compareVersions(c.higher, c.lower), 1)
        << c.higher << " > " << c.lower << ": " << c.note;
  }
}

TEST(CompareVersionsTest, TreatsEquivalentSpellingsAsEqual) {
  const Case cases[] = {
      {"1.0", "1", "trailing zero component"},   {"1.0.0", "1", "several trailing zeros"},
      {"1.02", "1.2", "leading zeros"},          {"000", "0", "only zeros"},
      {"1-0", "1.0", "separators are alike"},    {"2.0RC1", "2.0rc1", "letters without case"},
      {"1..2", "1.0.2", "empty component is 0"}, {"1.", "1", "trailing separator"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersions(c.lower, c.higher), 0)
        << c.lower << " == " << c.higher << ": " << c.note;
  }
}

}  // namespace
