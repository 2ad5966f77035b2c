/*
 * Decodes UTF-8 one code point at a time to trim white space and count characters, and lower-cases
 * ASCII bytewise. Both trims and the count rely on decodeAt, which reports a malformed byte as a
 * unit one byte long, so forward walks always advance. The trims return views into the caller's
 * buffer, which must outlive them.
 */
#include "core/viewer/detail/unicode_text.h"

#include <cstdint>

namespace vf::detail {
namespace {

struct Decoded {
  std::uint32_t codePoint;  // 0xFFFFFFFF for a malformed byte
  std::size_t length;
};

// The index must be below s.size(), since the first byte is read unchecked.
Decoded decodeAt(std::string_view s, std::size_t i) {
  constexpr Decoded kMalformed{0xFFFFFFFF, 1};
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    return kMalformed;
  }
  if (i + length > s.size()) return kMalformed;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return kMalformed;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest value each sequence length may encode. The bytes C0 A0 decode to 0x20, below the 0x80
  // needed for two bytes, so they count as malformed rather than as a space.
  constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
  return {cp, length};
}

bool isWhitespaceOrNewline(std::uint32_t cp) {
  if (cp >= 0x09 && cp <= 0x0D) return true;
  switch (cp) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Length in bytes of the white space that ends `s`, decoding backwards from the end.
std::size_t trailingWhitespaceBytes(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end - 1;
    // Backs over at most three continuation bytes to a possible lead byte: for E3 80 80 (U+3000),
    // start moves from 2 to 0.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    const auto d = decodeAt(s, start);
    // The decoded length must reach end exactly. For 20 80, the space decodes with length 1 while
    // end is 2, so the stray byte stays as text.
    if (start + d.length != end || !isWhitespaceOrNewline(d.codePoint)) break;
    end = start;
  }
  return s.size() - end;
}

}  // namespace

std::string_view trimLeadingWhitespace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = decodeAt(text, i);
    if (!isWhitespaceOrNewline(d.codePoint)) break;
    i += d.length;
  }
  return text.substr(i);
}

std::string_view trimWhitespace(std::string_view text) {
  text = trimLeadingWhitespace(text);
  text.remove_suffix(trailingWhitespaceBytes(text));
  return text;
}

std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += decodeAt(text, i).length)
    ++count;
  return count;
}

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace vf::detail
