#pragma once
// The number grammars of slicer metadata: the whole text is the number, locale-free, an
// optional sign, and for reals decimal or hexadecimal floats with finite values only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text/number_parsing.h"

namespace vf::threemf::detail {

inline constexpr text::RealParseOptions kMetadataReal{.allowLeadingPlus = true,
                                                      .allowNonFinite = false,
                                                      .allowOverflow = false,
                                                      .allowUnderflow = true,
                                                      .allowHexFloat = true};

inline std::optional<double> parseMetadataDouble(std::string_view text) {
  return text::parseDouble(text, kMetadataReal);
}

inline std::optional<float> parseMetadataFloat(std::string_view text) {
  return text::parseFloat(text, kMetadataReal);
}

// An optionally signed decimal integer that fits 64 bits.
inline std::optional<std::int64_t> parseMetadataInteger(std::string_view text) {
  return text::parseInt64(text, {.allowLeadingPlus = true, .base = 10});
}

// A quantity that cannot be negative (seconds, lengths, weights, layer heights): a negative
// value is invalid data and reads as none.
template <typename T>
std::optional<T> nonNegative(std::optional<T> value) {
  if (value && *value < 0) return std::nullopt;
  return value;
}

}  // namespace vf::threemf::detail
