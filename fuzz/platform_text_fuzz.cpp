// Arbitrary bytes through the number parsers, the UTF-8 helpers and the URL parser, checking
// the properties they promise: parsed numbers print and read back, trims are inner slices,
// parsed URLs survive a trip through their text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/text/number_formatting.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"
#include "platform/url/url.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The low five bits of flags switch the real-number options independently, and the same byte also
// sets the decimals and the integer base, so one input always replays one combination.
void numbers(std::string_view text, std::uint8_t flags) {
  vf::text::RealParseOptions options;
  options.allowLeadingPlus = flags & 1;
  options.allowNonFinite = flags & 2;
  options.allowOverflow = flags & 4;
  options.allowUnderflow = flags & 8;
  options.allowHexFloat = flags & 16;
  if (const auto value = vf::text::parseDouble(text, options)) {
    // Infinity or NaN may come back only when an option admits it; with both options off, a parsed
    // value has to be finite.
    check(options.allowNonFinite || options.allowOverflow || std::isfinite(*value));
    if (std::isfinite(*value)) {
      // Reading back uses the default options, so the printed form must parse without them, and
      // exact equality means printing may not lose a bit.
      const auto back = vf::text::parseDouble(vf::text::formatSwiftDouble(*value));
      check(back.has_value() && *back == *value);
      (void)vf::text::formatFixed(*value, flags % 20);
    }
  }
  (void)vf::text::parseFloat(text, options);
  vf::text::IntegerParseOptions integerOptions;
  integerOptions.allowLeadingPlus = flags & 1;
  // Keeps the base within 2 to 36: flags 34 gives 36, and 35 wraps to 2.
  integerOptions.base = 2 + flags % 35;
  (void)vf::text::parseInt64(text, integerOptions);
  (void)vf::text::parseUInt64(text, integerOptions);
}

void unicode(std::string_view text) {
  const std::string_view trimmed = vf::text::trimWhitespaceAndNewlines(text);
  // Holds for an empty result too: it must still point into text, not at null or a separate
  // literal.
  check(trimmed.data() >= text.data() &&
        trimmed.data() + trimmed.size() <= text.data() + text.size());
  check(vf::text::utf8CodePointCount(text) <= text.size());
  const std::string utf8 = vf::text::latin1ToUtf8(text);
  check(vf::text::isValidUtf8(utf8));
  // Each Latin-1 byte is one code point, even where it takes two UTF-8 bytes: 0xE9 becomes C3 A9
  // but counts once.
  check(vf::text::utf8CodePointCount(utf8) == text.size());
}

void url(std::string_view text) {
  const auto parsed = vf::Url::parse(text);
  if (!parsed) return;
  const auto again = vf::Url::parse(parsed->toString());
  // Compares parsed URLs rather than strings, so toString may spell the input differently.
  check(again.has_value() && *again == *parsed);
  (void)parsed->pathExtension();
  (void)parsed->deletingLastPathComponent().appendingPathComponent("x.stl").toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is taken as flags, so empty input must stop here; a single byte still runs
  // every check on empty text.
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  numbers(text, flags);
  unicode(text);
  url(text);
  return 0;
}
