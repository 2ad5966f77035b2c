/*
 * Turns ASC text into points in a single pass. Each line is trimmed, split into views of its
 * fields and handed to a PointReader, which fixes the column layout once and then converts fields
 * by position. Bounds and the largest colour value are gathered along the way, since colours can
 * be scaled only after the last line is known.
 */
#include "core/meshes/ply/asc_parser.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/meshes/ply/detail/text_scan.h"
#include "platform/text/number_parsing.h"

namespace vf {
namespace {

using meshes::detail::TextEncoding;

// As the PLY text body reads numbers: infinities, not-a-number and values out of range are
// not numbers.
constexpr text::RealParseOptions kRealOptions{.allowLeadingPlus = true,
                                              .allowNonFinite = false,
                                              .allowOverflow = false,
                                              .allowUnderflow = true,
                                              .allowHexFloat = true};

// Ten fields tell "more than nine" from nine; no layout uses more.
constexpr std::size_t kMostFields = 10;
using Fields = std::array<std::string_view, kMostFields>;

// Fills `fields` with views into `line` and returns how many were found, stopping at ten. Runs of
// separators count as one, so "1,,2,3" has three fields. Entries from the returned count on are
// left as an earlier line set them and must not be read.
template <typename IsSeparator>
std::size_t splitAt(std::string_view line, IsSeparator isSeparator, Fields& fields) {
  std::size_t count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p != end && count < kMostFields) {
    while (p != end && isSeparator(*p))
      ++p;
    if (p == end) break;
    const char* start = p;
    while (p != end && !isSeparator(*p))
      ++p;
    fields[count++] = {start, static_cast<std::size_t>(p - start)};
  }
  return count;
}

// Commas separate when the line has one; otherwise spaces and tabs do. Empty fields are
// dropped.
std::size_t splitFields(std::string_view line, Fields& fields) {
  // One comma anywhere turns off splitting at blanks: "1, 2, 3" gives fields with leading spaces,
  // which PointReader::read trims before parsing.
  if (line.find(',') != std::string_view::npos) {
    return splitAt(
        line, [](char c) { return c == ','; }, fields);
  }
  return splitAt(
      line, [](char c) { return c == ' ' || c == '\t'; }, fields);
}

// These are minimums: fields beyond them are ignored when a line is read.
std::size_t requiredFields(ASCColumnLayout layout) {
  switch (layout) {
    case ASCColumnLayout::undetermined:
      return 0;
    case ASCColumnLayout::xyz:
      return 3;
    case ASCColumnLayout::xyzIntensity:
      return 4;
    case ASCColumnLayout::xyzColor:
    case ASCColumnLayout::xyzNormal:
      return 6;
    case ASCColumnLayout::nineColumns:
      return 9;
  }
  return 0;
}

bool layoutHasColor(ASCColumnLayout layout) {
  return layout == ASCColumnLayout::xyzColor || layout == ASCColumnLayout::nineColumns;
}

bool layoutHasNormals(ASCColumnLayout layout) {
  return layout == ASCColumnLayout::xyzNormal || layout == ASCColumnLayout::nineColumns;
}

// Holds what must stay the same across lines: the layout and, for nine columns, which triple comes
// first. Call decideLayout until the layout is determined, and call read only with at least
// requiredFields(layout) fields.
class PointReader {
 public:
  explicit PointReader(TextEncoding encoding) : encoding_(encoding) {}

  // Decides the layout from this line's field count when it is still open.
  void decideLayout(const Fields& fields, std::size_t count) {
    // The decimal point tells normals from byte colours: "1 2 3 0.0 0.0 1.0" is read as a normal,
    // "1 2 3 128 0 0" as a colour.
    const bool fourthHasPoint = count > 3 && fields[3].find('.') != std::string_view::npos;
    switch (count) {
      case 3:
        layout = ASCColumnLayout::xyz;
        break;
      case 4:
        layout = ASCColumnLayout::xyzIntensity;
        break;
      case 6:
        layout = fourthHasPoint ? ASCColumnLayout::xyzNormal : ASCColumnLayout::xyzColor;
        break;
      case 9:
        layout = ASCColumnLayout::nineColumns;
        normalsFirst_ = fourthHasPoint;
        break;
      // Other field counts leave the layout open, so the next line gets to decide.
      default:
        break;
    }
  }

