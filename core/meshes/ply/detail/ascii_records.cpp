#include "core/meshes/ply/detail/ascii_records.h"

#include <algorithm>
#include <limits>

#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/detail/text_scan.h"
#include "platform/text/number_parsing.h"

namespace vf::meshes::detail {
namespace {

constexpr text::RealParseOptions kRealOptions{.allowLeadingPlus = true,
                                              .allowNonFinite = false,
                                              .allowOverflow = false,
                                              .allowUnderflow = true,
                                              .allowHexFloat = true};

// Moves past a list's count token and its items; false when the line ends first or the count
// is not a whole number.
bool skipListItems(std::string_view countToken, TokenReader& reader) {
  const auto items = parseDecimal64(countToken);
  if (!items || *items < 0) return false;
  std::string_view token;
  for (std::int64_t k = 0; k < *items; ++k) {
    if (!reader.next(token)) return false;
  }
  return true;
}

// Space-separated tokens read as whole decimal integers in one pass (face lines are mostly
// indices). A token that is no integer still counts as a token.
class IntegerTokenReader {
 public:
  explicit IntegerTokenReader(std::string_view text)
      : p_(text.data()), end_(text.data() + text.size()) {}

  // False when no token is left; otherwise `value` is the token's number, when it is one.
  bool next(std::optional<std::int64_t>& value) {
    while (p_ != end_ && *p_ == ' ')
      ++p_;
    if (p_ == end_) return false;
    bool negative = false;
    if (*p_ == '+' || *p_ == '-') negative = *p_++ == '-';
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    bool valid = p_ != end_ && *p_ != ' ';
    for (; p_ != end_ && *p_ != ' '; ++p_) {
      const auto digit = static_cast<unsigned>(*p_ - '0');
      if (digit > 9 || magnitude > (kLimit - digit) / 10) valid = false;
      if (valid) magnitude = magnitude * 10 + digit;
    }
    if (!valid || (!negative && magnitude == kLimit)) {
      value.reset();
    } else {
      value = negative ? static_cast<std::int64_t>(0 - magnitude)
                       : static_cast<std::int64_t>(magnitude);
    }
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<std::int64_t> parseDecimal64(std::string_view token) {
  const char* p = token.data();
  const char* const end = p + token.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return std::nullopt;
  // Magnitudes up to 2^63 fit; one more than the largest positive value is the smallest
  // negative one.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) return std::nullopt;
    if (magnitude > (kLimit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative && magnitude == kLimit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<float> parseCoordinate(std::string_view token) {
  return text::parseFloat(token, kRealOptions);
}

VertexLineReader::VertexLineReader(const PLYParser::VertexLayout& layout) : layout_(layout) {
  for (const auto role : {layout.xi, layout.yi, layout.zi, layout.nxi, layout.nyi, layout.nzi,
                          layout.ri, layout.gi, layout.bi}) {
    neededProperties_ = std::max(neededProperties_, role + 1);
  }
  propertyTokens_.reserve(static_cast<std::size_t>(neededProperties_));
}

bool VertexLineReader::read(std::string_view line, PLYVertex& v) {
  mapTokens(line);
  float values[3];
  if (!triple(layout_.xi, layout_.yi, layout_.zi, values)) return false;
  v = PLYVertex{};
  v.x = values[0];
  v.y = values[1];
  v.z = values[2];
  if (triple(layout_.nxi, layout_.nyi, layout_.nzi, values)) {
    v.nx = values[0];
    v.ny = values[1];
    v.nz = values[2];
    v.hasNormal = true;
  }
  if (triple(layout_.ri, layout_.gi, layout_.bi, values)) {
    const float divisor = layout_.colorIsFloat ? 1.0f : 255.0f;
    v.r = values[0] / divisor;
    v.g = values[1] / divisor;
    v.b = values[2] / divisor;
    v.hasColor = true;
  }
  return true;
}

// Fills propertyTokens_ with the token of each property up to the last role (a list's token
// is its count).
void VertexLineReader::mapTokens(std::string_view line) {
  propertyTokens_.clear();
  TokenReader reader(line);
  std::string_view token;
  for (std::int64_t i = 0; i < neededProperties_; ++i) {
    if (!reader.next(token)) return;
    propertyTokens_.push_back(token);
    if (layout_.properties[static_cast<std::size_t>(i)].isList && !skipListItems(token, reader)) {
      return;
    }
  }
}

std::optional<float> VertexLineReader::value(std::int64_t property) const {
  if (property < 0 || property >= static_cast<std::int64_t>(propertyTokens_.size())) {
    return std::nullopt;
  }
  return parseCoordinate(propertyTokens_[static_cast<std::size_t>(property)]);
}

bool VertexLineReader::triple(std::int64_t a, std::int64_t b, std::int64_t c, float* out) const {
  const auto va = value(a);
  if (!va) return false;
  const auto vb = value(b);
  if (!vb) return false;
  const auto vc = value(c);
  if (!vc) return false;
  out[0] = *va;
  out[1] = *vb;
  out[2] = *vc;
  return true;
}

FaceLineReader::FaceLineReader(const PLYParser::Element& face, std::int64_t listIndex)
    : face_(face), listIndex_(listIndex) {}

void FaceLineReader::read(std::string_view line, std::int64_t vertexLines,
                          const std::vector<std::int32_t>& fileToBody,
                          std::vector<std::int32_t>& out) {
  if (listIndex_ < 0) return;
  TokenReader reader(line);
  std::string_view token;
  for (std::int64_t i = 0; i < listIndex_; ++i) {
    if (!reader.next(token)) return;
    if (face_.properties[static_cast<std::size_t>(i)].isList && !skipListItems(token, reader)) {
      return;
    }
  }
  IntegerTokenReader list(reader.rest());
  std::optional<std::int64_t> n;
  if (!list.next(n) || !n || *n < 3) return;
  indices_.clear();
  bool parsing = true;
  std::optional<std::int64_t> value;
  for (std::int64_t i = 0; i < *n; ++i) {
    if (!list.next(value)) return;  // fewer tokens than the list declares
    if (!parsing) continue;
    // Reading stops at the first token that is no 32-bit index; the ones before it count.
    parsing = value && *value >= std::numeric_limits<std::int32_t>::min() &&
              *value <= std::numeric_limits<std::int32_t>::max();
    if (parsing) indices_.push_back(static_cast<std::int32_t>(*value));
  }
  for (auto& index : indices_) {
    if (index < 0 || index >= vertexLines) return;
    if (!fileToBody.empty()) {
      index = fileToBody[static_cast<std::size_t>(index)];
      if (index < 0) return;  // the face touches a vertex whose line was lost
    }
  }
  if (indices_.size() >= 3) appendFan(out, indices_.data(), indices_.size());
}

const PLYParser::Element* elementNamed(const PLYParser::ParsedHeader& header,
                                       std::string_view name) {
  for (const auto& element : header.elements) {
    if (element.name == name) return &element;
  }
  return nullptr;
}

}  // namespace vf::meshes::detail
