#pragma once
// Small UTF-8 and Latin-1 helpers for reading text from files, on ICU's decoder and character
// properties. Invalid UTF-8 is never an error here: each ill-formed sequence (its maximal valid
// prefix, at least one byte) counts as one replacement character, as decoders show it.

#include <cstddef>
#include <string>
#include <string_view>

namespace vf::text {

// True for code points with the Unicode White_Space property (tabs, line ends, U+0085,
// U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, and the space).
bool isUnicodeWhitespace(char32_t codePoint);

// The text without leading and trailing White_Space code points (UTF-8 aware).
std::string_view trimWhitespaceAndNewlines(std::string_view text);

// True for the tab and the space separators (general category Zs: the space, U+00A0, U+1680,
// U+2000–U+200A, U+202F, U+205F, U+3000); line ends are not among them.
bool isSpaceSeparatorOrTab(char32_t codePoint);

// The text without leading and trailing tabs and space separators (UTF-8 aware).
std::string_view trimSpaceSeparatorsAndTabs(std::string_view text);

// The text with 'A'–'Z' lower-cased; every other byte unchanged.
std::string toLowerASCII(std::string_view text);

// The number of code points, counting each ill-formed sequence as one.
std::size_t utf8CodePointCount(std::string_view text);

// The text without a leading UTF-8 byte-order mark (EF BB BF).
std::string_view stripUtf8ByteOrderMark(std::string_view text);

// Latin-1 (ISO 8859-1) bytes as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing beyond
// U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Decodes the code point that starts at `position` and moves `position` past it. An ill-formed
// sequence gives U+FFFD and moves past its maximal valid prefix (at least one byte).
char32_t decodeUtf8(std::string_view text, std::size_t& position);

// The text in upper case by the full, locale-independent Unicode mapping ("straße" gives
// "STRASSE"); ill-formed sequences become U+FFFD.
std::string uppercased(std::string_view text);

// The first `count` code points of the text (all of it when shorter), never splitting one.
std::string_view prefixCodePoints(std::string_view text, std::size_t count);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values beyond U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace vf::text
