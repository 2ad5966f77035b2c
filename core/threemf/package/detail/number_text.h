#pragma once
// The number texts of 3MF model parts, parsed locale-free: decimal numbers with an optional
// sign, fraction and exponent (no "inf", "nan" or hexadecimal forms), and decimal integers.
// Blanks around the number are allowed, as XML schema types allow them.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace vf::threemf::detail {

inline bool isXMLSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string_view trimXMLSpace(std::string_view text) {
  while (!text.empty() && isXMLSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isXMLSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// Drops one leading "+" when a digit or a point follows it; from_chars reads no plus sign.
inline bool dropLeadingPlus(std::string_view& text) {
  if (text.size() < 2 || text.front() != '+') return true;
  const char next = text[1];
  if ((next < '0' || next > '9') && next != '.') return false;
  text.remove_prefix(1);
  return true;
}

// A finite double, or none.
inline std::optional<double> parseNumber(std::string_view text) {
  text = trimXMLSpace(text);
  if (text.empty() || !dropLeadingPlus(text)) return std::nullopt;
  // from_chars also reads "inf" and "nan"; the format has digits or a point first.
  const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if ((first < '0' || first > '9') && first != '.') return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A decimal integer that fits 64 bits, or none.
inline std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimXMLSpace(text);
  if (text.empty() || !dropLeadingPlus(text)) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace vf::threemf::detail
