#pragma once
// The group code/value pairs of a DXF text and the look-ups every section and entity reader
// uses on a run of them.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/meshes/dxf/dxf_document.h"

namespace vf::dxf {

// One group: its code and its value line as written (carriage returns already removed). The
// value points into the text the groups were read from, which must outlive them. Codes
// outside the 32-bit range are kept as kUnmatchableCode: the readers only ever compare codes
// with small constants, so such a group takes part in nothing, exactly as its real code would.
struct DXFGroup {
  const char* data;
  std::uint32_t size;
  std::int32_t code;

  std::string_view value() const { return {data, size}; }
};

inline constexpr std::int32_t kUnmatchableCode = std::numeric_limits<std::int32_t>::min();

using GroupRun = std::span<const DXFGroup>;

// The groups of a text, one at a time: every carriage return removed (in place, so the
// text changes wherever it holds one), lines split at line feeds and taken two by two, an
// unpaired last line ignored. The groups point into the text, which must outlive them.
class GroupReader {
 public:
  explicit GroupReader(std::span<char> text) : p_(text.data()), end_(p_ + text.size()) {}

  // The next group, or nothing at the end. Throws DXFParseError::malformedCodePair for a code
  // line that is not a decimal integer once spaces and tabs are trimmed, and
  // DXFParseError::unreadableFile for a value line of 4 GiB or more (sizes are 32-bit).
  std::optional<DXFGroup> next();

 private:
  char* p_;
  char* end_;
  bool done_ = false;
};

// An optional single sign, then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text);

// The whole text as a finite double in the C library's number forms (decimal, exponent,
// hexadecimal), with nothing before or after it. Infinity, not-a-number and values too
// large for a double do not convert; values too small read as their rounded result.
std::optional<double> strictReal(std::string_view text);

// Structure keywords and entity names: letter case ignored (ASCII), nothing trimmed.
bool isKeyword(std::string_view value, std::string_view upperKeyword);
std::string upperASCII(std::string_view text);

// Look-ups on a run of groups. The first group with the code decides, except realValues().
std::optional<std::string_view> groupValue(std::int32_t code, GroupRun groups);
std::optional<double> realValue(std::int32_t code, GroupRun groups);
// Every group with the code that converts, in order.
std::vector<double> realValues(std::int32_t code, GroupRun groups);
// Trimmed of spaces and tabs first, so right-aligned integers read as their number.
std::optional<std::int64_t> integerValue(std::int32_t code, GroupRun groups);
// Code 6, trimmed and upper-cased; "BYLAYER" when absent or blank.
std::string lineTypeName(GroupRun groups);
// Points from repeated coordinate groups: each x group starts a point, y and z fill it in;
// a point is kept once it has x and y (z defaults to 0).
std::vector<DXFPoint3D> pointList(std::int32_t x, std::int32_t y, std::int32_t z, GroupRun groups);

}  // namespace vf::dxf
