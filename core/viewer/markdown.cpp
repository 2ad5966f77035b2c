#include "core/viewer/markdown.h"

#include <md4c.h>

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/text/unicode.h"

namespace vf {
namespace {

// md4c hands entities over verbatim ("&amp;", "&#233;", "&#xE9;"). Numeric ones and the
// common named ones are decoded; any other stays as written.
std::string decodeEntity(std::string_view entity) {
  if (entity.size() > 3 && entity[1] == '#') {
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    const auto digits = entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3));
    std::uint32_t cp = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    std::string out;
    // A reference to NUL shows the replacement character, as in HTML.
    const bool read = ec == std::errc() && end == digits.data() + digits.size() && cp != 0;
    vf::text::appendUtf8(out, read ? cp : 0xFFFD);
    return out;
  }
  struct Named {
    std::string_view name;
    std::uint32_t cp;
  };
  static constexpr Named kNamed[] = {{"&amp;", '&'},      {"&lt;", '<'},       {"&gt;", '>'},
                                     {"&quot;", '"'},     {"&apos;", '\''},    {"&nbsp;", 0xA0},
                                     {"&copy;", 0xA9},    {"&reg;", 0xAE},     {"&hellip;", 0x2026},
                                     {"&mdash;", 0x2014}, {"&ndash;", 0x2013}, {"&trade;", 0x2122}};
  for (const auto& named : kNamed) {
    if (entity == named.name) {
      std::string out;
      vf::text::appendUtf8(out, named.cp);
      return out;
    }
  }
  return std::string(entity);
}

struct Builder {
  StyledText result;
  int strong = 0;
  int emphasis = 0;
  bool anyBlockText = false;
  bool pendingBlockBreak = false;

  void append(std::string_view text, bool code) {
    if (text.empty()) return;
    if (pendingBlockBreak) {
      pendingBlockBreak = false;
      append("\n", false);
    }
    anyBlockText = true;
    StyledRun style{{}, strong > 0, emphasis > 0, code};
    if (!result.runs.empty()) {
      auto& last = result.runs.back();
      if (last.strong == style.strong && last.emphasis == style.emphasis &&
          last.code == style.code) {
        last.text.append(text);
        return;
      }
    }
    style.text = std::string(text);
    result.runs.push_back(std::move(style));
  }
};

int enterBlock(MD_BLOCKTYPE, void*, void*) {
  return 0;
}

// Leaf blocks (paragraphs, headings, code blocks, table cells) are joined by line breaks.
int leaveBlock(MD_BLOCKTYPE type, void*, void* userdata) {
  auto& b = *static_cast<Builder*>(userdata);
  switch (type) {
    case MD_BLOCK_P:
    case MD_BLOCK_H:
    case MD_BLOCK_CODE:
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
    case MD_BLOCK_LI:
      if (b.anyBlockText) b.pendingBlockBreak = true;
      break;
    default:
      break;
  }
  return 0;
}

int enterSpan(MD_SPANTYPE type, void*, void* userdata) {
  auto& b = *static_cast<Builder*>(userdata);
  if (type == MD_SPAN_STRONG) ++b.strong;
  if (type == MD_SPAN_EM) ++b.emphasis;
  return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata) {
  auto& b = *static_cast<Builder*>(userdata);
  if (type == MD_SPAN_STRONG) --b.strong;
  if (type == MD_SPAN_EM) --b.emphasis;
  return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
  auto& b = *static_cast<Builder*>(userdata);
  const std::string_view chunk(text, size);
  // No exception may cross md4c's C frames: a failed allocation aborts the parse instead.
  try {
    switch (type) {
      case MD_TEXT_NULLCHAR:
        b.append("\xEF\xBF\xBD", false);
        break;
      case MD_TEXT_BR:
        b.append("\n", false);
        break;
      case MD_TEXT_SOFTBR:
        b.append(" ", false);
        break;
      case MD_TEXT_ENTITY:
        b.append(decodeEntity(chunk), false);
        break;
      case MD_TEXT_CODE:
        b.append(chunk, true);
        break;
      default:
        b.append(chunk, false);
        break;
    }
  } catch (...) {
    return 1;
  }
  return 0;
}

}  // namespace

std::string StyledText::plainText() const {
  std::string text;
  for (const auto& run : runs)
    text += run.text;
  return text;
}

namespace {
constexpr std::size_t kTerminatorBytes = 8;
}  // namespace

StyledText asMarkdown(std::string_view text) {
  const auto plain = [&] { return StyledText{{StyledRun{std::string(text)}}}; };
  if (text.size() > std::numeric_limits<MD_SIZE>::max()) return plain();
  MD_PARSER parser{};
  parser.flags =
      MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML;
  parser.enter_block = enterBlock;
  parser.leave_block = leaveBlock;
  parser.enter_span = enterSpan;
  parser.leave_span = leaveSpan;
  parser.text = onText;
  Builder builder;
  // md4c looks a few bytes past the end of its input for some texts; a copy ending in NULs
  // keeps those looks inside memory we own, whatever slice of a buffer the caller passed.
  std::string terminated;
  terminated.reserve(text.size() + kTerminatorBytes);
  terminated.append(text);
  terminated.append(kTerminatorBytes, '\0');
  if (md_parse(terminated.data(), static_cast<MD_SIZE>(text.size()), &parser, &builder) != 0)
    return plain();
  return std::move(builder.result);
}

}  // namespace vf
