/*
 * Checks findAssembleItems against a std::regex oracle. Two helpers flatten both results into
 * lists of id and transform pairs, so one equality compares values, order and count. The tests
 * feed them random strings and hand-written tags, and agreement with the regex is the only
 * criterion, as no expected values are written down.
 */
#include "core/threemf/metadata/detail/assemble_item_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace vf::threemf::detail {
namespace {

// The pattern the scanner stands in for, run by a backtracking engine as an oracle on short
// generated texts (on long ones it would overflow its stack, which is why the scanner exists).
std::vector<std::pair<std::string, std::string>> regexMatches(const std::string& text) {
  // Static, so the pattern is compiled once and not again for each of the 20,000 rounds.
  static const std::regex pattern(
      R"re(<assemble_item[^>]*object_id="(\d+)"[^>]*transform="([^"]+)")re");
  std::vector<std::pair<std::string, std::string>> matches;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    matches.emplace_back((*it)[1].str(), (*it)[2].str());
  }
  return matches;
}

std::vector<std::pair<std::string, std::string>> scannerMatches(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> matches;
  for (const auto& item : findAssembleItems(text)) {
    matches.emplace_back(std::string(item.objectID), std::string(item.transform));
  }
  return matches;
}

TEST(AssembleItemScanner, FindsWhatThePatternFindsOnGeneratedTexts) {
  // Pieces that exercise every choice of the pattern: tag starts, both attributes (with and
  // without digits or values), quotes, tag ends, other attributes and text.
  const std::vector<std::string> pieces{"<assemble_item",
                                        " ",
                                        "object_id=\"",
                                        "7",
                                        "42",
                                        "\"",
                                        "transform=\"",
                                        "1 0 0",
                                        ">",
                                        "/>",
                                        "x",
                                        "object_id=\"3\"",
                                        "transform=\"9 9\"",
                                        "<",
                                        "\n",
                                        "<assemble_item "};
  // The fixed seed repeats the same texts on each run of a build. Another standard library may
  // draw others, since the algorithm of uniform_int_distribution is not standardised.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  for (int round = 0; round < 20'000; ++round) {
    std::string text;
    // At most 14 pieces of at most 15 characters keep a text within 210 characters, short enough
    // for the backtracking oracle.
    for (int n = length(random); n > 0; --n)
      text += pieces[piece(random)];
    ASSERT_EQ(scannerMatches(text), regexMatches(text)) << text;
  }
}

TEST(AssembleItemScanner, ChoosesTheSameAttributesAsTheGreedyPattern) {
  // The greedy gaps prefer the last usable attribute, so the first case gives 2 and b. In the
  // second, no transform follows id 2, so the match falls back to 1 and a. A value may run across
  // ">" but needs its closing quote.
  const std::string cases[] = {
      R"(<assemble_item object_id="1" object_id="2" transform="a" transform="b"/>)",
      R"(<assemble_item object_id="1" transform="a" object_id="2"/>)",
      R"(<assemble_item object_id="1" transform="" transform="b"/>)",
      R"(<assemble_item object_id="" object_id="5x" object_id="6" transform="t"/>)",
      R"(<assemble_item object_id="1" transform="runs > past the end"/>)",
      R"(<assemble_item object_id="1" transform="no closing quote/>)",
      R"(<assemble_item <assemble_item object_id="1" transform="a"/>)",
      R"(<assemble_item object_id="1" transform="a <assemble_item object_id="2" transform="b"/>)",
      R"(<assemble_itemx object_id="1" transform="a"/><assemble_items object_id="2" transform="b")",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(scannerMatches(text), regexMatches(text)) << text;
  }
}

}  // namespace
}  // namespace vf::threemf::detail
