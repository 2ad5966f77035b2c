/*
 * Converts a complete text to a number, or to nullopt when any character is left over or the
 * options forbid its form. Reals go through parseReal, which handles the sign and then picks the
 * hexadecimal path or fast_float; both send out-of-range results to acceptRange, where the options
 * decide between a refusal and a signed infinity or zero. Integers go through parseInteger, which
 * refuses out-of-range values outright. The functions share no state.
 */
#include "platform/text/number_parsing.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vf::text {
namespace {

enum class Range { inRange, overflow, underflow };

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when the significand (the part before any exponent) holds a digit other than zero,
// so that a result of zero means the value underflowed.
bool hasNonzeroSignificand(const char* first, const char* last) {
  // Stops at the exponent so that its digits do not count: "0e5" is a true zero, while "1e-400"
  // has underflowed.
  for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '1' && *p <= '9') return true;
  }
  return false;
}

// Rough base-2 magnitude of a hexadecimal float text that std::from_chars found out of range;
// only its sign matters, and the limits are a thousand binary orders away from zero.
Range classifyHexRange(const char* first, const char* last) {
  const char* p = first;
  while (p != last && *p == '0')
    ++p;
  // Counts four binary orders per hexadecimal digit. "10p1020" gives 8 + 1020 = 1028, an overflow;
  // "0.001p-1080" gives -8 - 1080 = -1088, an underflow.
  std::int64_t magnitude = 0;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p == '0') {
      magnitude -= 4;
      ++p;
    }
  } else {
    while (p != last && isHexDigit(*p)) {
      magnitude += 4;
      ++p;
    }
  }
  while (p != last && *p != 'p' && *p != 'P')
    ++p;
  if (p != last) {
    ++p;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    std::int64_t exponent = 0;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
      // The cap keeps a long exponent from overflowing the integer while staying far beyond the
      // range of a double.
      exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0 ? Range::overflow : Range::underflow;
}

// Builds the result from the sign alone, since the parsers have no usable value here. An
// underflowed negative text becomes -0.0.
template <typename T>
std::optional<T> acceptRange(Range range, bool negative, const RealParseOptions& options) {
  if (range == Range::overflow && options.allowOverflow) {
    return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  }
  if (range == Range::underflow && options.allowUnderflow) {
    return negative ? -T(0) : T(0);
  }
  return std::nullopt;
}

template <typename T>
std::optional<T> parseHexReal(const char* digits, const char* last, bool negative,
                              const RealParseOptions& options) {
  // std::from_chars would also take a sign or "inf" here; a hexadecimal significand may not.
  if (digits == last || !(isHexDigit(*digits) || *digits == '.')) return std::nullopt;
  T value{};
  const auto result = std::from_chars(digits, last, value, std::chars_format::hex);
  // Checked before the range error, because from_chars also moves its pointer past the whole
  // number when that is out of range; trailing characters therefore refuse the text whatever the
  // options allow.
  if (result.ptr != last) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    return acceptRange<T>(classifyHexRange(digits, last), negative, options);
  }
  if (result.ec != std::errc()) return std::nullopt;
  // The sign was taken off before the "0x" prefix, so it is put back here; "-0x0" gives -0.0.
  return negative ? -value : value;
}

template <typename T>
std::optional<T> parseReal(std::string_view text, const RealParseOptions& options) {
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first == last) return std::nullopt;
  // A plus is skipped by hand, and a second sign is refused, or "+-1" would be read as -1.
  if (*first == '+') {
    if (!options.allowLeadingPlus) return std::nullopt;
    ++first;
    if (first == last || *first == '+' || *first == '-') return std::nullopt;
  }
  const bool negative = *first == '-';
  const char* const body = negative ? first + 1 : first;
  if (body == last) return std::nullopt;

  // Needs at least one character after the prefix. A bare "0x" falls through to the decimal path,
  // which stops at the 'x' and refuses it.
  if (options.allowHexFloat && last - body > 2 && body[0] == '0' &&
      (body[1] == 'x' || body[1] == 'X')) {
    return parseHexReal<T>(body + 2, last, negative, options);
  }
  // The first letter is enough to tell "inf" and "nan" from digits; fast_float checks the rest of
  // the word.
  const bool nonFiniteWord = *body == 'i' || *body == 'I' || *body == 'n' || *body == 'N';
  if (nonFiniteWord && !options.allowNonFinite) return std::nullopt;

  T value{};
  const auto result = fast_float::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  // Returns before the infinity test below, which would otherwise treat a written "inf" as an
  // overflow.
  if (nonFiniteWord) return value;
  // This fast_float rounds out-of-range texts to infinity or zero without reporting it.
  if (std::isinf(value)) return acceptRange<T>(Range::overflow, negative, options);
  if (value == 0 && hasNonzeroSignificand(body, last)) {
    return acceptRange<T>(Range::underflow, negative, options);
  }
  return value;
}

template <typename T>
std::optional<T> parseInteger(std::string_view text, const IntegerParseOptions& options) {
  // std::from_chars requires a base from 2 to 36, so others must not reach it.
  if (options.base < 2 || options.base > 36) return std::nullopt;
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first != last && *first == '+') {
    if (!options.allowLeadingPlus) return std::nullopt;
    ++first;
    if (first != last && (*first == '+' || *first == '-')) return std::nullopt;
  }
  if (first == last) return std::nullopt;
  T value{};
  const auto result = std::from_chars(first, last, value, options.base);
  // Also refuses "-1" for the unsigned type, and "0x1F" in base 16, since from_chars takes no
  // prefix and stops at the 'x'.
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parseDouble(std::string_view text, const RealParseOptions& options) {
  return parseReal<double>(text, options);
}

std::optional<float> parseFloat(std::string_view text, const RealParseOptions& options) {
  return parseReal<float>(text, options);
}

std::optional<std::int64_t> parseInt64(std::string_view text, const IntegerParseOptions& options) {
  return parseInteger<std::int64_t>(text, options);
}

std::optional<std::uint64_t> parseUInt64(std::string_view text,
                                         const IntegerParseOptions& options) {
  return parseInteger<std::uint64_t>(text, options);
}

}  // namespace vf::text
