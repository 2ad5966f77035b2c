// The common OBJ lines read without tinyobjloader: "v", "vn" and "vt" lines of plain decimal
// numbers and "f" lines of plain indices, which are nearly all of a big file. Each is read
// only when its form leaves no doubt about what tinyobjloader would report for it; any other
// line is refused and goes to tinyobjloader, so every unusual construct behaves as before.
// tinyobjloader's number parser sums fraction digits in double (calling pow per digit past the
// seventh); fast_float rounds correctly, so a coordinate may differ from tinyobjloader's by
// one unit in the last place, never more.
#include <fast_float/fast_float.h>

#include <cstdint>

#include "platform/asset/detail/obj_statements.h"

namespace vf::asset::detail {

namespace {

using Kind = OBJStatements::Kind;

// Longest number text read here; longer ones (never written by exporters) go to tinyobjloader.
constexpr std::size_t maxNumberLength = 40;
// Most index digits read here: nine always fit an int (atoi wraps longer ones).
constexpr int maxIndexDigits = 9;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// A view of one line without its line end. tinyobjloader reads the line as a C string, so
// past the end reads as NUL.
class LineCursor {
 public:
  LineCursor(const char* at, const char* end) : at_(at), end_(end) {}

  char peek(std::size_t ahead = 0) const {
    return static_cast<std::size_t>(end_ - at_) > ahead ? at_[ahead] : '\0';
  }
  bool atEnd() const { return at_ == end_; }
  void skip(std::size_t count) { at_ += count; }
  void skipBlanks() {
    while (at_ != end_ && isBlank(*at_))
      ++at_;
  }

  // Reads one number token: blanks, then [+-] digits [. digits] [(e|E) [+-] d [d]] or
  // [+-] . digits [...], up to a blank or the line end. Anything else, the token included,
  // is refused: tinyobjloader reads other texts as a prefix, a default or worse (exponents of
  // three digits can give 0 * inf).
  bool number(float& out) {
    skipBlanks();
    const char* token = at_;
    const char* p = token;
    if (p != end_ && (*p == '+' || *p == '-')) ++p;
    const char* digits = p;
    int mantissaDigits = 0;
    while (p != end_ && isDigit(*p)) {
      ++p;
      ++mantissaDigits;
    }
    if (p != end_ && *p == '.') {
      ++p;
      while (p != end_ && isDigit(*p)) {
        ++p;
        ++mantissaDigits;
      }
    }
    if (mantissaDigits == 0) return false;
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != end_ && (*p == '+' || *p == '-')) ++p;
      int exponentDigits = 0;
      while (p != end_ && isDigit(*p)) {
        ++p;
        ++exponentDigits;
      }
      if (exponentDigits == 0 || exponentDigits > 2) return false;
    }
    if (p != end_ && !isBlank(*p)) return false;
    if (static_cast<std::size_t>(p - token) > maxNumberLength) return false;
    // from_chars takes no plus sign.
    const char* first = *token == '+' ? digits : token;
    const auto result = fast_float::from_chars(first, p, out);
    if (result.ec != std::errc() || result.ptr != p) return false;
    at_ = p;
    return true;
  }

  // Reads [+-] digits (at most nine) as atoi would, stopping at anything else.
  bool index(std::int32_t& out) {
    const char* p = at_;
    bool negative = false;
    if (p != end_ && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::int32_t value = 0;
    int digits = 0;
    while (p != end_ && isDigit(*p)) {
      if (++digits > maxIndexDigits) return false;
      value = value * 10 + (*p++ - '0');
    }
    if (digits == 0) return false;
    out = negative ? -value : value;
    at_ = p;
    return true;
  }

  // Reads "v", "v/t", "v//n" or "v/t/n" up to a blank or the line end.
  bool corner(OBJCorner& out) {
    out = {};
    if (!index(out.v)) return false;
    if (peek() == '/') {
      skip(1);
      if (peek() == '/') {
        skip(1);
        if (!index(out.n)) return false;
      } else {
        if (!index(out.t)) return false;
        if (peek() == '/') {
          skip(1);
          if (!index(out.n)) return false;
        }
      }
    }
    return atEnd() || isBlank(peek());
  }

 private:
  const char* at_;
  const char* end_;
};

bool readFace(LineCursor& line, OBJStatements& out) {
  const std::size_t before = out.corners.size();
  line.skipBlanks();
  while (!line.atEnd()) {
    OBJCorner corner;
    if (!line.corner(corner)) {
      out.corners.resize(before);
      return false;
    }
    out.corners.push_back(corner);
    line.skipBlanks();
  }
  const std::size_t count = out.corners.size() - before;
  if (count == 0) return true;  // tinyobjloader reports no face either
  out.faceSizes.push_back(static_cast<std::uint32_t>(count));
  out.add(Kind::face);
  return true;
}

}  // namespace

bool readCommonOBJLine(std::string_view text, OBJStatements& out) {
  LineCursor line(text.data(), text.data() + text.size());
  line.skipBlanks();
  const char c0 = line.peek();
  if (line.atEnd() || c0 == '#') return true;
  const char c1 = line.peek(1);
  if (c0 == 'f' && isBlank(c1)) {
    line.skip(2);
    return readFace(line, out);
  }
  if (c0 != 'v') return false;
  // Values after the ones kept (w, vertex colours, a third texture coordinate) change nothing
  // tinyobjloader reports, whatever they are.
  float x = 0, y = 0, z = 0;
  if (isBlank(c1)) {
    line.skip(2);
    if (!line.number(x) || !line.number(y) || !line.number(z)) return false;
    out.positions.emplace_back(x, y, z);
    out.add(Kind::position);
    return true;
  }
  if (!isBlank(line.peek(2))) return false;
  if (c1 == 'n') {
    line.skip(3);
    if (!line.number(x) || !line.number(y) || !line.number(z)) return false;
    out.normals.emplace_back(x, y, z);
    out.add(Kind::normal);
    return true;
  }
  if (c1 == 't') {
    line.skip(3);
    if (!line.number(x) || !line.number(y)) return false;
    out.texcoords.emplace_back(x, y);
    out.add(Kind::texcoord);
    return true;
  }
  return false;
}

}  // namespace vf::asset::detail
