#pragma once
// Line and blank handling for the text formats, straight on the file's bytes. The bytes are
// never transcoded: numbers and keywords are ASCII, so the encoding only decides which byte
// sequences end a line (LF, CR, CR LF, NEL, LS, PS) and which are blanks (tab and the Unicode
// space separators).

#include <cstddef>
#include <string_view>

namespace vf::meshes::detail {

// ascii: no byte above 0x7F (every decoding agrees); utf8: well-formed UTF-8; latin1: neither,
// read as ISO 8859-1.
enum class TextEncoding { ascii, utf8, latin1 };

TextEncoding classifyText(std::string_view bytes);

// The byte length of the blank (tab or space separator) that starts at p, or 0.
inline std::size_t blankAt(const char* p, const char* end, TextEncoding encoding) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == ' ' || c == '\t') return 1;
  if (c < 0x80 || encoding == TextEncoding::ascii) return 0;
  if (encoding == TextEncoding::latin1) return c == 0xA0 ? 1 : 0;
  const auto at = [&](std::ptrdiff_t i) {
    return end - p > i ? static_cast<unsigned char>(p[i]) : 0u;
  };
  if (c == 0xC2) return at(1) == 0xA0 ? 2 : 0;                   // U+00A0
  if (c == 0xE1) return at(1) == 0x9A && at(2) == 0x80 ? 3 : 0;  // U+1680
  if (c == 0xE3) return at(1) == 0x80 && at(2) == 0x80 ? 3 : 0;  // U+3000
  if (c != 0xE2) return 0;
  if (at(1) == 0x80) return at(2) >= 0x80 && (at(2) <= 0x8A || at(2) == 0xAF) ? 3 : 0;
  return at(1) == 0x81 && at(2) == 0x9F ? 3 : 0;  // U+205F
}

// The byte length of the blank that ends just before `end` (and starts at or after `begin`),
// or 0.
inline std::size_t blankBefore(const char* begin, const char* end, TextEncoding encoding) {
  const auto c = static_cast<unsigned char>(end[-1]);
  if (c == ' ' || c == '\t') return 1;
  if (c < 0x80 || encoding == TextEncoding::ascii) return 0;
  if (encoding == TextEncoding::latin1) return c == 0xA0 ? 1 : 0;
  for (std::ptrdiff_t width = 2; width <= 3 && end - begin >= width; ++width) {
    if (blankAt(end - width, end, encoding) == static_cast<std::size_t>(width)) {
      return static_cast<std::size_t>(width);
    }
  }
  return 0;
}

// The text without blanks at either end.
inline std::string_view trimBlanks(std::string_view text, TextEncoding encoding) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last) {
    const std::size_t n = blankAt(first, last, encoding);
    if (n == 0) break;
    first += n;
  }
  while (first != last) {
    const std::size_t n = blankBefore(first, last, encoding);
    if (n == 0) break;
    last -= n;
  }
  return {first, static_cast<std::size_t>(last - first)};
}

// The byte length of the line end that starts at p (CR LF counts as one), or 0.
inline std::size_t lineEndAt(const char* p, const char* end, TextEncoding encoding) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == '\n') return 1;
  if (c == '\r') return end - p > 1 && p[1] == '\n' ? 2 : 1;
  if (c < 0x80 || encoding == TextEncoding::ascii) return 0;
  if (encoding == TextEncoding::latin1) return c == 0x85 ? 1 : 0;
  if (c == 0xC2) return end - p > 1 && static_cast<unsigned char>(p[1]) == 0x85 ? 2 : 0;
  if (c == 0xE2 && end - p > 2 && static_cast<unsigned char>(p[1]) == 0x80) {
    const auto c2 = static_cast<unsigned char>(p[2]);
    return c2 == 0xA8 || c2 == 0xA9 ? 3 : 0;
  }
  return 0;
}

// Walks text line by line; a line end right at the end of the text gives no empty last line.
class LineReader {
 public:
  LineReader(std::string_view text, TextEncoding encoding)
      : p_(text.data()), end_(text.data() + text.size()), encoding_(encoding) {}

  // The next line without its end, false when the text is used up.
  bool next(std::string_view& line) {
    if (p_ == end_) return false;
    const char* start = p_;
    if (encoding_ == TextEncoding::ascii) {
      while (p_ != end_ && *p_ != '\n' && *p_ != '\r')
        ++p_;
      line = {start, static_cast<std::size_t>(p_ - start)};
      if (p_ != end_) p_ += (*p_ == '\r' && end_ - p_ > 1 && p_[1] == '\n') ? 2 : 1;
      return true;
    }
    while (p_ != end_) {
      const std::size_t n = lineEndAt(p_, end_, encoding_);
      if (n != 0) {
        line = {start, static_cast<std::size_t>(p_ - start)};
        p_ += n;
        return true;
      }
      ++p_;
    }
    line = {start, static_cast<std::size_t>(p_ - start)};
    return true;
  }

 private:
  const char* p_;
  const char* end_;
  TextEncoding encoding_;
};

// Cuts text into tokens at one separator byte; runs of it separate one token, and none are
// empty.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text, char separator = ' ')
      : p_(text.data()), end_(text.data() + text.size()), separator_(separator) {}

  bool next(std::string_view& token) {
    while (p_ != end_ && *p_ == separator_)
      ++p_;
    if (p_ == end_) return false;
    const char* start = p_;
    while (p_ != end_ && *p_ != separator_)
      ++p_;
    token = {start, static_cast<std::size_t>(p_ - start)};
    return true;
  }

  // What is left after the tokens read so far.
  std::string_view rest() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }

 private:
  const char* p_;
  const char* end_;
  char separator_;
};

}  // namespace vf::meshes::detail
