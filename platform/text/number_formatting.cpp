#include "platform/text/number_formatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vf::text {
namespace {

// Enough for any double in plain notation: 309 integral digits, sign and point.
constexpr int kPlainDigitsBudget = 330;
// Beyond this the exact binary expansion of every double has only trailing zeros.
constexpr int kMaximumDecimals = 1100;

template <class Real>
std::string toChars(Real value, std::chars_format format) {
  char buffer[kPlainDigitsBudget + 24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string formatFixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaximumDecimals);
  std::string out(static_cast<std::size_t>(kPlainDigitsBudget + decimals), '\0');
  const auto result =
      std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
  out.resize(static_cast<std::size_t>(result.ptr - out.data()));
  return out;
}

std::string formatShortest(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string formatSwiftDouble(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(value);
  // Every integer up to 2^53 is exact in a double, and Swift prints all of them in full.
  constexpr double kLargestPlain = 9007199254740992.0;
  if (magnitude != 0 && (magnitude < 1e-4 || magnitude > kLargestPlain)) {
    return toChars(value, std::chars_format::scientific);
  }
  std::string out = toChars(value, std::chars_format::fixed);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string formatSwiftFloat(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const float magnitude = std::fabs(value);
  // Every integer below 2^24 is exact in a float; Swift prints those in full.
  constexpr float kPlainLimit = 16777216.0f;
  if (magnitude != 0 && (magnitude < 1e-4f || magnitude >= kPlainLimit)) {
    return toChars(value, std::chars_format::scientific);
  }
  std::string out = toChars(value, std::chars_format::fixed);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace vf::text
