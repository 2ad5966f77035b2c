#include "core/meshes/dxf/detail/dxf_groups.h"

#include <algorithm>
#include <cstring>

#include "core/meshes/dxf/dxf_parse_error.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::dxf {
namespace {

bool isSpaceOrTab(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// The start of the code point that ends at `end` (UTF-8 continuation bytes skipped back).
std::size_t lastCodePointStart(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  for (int back = 0; back < 3 && start > 0; ++back) {
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    --start;
  }
  return start;
}

char32_t codePointAt(std::string_view text, std::size_t position, std::size_t& next) {
  const auto byte = static_cast<unsigned char>(text[position]);
  if (byte < 0x80) {
    next = position + 1;
    return byte;
  }
  next = position;
  return text::decodeUtf8(text, next);
}

std::int32_t codeOfLine(std::string_view line) {
  // The common code lines are a few digits, perhaps right-aligned with spaces.
  const auto code = decimalInteger(trimSpacesAndTabs(line));
  if (!code) throw DXFParseError(DXFParseError::Case::malformedCodePair);
  if (*code < std::numeric_limits<std::int32_t>::min() ||
      *code > std::numeric_limits<std::int32_t>::max()) {
    return kUnmatchableCode;
  }
  return static_cast<std::int32_t>(*code);
}

const char* findLineFeed(const char* from, const char* end) {
  return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

}  // namespace

std::vector<DXFGroup> readGroups(std::string_view text) {
  std::vector<DXFGroup> groups;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // Lines are the line feeds plus one; pairs need at least two lines.
  const auto lineFeeds = static_cast<std::size_t>(std::count(begin, end, '\n'));
  if (lineFeeds == 0) return groups;
  groups.reserve((lineFeeds + 1) / 2);

  const char* line = begin;
  while (true) {
    const char* codeEnd = findLineFeed(line, end);
    if (codeEnd == nullptr) break;  // an unpaired last line
    const std::int32_t code = codeOfLine({line, static_cast<std::size_t>(codeEnd - line)});
    const char* value = codeEnd + 1;
    const char* valueEnd = findLineFeed(value, end);
    const char* stop = valueEnd == nullptr ? end : valueEnd;
    const auto size = static_cast<std::uint64_t>(stop - value);
    if (size > std::numeric_limits<std::uint32_t>::max()) {
      throw DXFParseError(DXFParseError::Case::unreadableFile);
    }
    groups.push_back({value, static_cast<std::uint32_t>(size), code});
    if (valueEnd == nullptr) break;
    line = valueEnd + 1;
  }
  return groups;
}

std::string_view trimSpacesAndTabs(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size()) {
    std::size_t next = 0;
    if (!isSpaceOrTab(codePointAt(text, first, next))) break;
    first = next;
  }
  std::size_t last = text.size();
  while (last > first) {
    const std::size_t start = lastCodePointStart(text, last);
    if (start < first) break;
    std::size_t next = 0;
    const char32_t c = codePointAt(text, start, next);
    if (next != last || !isSpaceOrTab(c)) break;
    last = start;
  }
  return text.substr(first, last - first);
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
  return text::parseInt64(text, {.allowLeadingPlus = true, .base = 10});
}

std::optional<double> strictReal(std::string_view text) {
  static constexpr text::RealParseOptions kOptions{.allowLeadingPlus = true,
                                                   .allowNonFinite = false,
                                                   .allowOverflow = false,
                                                   .allowUnderflow = true,
                                                   .allowHexFloat = true};
  return text::parseDouble(text, kOptions);
}

bool isKeyword(std::string_view value, std::string_view upperKeyword) {
  if (value.size() != upperKeyword.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upperKeyword[i]) return false;
  }
  return true;
}

std::string upperASCII(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::optional<std::string_view> groupValue(std::int32_t code, GroupRun groups) {
  for (const auto& group : groups) {
    if (group.code == code) return group.value();
  }
  return std::nullopt;
}

std::optional<double> realValue(std::int32_t code, GroupRun groups) {
  const auto value = groupValue(code, groups);
  if (!value) return std::nullopt;
  return strictReal(*value);
}

std::vector<double> realValues(std::int32_t code, GroupRun groups) {
  std::vector<double> values;
  for (const auto& group : groups) {
    if (group.code != code) continue;
    if (const auto real = strictReal(group.value())) values.push_back(*real);
  }
  return values;
}

std::optional<std::int64_t> integerValue(std::int32_t code, GroupRun groups) {
  const auto value = groupValue(code, groups);
  if (!value) return std::nullopt;
  const auto trimmed = trimSpacesAndTabs(*value);
  if (trimmed.empty()) return std::nullopt;
  return decimalInteger(trimmed);
}

std::string lineTypeName(GroupRun groups) {
  const auto value = groupValue(6, groups);
  if (!value) return "BYLAYER";
  const auto trimmed = text::trimWhitespaceAndNewlines(*value);
  if (trimmed.empty()) return "BYLAYER";
  return upperASCII(trimmed);
}

std::vector<DXFPoint3D> pointList(std::int32_t x, std::int32_t y, std::int32_t z, GroupRun groups) {
  std::vector<DXFPoint3D> points;
  std::optional<double> px, py, pz;
  bool pending = false;  // a point was started by an x group, whether or not x converted
  const auto flush = [&] {
    if (pending && px && py) points.push_back({*px, *py, pz.value_or(0.0)});
  };
  for (const auto& group : groups) {
    if (group.code == x) {
      flush();
      pending = true;
      px = strictReal(group.value());
      py.reset();
      pz.reset();
    } else if (group.code == y) {
      if (pending && px) py = strictReal(group.value());
    } else if (group.code == z) {
      if (pending && px && py) pz = strictReal(group.value());
    }
  }
  flush();
  return points;
}

std::size_t nextEntityStart(GroupRun groups, std::size_t from) {
  for (std::size_t i = from; i < groups.size(); ++i) {
    if (groups[i].code == 0) return i;
  }
  return groups.size();
}

}  // namespace vf::dxf
