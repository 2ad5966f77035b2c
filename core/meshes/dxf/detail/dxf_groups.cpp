/*
 * Splits a text into code/value pairs and answers look-ups over runs of them. GroupReader::next()
 * calls takeLine twice on one shared cursor: the first line becomes the code, the second is handed
 * out as a view into the same buffer. The look-up functions then scan a run from its start and
 * convert values only when asked. A code line that is no integer throws, whereas a value that does
 * not convert merely reads as absent.
 */
#include "core/meshes/dxf/detail/dxf_groups.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/meshes/dxf/dxf_parse_error.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::dxf {
namespace {

std::int32_t codeOfLine(std::string_view line) {
  const auto code = decimalInteger(text::trimSpaceSeparatorsAndTabs(line));
  if (!code) throw DXFParseError(DXFParseError::Case::malformedCodePair);
  if (*code < std::numeric_limits<std::int32_t>::min() ||
      *code > std::numeric_limits<std::int32_t>::max()) {
    // 2147483648, for example, reads as a 64-bit integer but does not fit the 32-bit code field.
    return kUnmatchableCode;
  }
  return static_cast<std::int32_t>(*code);
}

// Code lines are nearly always a few ASCII digits, perhaps padded with spaces: read those
// directly, and anything else by the general rule.
std::int32_t fastCodeOfLine(std::string_view line) {
  std::size_t first = 0;
  std::size_t last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t'))
    ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t'))
    --last;
  std::size_t i = first;
  const bool negative = i < last && line[i] == '-';
  if (i < last && (line[i] == '-' || line[i] == '+')) ++i;
  // Nine digits reach at most 999999999, which fits 32 bits; ten could overflow `value`. Blank
  // lines and lone signs also go to the general rule, which decides whether to throw.
  if (i == last || last - i > 9) return codeOfLine(line);
  std::int32_t value = 0;
  for (; i < last; ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return codeOfLine(line);
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

struct Line {
  char* start;
  std::size_t size;
  bool endsWithLineFeed;
};

static_assert(std::endian::native == std::endian::little, "the line scan reads words");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// High bit set in each byte of `word` that equals `byte` (exact, no false positives).
std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) {
  // Bytes equal to `byte` become zero, all others non-zero.
  const std::uint64_t x = word ^ (kOnes * byte);
  // Adding 0x7F to the low seven bits sets the high bit when one of them is set, and at most gives
  // 0xFE, so nothing carries into the next byte. Or-ing `x` catches bytes such as 0x80, and the
  // inversion leaves 0x80 only where the byte was zero.
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// Copies because `p` may have any alignment; eight bytes must be readable there.
std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The slow form of takeLine for a line with a carriage return before its end: squeezes the
// carriage returns out in place.
Line takeLineWithCarriageReturns(char* start, char*& p, char* end) {
  // `p` arrives at the first carriage return, so everything before it is already in place. `out`
  // never passes `p`, so no unread byte is overwritten: "A\rB\n" becomes "AB" with size 2.
  char* out = p;
  while (p != end && *p != '\n') {
    if (*p != '\r') *out++ = *p;
    ++p;
  }
  const bool terminated = p != end;
  if (terminated) ++p;
  return {start, static_cast<std::size_t>(out - start), terminated};
}

// The line at `p` without its carriage returns, and `p` moved past its line feed. Lines end
// in a line feed, often after one carriage return; both are found a word at a time.
Line takeLine(char*& p, char* end) {
  char* const start = p;
  while (true) {
    char* stop = nullptr;
    // With fewer than eight bytes left a word load would run past `end`, so the tail is scanned
    // byte by byte.
    if (end - p >= 8) {
      const std::uint64_t word = load(p);
      const std::uint64_t hits = bytesEqual(word, '\n') | bytesEqual(word, '\r');
      if (hits == 0) {
        p += 8;
        continue;
      }
      // A hit in the third byte sets bit 23, and 23 / 8 gives offset 2.
      stop = p + std::countr_zero(hits) / 8;  // little-endian: the first byte has the low bits
    } else {
      stop = p;
      while (stop != end && *stop != '\n' && *stop != '\r')
        ++stop;
      if (stop == end) {
        p = end;
        return {start, static_cast<std::size_t>(end - start), false};
      }
    }
    if (*stop == '\n') {
      p = stop + 1;
      return {start, static_cast<std::size_t>(stop - start), true};
    }
    // The common ending needs no copying: the size just stops before the carriage return.
    // "AB\r\r\n" fails this test at its first carriage return and takes the slow form.
    if (stop + 1 != end && stop[1] == '\n') {  // CR LF
      p = stop + 2;
      return {start, static_cast<std::size_t>(stop - start), true};
    }
    p = stop;
    return takeLineWithCarriageReturns(start, p, end);
  }
}

}  // namespace

std::optional<DXFGroup> GroupReader::next() {
  if (done_) return std::nullopt;
  const Line code = takeLine(p_, end_);
  // Checked before the code is parsed, so trailing text without a line feed ends the reading
  // instead of throwing.
  if (!code.endsWithLineFeed) {  // an unpaired last line
    done_ = true;
    return std::nullopt;
  }
  const std::int32_t number = fastCodeOfLine({code.start, code.size});
  const Line value = takeLine(p_, end_);
  if (value.size > std::numeric_limits<std::uint32_t>::max()) {
    throw DXFParseError(DXFParseError::Case::unreadableFile);
  }
  // The last value needs no line feed and is still returned. A text that ends right after a code
  // line therefore yields one more group, with an empty value.
  if (!value.endsWithLineFeed) done_ = true;
  return DXFGroup{value.start, static_cast<std::uint32_t>(value.size), number};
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
    // Only `value` is folded, so the keyword must be passed in upper case: "Section" matches
    // "SECTION", but nothing matches "section".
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

// The view refers to the underlying text, not to the run, so it stays valid after the groups
// themselves are gone.
std::optional<std::string_view> groupValue(std::int32_t code, GroupRun groups) {
  for (const auto& group : groups) {
    if (group.code == code) return group.value();
  }
  return std::nullopt;
}

std::optional<double> realValue(std::int32_t code, GroupRun groups) {
  const auto value = groupValue(code, groups);
  if (!value) return std::nullopt;
  // A first group that does not convert gives nothing, even if a later one with the same code
  // would.
  return strictReal(*value);
}

std::vector<double> realValues(std::int32_t code, GroupRun groups) {
  std::vector<double> values;
  for (const auto& group : groups) {
    // Values that fail to convert leave no gap, so positions in the result need not match those of
    // the groups.
    if (group.code != code) continue;
    if (const auto real = strictReal(group.value())) values.push_back(*real);
  }
  return values;
}

std::optional<std::int64_t> integerValue(std::int32_t code, GroupRun groups) {
  const auto value = groupValue(code, groups);
  if (!value) return std::nullopt;
  const auto trimmed = text::trimSpaceSeparatorsAndTabs(*value);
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

// With codes 10, 20 and 30, the groups 10=1, 20=2, 10=3, 10=5, 20=6, 30=7 give (1, 2, 0) and (5,
// 6, 7); the point started by 10=3 never gets a y and is dropped.
std::vector<DXFPoint3D> pointList(std::int32_t x, std::int32_t y, std::int32_t z, GroupRun groups) {
  std::vector<DXFPoint3D> points;
  // The point being gathered; each coordinate counts once its group converted.
  DXFPoint3D point{0.0, 0.0, 0.0};
  bool hasX = false, hasY = false;
  bool pending = false;  // a point was started by an x group, whether or not x converted
  const auto flush = [&] {
    if (pending && hasX && hasY) points.push_back(point);
  };
  const auto take = [](const auto& group, double& into) {
    const std::optional<double> value = strictReal(group.value());
    if (value) into = *value;
    return value.has_value();
  };
  for (const auto& group : groups) {
    if (group.code == x) {
      flush();
      pending = true;
      point = {0.0, 0.0, 0.0};
      hasX = take(group, point.x);
      hasY = false;
    } else if (group.code == y) {
      // A y counts only after a converted x. A repeated y replaces the earlier one, and if it does
      // not convert the point is lost.
      if (pending && hasX) hasY = take(group, point.y);
    } else if (group.code == z) {
      // A z ahead of its y is ignored, and one that does not convert puts z back to 0 without
      // losing the point.
      if (pending && hasX && hasY && !take(group, point.z)) point.z = 0.0;
    }
  }
  // No further x group follows the last point to push it out.
  flush();
  return points;
}

}  // namespace vf::dxf