  // Parses all needed fields before writing anything, so a line with a bad number returns false
  // and leaves both `point` and `largestColor` unchanged.
  bool read(const Fields& fields, ASCPoint& point, float& largestColor) const {
    float values[9] = {};
    const std::size_t used = requiredFields(layout);
    for (std::size_t i = 0; i < used; ++i) {
      const auto value =
          text::parseFloat(meshes::detail::trimBlanks(fields[i], encoding_), kRealOptions);
      if (!value) return false;
      values[i] = *value;
    }
    point = ASCPoint{};
    point.x = values[0];
    point.y = values[1];
    point.z = values[2];
    switch (layout) {
      case ASCColumnLayout::xyzIntensity:
        // An intensity becomes a grey, and it counts towards the largest colour so that it is
        // scaled like one.
        point.r = point.g = point.b = values[3];
        point.hasColor = true;
        largestColor = std::max(largestColor, values[3]);
        break;
      case ASCColumnLayout::xyzColor:
        setColor(point, values + 3, largestColor);
        break;
      case ASCColumnLayout::xyzNormal:
        setNormal(point, values + 3);
        break;
      case ASCColumnLayout::nineColumns:
        // The two triples start at values 3 and 6; normalsFirst_ only swaps which is which.
        setNormal(point, values + (normalsFirst_ ? 3 : 6));
        setColor(point, values + (normalsFirst_ ? 6 : 3), largestColor);
        break;
      default:
        break;
    }
    return true;
  }

  ASCColumnLayout layout = ASCColumnLayout::undetermined;

 private:
  static void setColor(ASCPoint& point, const float* rgb, float& largestColor) {
    point.r = rgb[0];
    point.g = rgb[1];
    point.b = rgb[2];
    point.hasColor = true;
    largestColor = std::max({largestColor, rgb[0], rgb[1], rgb[2]});
  }
  static void setNormal(ASCPoint& point, const float* normal) {
    point.nx = normal[0];
    point.ny = normal[1];
    point.nz = normal[2];
    point.hasNormal = true;
  }

  TextEncoding encoding_;
  bool normalsFirst_ = false;
};

// Bytes when any component exceeds 1, fractions otherwise; then clamped to [0, 1].
void scaleColors(std::vector<ASCPoint>& points, float largestColor) {
  // One divisor serves the whole file. If the largest value is 200, then 128 becomes about 0.502
  // and 1 about 0.004; if it is 1, values stay as they are. Negative values end up as 0.
  const float divisor = largestColor > 1 ? 255.0f : 1.0f;
  const auto scaled = [divisor](float c) { return std::clamp(c / divisor, 0.0f, 1.0f); };
  for (auto& point : points) {
    if (!point.hasColor) continue;
    point.r = scaled(point.r);
    point.g = scaled(point.g);
    point.b = scaled(point.b);
  }
}

}  // namespace

ASCParseResult parseASCPoints(std::string_view text) {
  // Left in place, the mark would become part of the first line's first field.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const TextEncoding encoding = meshes::detail::classifyText(text);
  ASCParseResult result;
  // A guess of ten bytes per line; it affects only the reserved capacity, not the result.
  result.points.reserve(text.size() / 10);
  // Starting from opposite infinities lets the first point set both corners.
  scene::Vec3 low{std::numeric_limits<float>::infinity()};
  scene::Vec3 high{-std::numeric_limits<float>::infinity()};
  float largestColor = 0;
  PointReader reader(encoding);
  meshes::detail::LineReader lines(text, encoding);
  std::string_view line;
  Fields fields;
  while (lines.next(line)) {
    line = meshes::detail::trimBlanks(line, encoding);
    if (line.empty() || line.starts_with("//") || line.starts_with("#")) continue;
    const std::size_t count = splitFields(line, fields);
    if (reader.layout == ASCColumnLayout::undetermined) {
      // Numbers are not checked at this step, so a heading such as "x y z" settles the layout as
      // xyz and is then dropped by read.
      reader.decideLayout(fields, count);
      if (reader.layout == ASCColumnLayout::undetermined) continue;
    }
    // Also keeps read away from fields left over from an earlier, longer line.
    if (count < requiredFields(reader.layout)) continue;
    ASCPoint point;
    if (!reader.read(fields, point, largestColor)) continue;
    result.points.push_back(point);
    low = glm::min(low, scene::Vec3(point.x, point.y, point.z));
    high = glm::max(high, scene::Vec3(point.x, point.y, point.z));
  }
  result.layout = reader.layout;
  // Returning here keeps the corners at zero instead of infinity and both flags false, even when a
  // layout was decided.
  if (result.points.empty()) return result;
  if (layoutHasColor(reader.layout)) scaleColors(result.points, largestColor);
  result.minCorner = low;
  result.maxCorner = high;
  result.hasColor = layoutHasColor(reader.layout);
  result.hasNormals = layoutHasNormals(reader.layout);
  return result;
}

}  // namespace vf
