// Reading OBJ lines the way tinyobjloader's LoadObjWithCallback reads them. A line ends at
// "\n", "\r" or "\r\n" and is read as a C string, so it also ends at a NUL byte; leading
// blanks are skipped, "#" lines and unknown statements ignored. "v", "vn" and "vt" read three
// numbers (blank-separated, each parsed from its longest numeric prefix, 0 when it has none);
// "f" reads blank-separated corners "v", "v/t", "v//n" or "v/t/n", each index as atoi reads
// it; "o" and "usemtl" take the rest of the line, "g" the blank-separated names after it.
#include "platform/asset/detail/obj_statements.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/concurrency/background_pool.h"

namespace vf::asset::detail {

void OBJStatements::add(Kind kind, std::uint32_t count) {
  const bool listed = kind == Kind::position || kind == Kind::normal || kind == Kind::texcoord ||
                      kind == Kind::face;
  if (listed && !runs.empty() && runs.back().kind == kind) {
    runs.back().count += count;
  } else {
    runs.push_back({kind, count});
  }
}

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return static_cast<unsigned>(c - '0') < 10u;
}

// The characters of one line, up to its end or its first NUL.
class Cursor {
 public:
  Cursor(const char* at, const char* end) : at_(at), end_(end) {}

  bool atEnd() const { return at_ >= end_; }
  // The character `ahead` places on, or NUL past the end (as the C string would have it).
  char peek(std::size_t ahead = 0) const {
    return static_cast<std::size_t>(end_ - at_) > ahead ? at_[ahead] : '\0';
  }
  bool startsWith(std::string_view word) const {
    return static_cast<std::size_t>(end_ - at_) >= word.size() &&
           std::memcmp(at_, word.data(), word.size()) == 0;
  }
  void advance(std::size_t count) { at_ = std::min(end_, at_ + count); }
  void skipBlanks() {
    while (at_ < end_ && isBlank(*at_))
      ++at_;
  }
  // Skips blanks and carriage returns (strspn " \t\r").
  void skipSeparators() {
    while (at_ < end_ && (isBlank(*at_) || *at_ == '\r'))
      ++at_;
  }
  // Where the token from here ends: at a blank, a carriage return, `stop` or the line's end.
  const char* tokenEnd(char stop = ' ') const {
    const char* p = at_;
    while (p < end_ && !isBlank(*p) && *p != '\r' && *p != stop)
      ++p;
    return p;
  }
  const char* at() const { return at_; }
  const char* end() const { return end_; }
  void moveTo(const char* p) { at_ = p; }
  std::string rest() const { return std::string(at_, end_); }

 private:
  const char* at_;
  const char* end_;
};

