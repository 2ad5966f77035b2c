#pragma once
// ASC point clouds: one point per text line, its coordinates optionally followed by a colour,
// an intensity or a normal. The column layout is decided by the first usable line and holds
// for the whole file; lines that do not fit it are skipped, never reported.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace vf {

// One accepted line. Without a colour it has (1, 1, 1), without a normal (0, 0, 1).
struct ASCPoint {
  float x = 0, y = 0, z = 0;
  float r = 1, g = 1, b = 1;  // 0 to 1 once the file is read
  bool hasColor = false;      // a colour or an intensity was read
  float nx = 0, ny = 0, nz = 1;
  bool hasNormal = false;

  friend bool operator==(const ASCPoint&, const ASCPoint&) = default;
};

// Fields per line: xyz 3; xyzIntensity 4; xyzColor 6 with no "." in the fourth; xyzNormal 6
// with one; nineColumns 9 (normal then colour when the fourth has a ".", else colour then
// normal, as decided by the first usable line).
enum class ASCColumnLayout { undetermined, xyz, xyzIntensity, xyzColor, xyzNormal, nineColumns };

struct ASCParseResult {
  std::vector<ASCPoint> points;
  // The corners of the points' box; zero when there are no points.
  scene::Vec3 minCorner{0};
  scene::Vec3 maxCorner{0};
  bool hasColor = false;    // the layout carries colours (and a point was read)
  bool hasNormals = false;  // the layout carries normals (and a point was read)
  ASCColumnLayout layout = ASCColumnLayout::undetermined;
};

// Reads UTF-8 text (a leading byte-order mark is skipped). Fields are separated by commas when
// the line has one, else by spaces and tabs. Colours above 1 anywhere make the whole file's
// colours bytes (divided by 255); all are clamped to [0, 1]. Never fails.
ASCParseResult parseASCPoints(std::string_view text);

}  // namespace vf
