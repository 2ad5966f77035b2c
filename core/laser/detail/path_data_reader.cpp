/*
 * Cuts path text into tokens and then reads numbers, points and arc flags from that list. The
 * tokenizer only splits; whether a run of characters really is a number is decided when it is
 * read. The readers share the caller's index, and a failed read leaves it where it was, so the
 * caller can try the same token another way. Reading a flag may shorten a token in place, which is
 * why that reader takes a mutable list.
 */
#include "core/laser/detail/path_data_reader.h"

#include <unicode/uchar.h>

#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::detail {
namespace {

bool isLetter(char32_t codePoint) {
  return u_isalpha(static_cast<UChar32>(codePoint)) != 0;
}

bool isExponentLetter(char c) {
  return c == 'e' || c == 'E';
}

}  // namespace

std::vector<std::string> tokenizePathData(std::string_view text) {
  std::vector<std::string> tokens;
  std::string buffer;
  const auto flush = [&] {
    if (buffer.empty()) return;
    tokens.push_back(std::move(buffer));
    // A moved-from string has an unspecified value, so it is cleared before it is reused.
    buffer.clear();
  };
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = position;
    const char32_t c = text::decodeUtf8(text, position);
    const std::string_view character = text.substr(start, position - start);
    // Has to come before the letter test: after digits an "e" is an exponent, so "1e5" stays one
    // token, while with an empty buffer it becomes a letter token.
    if ((c == 'e' || c == 'E') && !buffer.empty()) {
      buffer += character;
    } else if (isLetter(c)) {
      flush();
      tokens.emplace_back(character);
    } else if (c == '-') {
      // A minus starts a new number, so "10-5" gives "10" and "-5", but "1e-5" stays whole.
      if (!buffer.empty() && !isExponentLetter(buffer.back())) flush();
      buffer += '-';
    } else if (c == '.') {
      // A second point starts a new number: "1.5.5" gives "1.5" and ".5".
      if (buffer.find('.') != std::string::npos) flush();
      buffer += '.';
    } else if (c == ',' || text::isUnicodeWhitespace(c)) {
      flush();
    } else {
      buffer += character;
    }
  }
  flush();
  return tokens;
}

bool isLetterToken(std::string_view token) {
  std::size_t position = 0;
  const char32_t c = text::decodeUtf8(token, position);
  return position == token.size() && isLetter(c);
}

std::optional<float> readPathNumber(const std::vector<std::string>& tokens, std::size_t& index) {
  if (index >= tokens.size()) return std::nullopt;
  // Out-of-range texts fail, so a number beyond the float range ends its group.
  const auto value = text::parseFloat(tokens[index], {.allowLeadingPlus = true});
  if (!value) return std::nullopt;
  ++index;
  return value;
}

std::optional<scene::Vec2> readPathPoint(const std::vector<std::string>& tokens,
                                         std::size_t& index) {
  const std::size_t start = index;
  const auto x = readPathNumber(tokens, index);
  const auto y = x ? readPathNumber(tokens, index) : std::nullopt;
  if (!y) {
    // The x may already have been consumed, so the index goes back to keep a half-read pair from
    // losing a token.
    index = start;
    return std::nullopt;
  }
  return scene::Vec2(*x, *y);
}

std::optional<bool> readPathFlag(std::vector<std::string>& tokens, std::size_t& index) {
  if (index >= tokens.size()) return std::nullopt;
  std::string& token = tokens[index];
  if (token == "0" || token == "1") {
    ++index;
    return token == "1";
  }
  // Minified arcs write flags and the next number together ("0110" is 0, 1, 10): the flag is
  // the first character and the rest stays in place as the next token.
  if (token.size() > 1 && (token[0] == '0' || token[0] == '1')) {
    const bool flag = token[0] == '1';
    // The index stays put, so the next read gets the shortened token.
    token.erase(0, 1);
    return flag;
  }
  const auto value = text::parseInt64(token, {.allowLeadingPlus = true});
  if (!value) return std::nullopt;
  ++index;
  return *value != 0;
}

}  // namespace vf::detail
