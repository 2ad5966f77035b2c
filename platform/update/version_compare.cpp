#include "platform/update/version_compare.h"

#include <algorithm>

namespace vf::update {

namespace {

bool isSeparator(char c) {
  return c == '.' || c == '-' || c == '+';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits off the next component and advances `text` past it and its separator.
std::string_view nextComponent(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && !isSeparator(text[end]))
    ++end;
  std::string_view component = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return component;
}

// Splits off the next run of digits or of non-digits.
std::string_view nextRun(std::string_view& text) {
  std::size_t end = 1;
  while (end < text.size() && isDigit(text[end]) == isDigit(text[0]))
    ++end;
  std::string_view run = text.substr(0, end);
  text.remove_prefix(end);
  return run;
}

// Numbers of any length by value: without leading zeros, the longer one is larger.
std::weak_ordering compareNumbers(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::weak_ordering compareTexts(std::string_view a, std::string_view b) {
  return std::lexicographical_compare_three_way(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return std::weak_order(lower(x), lower(y)); });
}

// One component against another: runs pair up and a number beats text at the same place. When
// one component ends first, text going on in the other marks a pre-release of it ("3b1" < "3"),
// while a number going on extends it ("rc" < "rc1").
std::weak_ordering compareComponents(std::string_view a, std::string_view b) {
  if (a.empty()) a = "0";
  if (b.empty()) b = "0";
  while (!a.empty() && !b.empty()) {
    std::string_view runA = nextRun(a);
    std::string_view runB = nextRun(b);
    bool numberA = isDigit(runA[0]);
    bool numberB = isDigit(runB[0]);
    if (numberA != numberB) return numberA ? std::weak_ordering::greater : std::weak_ordering::less;
    auto order = numberA ? compareNumbers(runA, runB) : compareTexts(runA, runB);
    if (order != 0) return order;
  }
  if (a.empty() && b.empty()) return std::weak_ordering::equivalent;
  std::string_view rest = a.empty() ? b : a;
  bool restIsLater = isDigit(rest[0]);
  return (a.empty() == restIsLater) ? std::weak_ordering::less : std::weak_ordering::greater;
}

}  // namespace

std::weak_ordering compareVersions(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    auto order = compareComponents(nextComponent(a), nextComponent(b));
    if (order != 0) return order;
  }
  return std::weak_ordering::equivalent;
}

}  // namespace vf::update