// std::pow(base, exponent) for base 5 or 10, the libm call tinyobjloader makes; the powers
// numbers use most are looked up, computed once by that same call.
double powerOf(int base, std::int64_t exponent) {
  constexpr std::int64_t tabled = 64;
  struct Table {
    double of[2][2 * tabled + 1];
    Table() {
      // Through a volatile, so that the compiler cannot fold the calls at compile time.
      volatile double bases[2] = {5.0, 10.0};
      for (int b = 0; b < 2; ++b) {
        for (std::int64_t e = -tabled; e <= tabled; ++e)
          of[b][e + tabled] = std::pow(bases[b], static_cast<double>(e));
      }
    }
  };
  static const Table table;
  if (exponent >= -tabled && exponent <= tabled) return table.of[base == 10][exponent + tabled];
  return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

// tinyobjloader's number parser over [s, end): the mantissa summed digit by digit in double,
// decimals through a table of powers of ten, the exponent applied as ldexp(m · 5^e, e). Its
// results differ from correct rounding in the last bits now and then, and are reproduced
// exactly. False when [s, end) does not start with a number.
bool parseNumber(const char* s, const char* end, double& result) {
  if (s >= end) return false;
  static constexpr double powersOfTen[] = {1.0,    0.1,     0.01,     0.001,
                                           0.0001, 0.00001, 0.000001, 0.0000001};
  const auto digitAt = [end](const char* p) { return p < end && isDigit(*p); };
  double mantissa = 0.0;
  int exponent = 0;
  char sign = '+';
  char exponentSign = '+';
  const char* at = s;
  bool leadingDot = false;
  if (*at == '+' || *at == '-') {
    sign = *at++;
    leadingDot = at != end && *at == '.';
  } else if (*at == '.') {
    leadingDot = true;
  } else if (!isDigit(*at)) {
    return false;
  }
  if (!leadingDot) {
    std::int64_t read = 0;
    for (; digitAt(at); ++at, ++read) {
      mantissa *= 10;
      mantissa += static_cast<int>(*at - '0');
    }
    if (read == 0) return false;
  }
  if (at != end) {
    bool exponentNext = false;
    if (*at == '.') {
      ++at;
      for (std::int64_t read = 1; digitAt(at); ++at, ++read) {
        mantissa +=
            static_cast<int>(*at - '0') * (read < 8 ? powersOfTen[read] : powerOf(10, -read));
      }
      exponentNext = at != end && (*at == 'e' || *at == 'E');
    } else {
      exponentNext = *at == 'e' || *at == 'E';
    }
    if (exponentNext) {
      ++at;
      if (at != end && (*at == '+' || *at == '-')) {
        exponentSign = *at++;
      } else if (!digitAt(at)) {
        return false;  // an empty exponent
      }
      // Past INT_MAX the exponent wraps around, as tinyobjloader's int arithmetic does.
      std::int64_t read = 0;
      for (; digitAt(at); ++at, ++read) {
        if (exponent > INT_MAX / 10) return false;
        exponent = static_cast<int>(static_cast<unsigned>(exponent) * 10u +
                                    static_cast<unsigned>(*at - '0'));
      }
      if (exponentSign == '-') exponent = static_cast<int>(0u - static_cast<unsigned>(exponent));
      if (read == 0) return false;
    }
  }
  result = (sign == '+' ? 1 : -1) *
           (exponent ? std::ldexp(mantissa * powerOf(5, exponent), exponent) : mantissa);
  return true;
}

// The next blank-separated token as a number (tinyobjloader's parseReal), 0 when it is none.
float readReal(Cursor& line) {
  line.skipBlanks();
  const char* end = line.tokenEnd();
  double value = 0.0;
  parseNumber(line.at(), end, value);
  line.moveTo(end);
  return static_cast<float>(value);
}

// atoi: leading white space, a sign, decimal digits; as glibc computes it, a value beyond
// long saturates and is then cut to int.
std::int32_t readIndex(const char* at, const char* end) {
  while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
    ++at;
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  constexpr std::uint64_t limit = std::uint64_t{LONG_MAX};
  std::uint64_t magnitude = 0;
  bool saturated = false;
  for (; at < end && isDigit(*at); ++at) {
    const auto digit = static_cast<std::uint64_t>(*at - '0');
    if (magnitude > (limit + 1 - digit) / 10) {
      saturated = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  long value = 0;
  if (negative) {
    value = saturated || magnitude > limit ? LONG_MIN : -static_cast<long>(magnitude);
  } else {
    value = saturated || magnitude > limit ? LONG_MAX : static_cast<long>(magnitude);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value)));
}

// One corner (tinyobjloader's parseRawTriple); leaves the cursor after it.
OBJCorner readCorner(Cursor& line) {
  OBJCorner corner;
  const auto field = [&line](std::int32_t& into) {
    into = readIndex(line.at(), line.end());
    line.moveTo(line.tokenEnd('/'));
  };
  field(corner.v);
  if (line.peek() != '/') return corner;
  line.advance(1);
  if (line.peek() == '/') {
    line.advance(1);
    field(corner.n);
    return corner;
  }
  field(corner.t);
  if (line.peek() != '/') return corner;
  line.advance(1);
  field(corner.n);
  return corner;
}

using Kind = OBJStatements::Kind;

void readLine(Cursor line, OBJStatements& out) {
  line.skipBlanks();
  if (line.atEnd() || line.peek() == '#') return;
  const char first = line.peek();
  if (first == 'v') {
    Kind kind;
    if (isBlank(line.peek(1))) {
      kind = Kind::position;
      line.advance(2);
    } else if ((line.peek(1) == 'n' || line.peek(1) == 't') && isBlank(line.peek(2))) {
      kind = line.peek(1) == 'n' ? Kind::normal : Kind::texcoord;
      line.advance(3);
    } else {
      return;
    }
    const float x = readReal(line);
    const float y = readReal(line);
    const float z = readReal(line);
    if (kind == Kind::position) out.positions.emplace_back(x, y, z);
    if (kind == Kind::normal) out.normals.emplace_back(x, y, z);
    if (kind == Kind::texcoord) out.texcoords.emplace_back(x, y);
    out.add(kind);
    return;
  }
  if (first == 'f' && isBlank(line.peek(1))) {
    line.advance(2);
    line.skipBlanks();
    std::uint32_t size = 0;
    while (!line.atEnd()) {
      out.corners.push_back(readCorner(line));
      ++size;
      line.skipSeparators();
    }
    if (size > 0) {
      out.faceSizes.push_back(size);
      out.add(Kind::face);
    }
    return;
  }
  const auto named = [&out](Kind kind, std::string name) {
    out.names.push_back(std::move(name));
    out.add(kind, static_cast<std::uint32_t>(out.names.size() - 1));
  };
  if (line.startsWith("usemtl") && isBlank(line.peek(6))) {
    line.advance(7);
    return named(Kind::material, line.rest());
  }
  if (first == 'g' && isBlank(line.peek(1))) {
    // The statement's own letter is the first name, as tinyobjloader collects them.
    std::string joined;
    for (std::size_t token = 0; !line.atEnd(); ++token) {
      line.skipBlanks();
      const char* end = line.tokenEnd();
      if (token > 1) joined += ' ';
      if (token > 0) joined.append(line.at(), end);
      line.moveTo(end);
      line.skipSeparators();
    }
    return named(Kind::group, std::move(joined));
  }
  if (first == 'o' && isBlank(line.peek(1))) {
    line.advance(2);
    return named(Kind::object, line.rest());
  }
  // "mtllib" (never opened), "s", "l", "p", "vp" and anything unknown are skipped.
}

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}

