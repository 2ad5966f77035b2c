#pragma once
// Locale-free parsing of number text. The whole view must be the number: no blanks around it,
// nothing after it. The process locale (which Qt sets) never changes the result.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vf::text {

// Variants of the real-number grammar that different readers need. The default is the strict
// form: decimal digits, an optional point and exponent, an optional "-", finite results only.
struct RealParseOptions {
  // Accept one leading "+" ("+1.5"); "+-1" and "++1" stay invalid.
  bool allowLeadingPlus = false;
  // Accept "inf", "infinity" and "nan" (any letter case, optionally signed, "nan(chars)" too).
  bool allowNonFinite = false;
  // A text too large for the type reads as ±infinity instead of failing.
  bool allowOverflow = false;
  // A text too small for the type (but not zero) reads as ±0 instead of failing.
  // Subnormal results are in range and always accepted.
  bool allowUnderflow = true;
  // Accept hexadecimal significands with a binary exponent after "0x"/"0X" ("0x1.8p3").
  bool allowHexFloat = false;
};

struct IntegerParseOptions {
  bool allowLeadingPlus = false;
  int base = 10;  // 2 to 36; no "0x" prefix is read for base 16
};

// The value of the text, correctly rounded to the type, or none.
std::optional<double> parseDouble(std::string_view text, const RealParseOptions& options = {});
std::optional<float> parseFloat(std::string_view text, const RealParseOptions& options = {});

// The value of the text, or none when it is not an integer of the type (out of range included).
std::optional<std::int64_t> parseInt64(std::string_view text,
                                       const IntegerParseOptions& options = {});
std::optional<std::uint64_t> parseUInt64(std::string_view text,
                                         const IntegerParseOptions& options = {});

}  // namespace vf::text
