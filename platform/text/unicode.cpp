/*
 * Steps through UTF-8 text with ICU's decoder and builds trimming, counting, cutting, validation
 * and conversion on that step. nextCodePoint reads forward and previousCodePoint backward; both
 * report ill-formed bytes as a negative value, and the caller decides what that means: trimming
 * stops there, isValidUtf8 fails, and decodeUtf8 gives U+FFFD. Positions are byte offsets.
 * Functions that return a view point into the caller's bytes, which must outlive the result.
 */
#include "platform/text/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace vf::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

const std::uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// One step of ICU's strict decoder: an ill-formed sequence is consumed up to its maximal valid
// prefix (as Unicode recommends), and gives a negative code point.
UChar32 nextCodePoint(std::string_view text, std::size_t& position) {
  UChar32 codePoint = 0;
  // U8_NEXT reads the byte at `position` without a bounds check and then advances `position`, so
  // callers must ensure that position < text.size().
  U8_NEXT(bytesOf(text), position, text.size(), codePoint);
  return codePoint;
}

// The code point that ends right before `end` (and starts at or after `begin`), stepping `end`
// back over it; negative when the bytes there are no well-formed sequence. A sequence is at
// most four bytes: the candidates are tried from the shortest.
UChar32 previousCodePoint(std::string_view text, std::size_t begin, std::size_t& end) {
  for (std::size_t length = 1; length <= U8_MAX_LENGTH && length <= end - begin; ++length) {
    std::size_t position = end - length;
    // A trail byte cannot start a sequence, so the search goes one byte further back. For "é" (C3
    // A9), length 1 meets A9 and skips it; length 2 meets C3 and decodes.
    if (U8_IS_TRAIL(static_cast<std::uint8_t>(text[position]))) continue;
    const UChar32 codePoint = nextCodePoint(text, position);
    // The sequence must end exactly at `end`. For 'a' followed by a stray 80, decoding 'a' stops
    // one byte short, so the answer is -1 and not 'a'.
    if (codePoint < 0 || position != end) return -1;
    end -= length;
    return codePoint;
  }
  return -1;
}

template <typename Predicate>
std::string_view trimCodePoints(std::string_view text, Predicate&& isTrimmed) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    const UChar32 codePoint = nextCodePoint(text, next);
    if (codePoint < 0 || !isTrimmed(static_cast<char32_t>(codePoint))) break;
    begin = next;
  }
  std::size_t end = text.size();
  // Stopping at `begin` gives an empty view when the forward pass has already used up the whole
  // text.
  while (end > begin) {
    std::size_t previous = end;
    const UChar32 codePoint = previousCodePoint(text, begin, previous);
    if (codePoint < 0 || !isTrimmed(static_cast<char32_t>(codePoint))) break;
    end = previous;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

bool isUnicodeWhitespace(char32_t codePoint) {
  return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0;
}

bool isSpaceSeparatorOrTab(char32_t codePoint) {
  return codePoint == U'\t' || u_charType(static_cast<UChar32>(codePoint)) == U_SPACE_SEPARATOR;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  return trimCodePoints(text, isUnicodeWhitespace);
}

std::string_view trimSpaceSeparatorsAndTabs(std::string_view text) {
  return trimCodePoints(text, isSpaceSeparatorOrTab);
}

std::string toLowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t utf8CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t position = 0; position < text.size(); ++count) {
    nextCodePoint(text, position);
  }
  return count;
}

std::string_view stripUtf8ByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // A Latin-1 byte value is its own code point: E9 becomes U+00E9, written as C3 A9. Going through
  // unsigned char keeps bytes from 80 up from turning into huge values where char is signed.
  for (const char c : bytes)
    appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t position = 0; position < bytes.size();) {
    if (static_cast<unsigned char>(bytes[position]) < 0x80) {
      ++position;
      continue;
    }
    if (nextCodePoint(bytes, position) < 0) return false;
  }
  return true;
}

char32_t decodeUtf8(std::string_view text, std::size_t& position) {
  // At the end of the text `position` stays put, so a loop must test `position` and not the
  // returned value.
  if (position >= text.size()) return kReplacement;
  const UChar32 codePoint = nextCodePoint(text, position);
  return codePoint < 0 ? kReplacement : static_cast<char32_t>(codePoint);
}

void appendUtf8(std::string& out, char32_t codePoint) {
  // Must come before U8_APPEND_UNSAFE, which does not check the code point it writes.
  if (codePoint > 0x10FFFF || U_IS_SURROGATE(codePoint)) codePoint = kReplacement;
  std::uint8_t bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, codePoint);
  out.append(reinterpret_cast<const char*>(bytes), length);
}

std::string uppercased(std::string_view text) {
  // Texts over 536870911 bytes come back unchanged, not cut or refused.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return std::string(text);  // beyond what ICU's 32-bit lengths hold; never drawn in full
  }
  const icu::UnicodeString upper =
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
          .toUpper(icu::Locale::getRoot());
  std::string out;
  upper.toUTF8String(out);
  return out;
}

std::string_view prefixCodePoints(std::string_view text, std::size_t count) {
  std::size_t position = 0;
  // The decoded value is dropped; the call serves to move `position` over one whole sequence.
  for (std::size_t i = 0; i < count && position < text.size(); ++i)
    decodeUtf8(text, position);
  return text.substr(0, position);
}

}  // namespace vf::text