void readLines(std::string_view text, OBJStatements& out) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool hasReturns = std::memchr(at, '\r', text.size()) != nullptr;
  const bool hasNul = std::memchr(at, '\0', text.size()) != nullptr;
  while (at < end) {
    const char* lineEnd;
    if (hasReturns) {
      lineEnd = at;
      while (lineEnd < end && !isLineEnd(*lineEnd))
        ++lineEnd;
    } else {
      lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (lineEnd == nullptr) lineEnd = end;
    }
    const char* textEnd = lineEnd;
    if (hasNul) {
      if (const void* nul = std::memchr(at, '\0', static_cast<std::size_t>(lineEnd - at))) {
        textEnd = static_cast<const char*>(nul);
      }
    }
    readLine(Cursor(at, textEnd), out);
    at = lineEnd + 1;
  }
}

constexpr std::size_t bytesPerPart = std::size_t{1} << 19;

}  // namespace

std::vector<OBJStatements> parseOBJStatements(std::string_view text) {
  // Parts end after a line end; one that would split "\r\n" leaves an empty line, skipped.
  std::vector<std::size_t> starts{0};
  for (std::size_t at = bytesPerPart; at < text.size(); at += bytesPerPart) {
    std::size_t cut = std::max(at, starts.back());
    while (cut < text.size() && !isLineEnd(text[cut]))
      ++cut;
    if (cut >= text.size()) break;
    starts.push_back(cut + 1);
    at = cut + 1;
  }
  std::vector<OBJStatements> parts(starts.size());
  const auto readPart = [&](std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    readLines(text.substr(starts[i], end - starts[i]), parts[i]);
  };
  if (parts.size() > 1) {
    concurrency::parallelFor(parts.size(), readPart);
  } else {
    readPart(0);
  }
  return parts;
}

}  // namespace vf::asset::detail
