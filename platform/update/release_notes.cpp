/*
 * Turns an HTML fragment into readable plain text in one forward scan, without building a document
 * tree. Input with nothing shaped like a tag takes a short path that keeps its line breaks; other
 * input is split into characters, references and tags. Characters and decoded references go to a
 * TextBuilder, which collapses whitespace within the current line, while tags only add breaks or
 * bullets. Its finish() has to come last, because it flushes the open line and then limits and
 * trims the newlines.
 */
#include "platform/update/release_notes.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "platform/text/unicode.h"

namespace vf::update {

namespace {

// ASCII only. The no-break space that decodeReference() writes for "nbsp" is not in this set, so
// it survives the collapsing in TextBuilder.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = lower(c);
  return out;
}

// Where `needle` (lower-case) starts in `text` at or after `from`, ignoring case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lower(text[i + k]) == needle[k])
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The same test as the tag check in plainTextFromHtml(), so the two have to change together. A '<'
// before a space or a digit is text: "a < b" and "<3" are not markup.
bool looksLikeMarkup(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '<' && (isLetter(text[i + 1]) || text[i + 1] == '/' || text[i + 1] == '!')) {
      return true;
    }
  }
  return false;
}

// Decodes the reference at `text[0] == '&'`; answers how many bytes it used, 0 when it is
// not one (the ampersand is then kept as text).
std::size_t decodeReference(std::string_view text, std::string& out) {
  std::size_t end = text.find(';');
  // The limit keeps a stray '&' from pairing with a distant ';'. At most 11 characters fit between
  // them, enough for "#x1F600" or "hellip".
  if (end == std::string_view::npos || end > 12) return 0;
  std::string_view body = text.substr(1, end - 1);
  if (body.size() > 1 && body[0] == '#') {
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    // The number must fill the whole body: "&#65;" gives 65 and 5 bytes used, while "&#6z;" stops
    // early and a value beyond 32 bits reports an error. Both of these become U+FFFD and still
    // count as used.
    auto [last, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // A reference to NUL shows the replacement character, as in HTML.
    if (digits.empty() || error != std::errc() || last != digits.data() + digits.size() ||
        code == 0) {
      code = 0xFFFD;
    }
    vf::text::appendUtf8(out, code);
    return end + 1;
  }
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 12> named{{
      {"amp", '&'},
      {"lt", '<'},
      {"gt", '>'},
      {"quot", '"'},
      {"apos", '\''},
      {"nbsp", 0xA0},
      {"mdash", 0x2014},
      {"ndash", 0x2013},
      {"hellip", 0x2026},
      {"bull", 0x2022},
      {"rsquo", 0x2019},
      {"copy", 0xA9},
  }};
  for (const auto& [name, code] : named) {
    if (body == name) {
      vf::text::appendUtf8(out, code);
      return end + 1;
    }
  }
  return 0;
}

// Text without markup keeps its own line breaks; only references are decoded.
std::string plainTextWithReferences(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (std::size_t used = decodeReference(text.substr(i), out)) {
        i += used;
        continue;
      }
    }
    if (text[i] != '\r') out += text[i];
    ++i;
  }
  std::size_t first = out.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  std::size_t last = out.find_last_not_of(" \t\n");
  return out.substr(first, last - first + 1);
}

// Collects text with HTML's whitespace rules and explicit line breaks.
class TextBuilder {
 public:
  void text(char c) {
    if (isSpace(c)) {
      // Only noted here and written by the next visible character, so a run of spaces gives one
      // and a line neither starts nor ends with one: "a \n b" becomes "a b".
      pendingSpace_ = !line_.empty();
      return;
    }
    if (pendingSpace_) line_ += ' ';
    pendingSpace_ = false;
    line_ += c;
  }
  void raw(std::string_view bytes) {
    for (char c : bytes)
      text(c);
  }
  void lineBreak() {
    out_ += line_;
    out_ += '\n';
    line_.clear();
    pendingSpace_ = false;
  }
  // Ends the line unless it is empty, so nested blocks give one break, not several.
  void blockBreak() {
    if (!line_.empty()) lineBreak();
  }
  void paragraphBreak() {
    blockBreak();
    // Opening and closing tags both come here, so two neighbouring paragraphs leave "a\n\n\nb" in
    // out_ until finish() cuts the run to two newlines.
    if (!out_.empty()) out_ += '\n';
  }
  std::string finish() {
    blockBreak();
    std::string result;
    int newlines = 0;
    for (char c : out_) {
      newlines = (c == '\n') ? newlines + 1 : 0;
      if (newlines <= 2) result += c;
    }
    std::size_t first = result.find_first_not_of('\n');
    std::size_t last = result.find_last_not_of('\n');
    if (first == std::string::npos) return {};
    return result.substr(first, last - first + 1);
  }

 private:
  std::string out_;
  std::string line_;
  bool pendingSpace_ = false;
};

void applyTag(std::string_view name, bool closing, TextBuilder& out) {
  if (name == "br") return out.lineBreak();
  if (name == "p" || name == "ul" || name == "ol" || name == "table" ||
      (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
    return out.paragraphBreak();
  }
  if (name == "li") {
    out.blockBreak();
    if (!closing) out.raw("\u2022 ");
    return;
  }
  if (name == "div" || name == "tr" || name == "pre" || name == "blockquote" || name == "hr" ||
      name == "dt" || name == "dd") {
    out.blockBreak();
  }
}

}  // namespace

std::string plainTextFromHtml(std::string_view html) {
  if (!looksLikeMarkup(html)) return plainTextWithReferences(html);
  TextBuilder out;
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '&') {
      std::string decoded;
      if (std::size_t used = decodeReference(html.substr(i), decoded)) {
        // Decoded characters go straight to the builder and are not scanned again, so an encoded
        // '<' shows as text and cannot open a tag.
        out.raw(decoded);
        i += used;
        continue;
      }
    }
    if (c != '<' || i + 1 >= html.size() ||
        !(isLetter(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!')) {
      out.text(c);
      ++i;
      continue;
    }
    if (html.substr(i, 4) == "<!--") {
      std::size_t end = html.find("-->", i + 4);
      // An unclosed comment swallows the rest of the input.
      i = (end == std::string_view::npos) ? html.size() : end + 3;
      continue;
    }
    std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) break;  // an unfinished tag at the end: drop it
    bool closing = html[i + 1] == '/';
    std::size_t nameStart = i + (closing ? 2 : 1);
    std::size_t nameEnd = nameStart;
    while (nameEnd < end &&
           (isLetter(html[nameEnd]) || (html[nameEnd] >= '0' && html[nameEnd] <= '9'))) {
      ++nameEnd;
    }
    // The name ends at the first character that is no letter or digit, so "br/" and "BR class"
    // both give "br"; a doctype gives an empty name, which applyTag() ignores.
    std::string name = lowercased(html.substr(nameStart, nameEnd - nameStart));
    i = end + 1;
    if (!closing && (name == "script" || name == "style")) {
      // Script and style bodies are skipped whole, since a '<' inside them is not a tag. Without
      // an end tag the rest is dropped, but finish() still returns the text collected so far.
      std::size_t close = findIgnoringCase(html, "</" + name, i);
      if (close == std::string_view::npos) break;
      std::size_t closeEnd = html.find('>', close);
      i = (closeEnd == std::string_view::npos) ? html.size() : closeEnd + 1;
      continue;
    }
    applyTag(name, closing, out);
  }
  return out.finish();
}

}  // namespace vf::update
