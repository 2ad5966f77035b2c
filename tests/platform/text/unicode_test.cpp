/*
 * Checks the UTF-8 helpers: trimming, counting, validation, decoding and encoding, case mapping
 * and cutting to a length. Much of the input is malformed on purpose, because the functions take
 * raw bytes and must give a defined result for any of them. Trimming leaves invalid bytes in
 * place, while counting and upper-casing treat them as replacement characters.
 */
#include "platform/text/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vf::text {
namespace {

// Blanks are recognised as whole code points, from both ends. A lone A0 byte at the end would be a
// no-break space in Latin-1, but in UTF-8 it is only a stray continuation byte and has to stay.
TEST(TrimWhitespaceAndNewlines, UnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string_view text;
    std::string_view expected;
    const char* why;
  };
  const Case cases[] = {
      {"  abc  ", "abc", "spaces"},
      {"\t\n\r\v\f x", "x", "ASCII controls with White_Space"},
      {"\u00A0#00B74A\u3000", "#00B74A", "no-break space, ideographic space"},
      {"\u2028x\u2029", "x", "line and paragraph separators"},
      {"\u0085x\u1680", "x", "next line, ogham space mark"},
      {"\u2000\u200Ax\u202F\u205F", "x", "the U+2000 block, narrow and math spaces"},
      {"\u200Bx", "\u200Bx", "zero-width space is not White_Space"},
      {"a b", "a b", "inner blanks stay"},
      {"", "", "empty"},
      {" \u3000 ", "", "only blanks"},
      {"\xFF ", "\xFF", "invalid byte ends the trim"},
      {" \xC2", "\xC2", "truncated sequence is not a blank"},
      {"x\xA0", "x\xA0", "lone continuation byte is not a no-break space"},
      {"\xE3\x80 ", "\xE3\x80", "partial U+3000 stays, the space goes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.expected) << c.why;
  }
}

// Differs from the trim above in keeping line ends and separators: only tabs and space separators
// go.
TEST(TrimSpaceSeparatorsAndTabs, SpaceSeparatorsAndTabsButNoLineEnds) {
  struct Case {
    std::string_view text;
    std::string_view expected;
    const char* why;
  };
  const Case cases[] = {
      {"\t #FF8000 \t", "#FF8000", "spaces and tabs"},
      {"\u00A0\u1680x\u2000\u200A\u202F\u205F\u3000", "x", "every space separator"},
      {"\nx\r", "\nx\r", "line ends are no space separators"},
      {"\u2028x\u0085", "\u2028x\u0085", "nor are LS and NEL"},
      {"\u200Bx", "\u200Bx", "zero-width space is format, not a separator"},
      {" \u3000 ", "", "only blanks"},
      {"\xE3\x80 ", "\xE3\x80", "a cut U+3000 is not a blank"},
      {" \xF0\x9F\x98\x80 ", "\xF0\x9F\x98\x80", "a four-byte character stays whole"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimSpaceSeparatorsAndTabs(c.text), c.expected) << c.why;
  }
  EXPECT_TRUE(isSpaceSeparatorOrTab(U'\t'));
  EXPECT_FALSE(isSpaceSeparatorOrTab(U'\n'));
}

// A truncated sequence counts once, as E3 80 is a proper start of a character. In E0 80 AF the
// second byte cannot follow E0, so each of the three bytes counts by itself; surrogates and values
// past U+10FFFF break up the same way.
TEST(Utf8, CodePointCountAndValidity) {
  struct Case {
    std::string_view bytes;
    std::size_t codePoints;
    bool valid;
    const char* why;
  };
  const Case cases[] = {
      {"", 0, true, "empty"},
      {"abc", 3, true, "ASCII"},
      {"\xC3\xA9", 1, true, "two bytes"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 2, true, "three bytes each"},
      {"\xF0\x9F\x98\x80", 1, true, "four bytes"},
      {"\xF4\x8F\xBF\xBF", 1, true, "U+10FFFF"},
      {"\xEF\xBB\xBF", 1, true, "byte-order mark"},
      {"\xFF", 1, false, "never a UTF-8 byte"},
      {"\xE3\x80", 1, false, "truncated: one replacement"},
      {"\xF0\x9F\x98", 1, false, "truncated four-byte form"},
      {"\xC0\xAF", 2, false, "overlong '/'"},
      {"\xE0\x80\xAF", 3, false, "overlong three-byte form"},
      {"\xED\xA0\x80", 3, false, "surrogate"},
      {"\xF4\x90\x80\x80", 4, false, "beyond U+10FFFF"},
      {"a\x80z", 3, false, "lone continuation byte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8CodePointCount(c.bytes), c.codePoints) << c.why;
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.why;
  }
}

TEST(Utf8, DecodeAndEncodeAgree) {
  // The characters cover all encoded lengths, from one byte to four, and end with the highest code
  // point.
  for (const char32_t c : {U'A', U'\u00E9', U'\u3000', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    appendUtf8(bytes, c);
    // decodeUtf8 moves the position past what it read, so after one character it must stand at the
    // end of the bytes.
    std::size_t position = 0;
    EXPECT_EQ(decodeUtf8(bytes, position), c);
    EXPECT_EQ(position, bytes.size());
  }
  std::string replaced;
  appendUtf8(replaced, 0xD800);  // surrogates are not encodable
  EXPECT_EQ(replaced, "\xEF\xBF\xBD");
}

TEST(TextHelpers, ByteOrderMarkLatin1AndLowerCase) {
  EXPECT_EQ(stripUtf8ByteOrderMark("\xEF\xBB\xBFsolid"), "solid");
  EXPECT_EQ(stripUtf8ByteOrderMark("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // one only
  EXPECT_EQ(stripUtf8ByteOrderMark("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(stripUtf8ByteOrderMark("ply"), "ply");

  // A Latin-1 byte is the code point of the same number: E9 becomes C3 A9. Bytes from 80 up take
  // two bytes in UTF-8, and ASCII is unchanged.
  EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(latin1ToUtf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(latin1ToUtf8("plain"), "plain");
  EXPECT_TRUE(isValidUtf8(latin1ToUtf8("\xA0\xB0\xC0\xD0\xE0\xF0")));

  EXPECT_EQ(toLowerASCII("MODEL.Stl"), "model.stl");
  // The literal is split because a hex escape takes in every hex digit that follows, and B is one.
  EXPECT_EQ(toLowerASCII("\xC3\x84"
                         "B"),
            "\xC3\x84"
            "b");  // non-ASCII bytes untouched
}

// The result can be longer in characters than the input, so the mapping cannot work in place one
// for one. An invalid byte comes out as U+FFFD, unlike in toLowerASCII, which leaves it alone.
TEST(Uppercased, FullLocaleIndependentMapping) {
  EXPECT_EQ(uppercased("hello, World 1"), "HELLO, WORLD 1");
  EXPECT_EQ(uppercased("stra\u00dfe"), "STRASSE");  // ß has a two-letter capital
  EXPECT_EQ(uppercased("i\u0131"), "II");           // no Turkish dotted capital I
  EXPECT_EQ(uppercased("\u00e9t\u00e9"), "\u00c9T\u00c9");
  EXPECT_EQ(uppercased(""), "");
  EXPECT_EQ(uppercased("a\xff"
                       "b"),
            "A\uFFFDB");
}

// The limit counts code points, not bytes: two of the accented letters are four bytes, and one
// emoji is four. A limit beyond the end returns the whole text.
TEST(PrefixCodePoints, NeverSplitsACodePoint) {
  EXPECT_EQ(prefixCodePoints("abcdefghij", 8), "abcdefgh");
  EXPECT_EQ(prefixCodePoints("abcd", 8), "abcd");
  EXPECT_EQ(prefixCodePoints("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
  EXPECT_EQ(prefixCodePoints("\U0001F600x", 1), "\U0001F600");
  EXPECT_EQ(prefixCodePoints("", 3), "");
}

}  // namespace
}  // namespace vf::text
