/*
 * Chooses the dash lengths for a line type and cuts a path into the pieces drawn with the pen
 * down. dashPattern supplies alternating lengths, or nothing for a solid line, and dashSegments
 * walks the path with them, carrying its place in the pattern across corners.
 */
#include "core/meshes/dxf/dxf_dashes.h"

#include <algorithm>
#include <cmath>

namespace vf {
namespace {

std::string upperASCII(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

double distance(const DXFPoint3D& a, const DXFPoint3D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

DXFPoint3D along(const DXFPoint3D& a, const DXFPoint3D& b, double fraction) {
  return {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction, a.z + (b.z - a.z) * fraction};
}

template <typename Visit>
void forEachPiece(std::span<const DXFPoint3D> points, bool closed, Visit&& visit) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    visit(points[i], points[i + 1]);
  if (closed && points.size() >= 2) visit(points.back(), points.front());
}

}  // namespace

std::optional<std::vector<double>> dashPattern(
    std::string_view lineTypeName, const std::map<std::string, DXFLineType>& lineTypes) {
  const std::string name = upperASCII(lineTypeName);
  if (name.empty() || name == "BYLAYER" || name == "BYBLOCK" || name == "CONTINUOUS") {
    return std::nullopt;
  }
  if (const auto entry = lineTypes.find(name); entry != lineTypes.end()) {
    std::vector<double> lengths;
    for (const double element : entry->second.pattern) {
      // The sign is discarded: dashSegments alternates pen down and up by position, starting down.
      if (std::abs(element) > 1e-6) lengths.push_back(std::abs(element));
    }
    // An entry without a usable length falls through to the name test below.
    if (!lengths.empty()) return lengths;
  }
  if (name.find("DASH") != std::string::npos) return std::vector<double>{0.5, 0.25};
  return std::nullopt;
}

// With pattern 0.5, 0.25, a piece of length 1 gives dashes 0 to 0.5 and 0.75 to 1, and the next
// piece begins with the remaining 0.25 of that dash.
std::vector<DXFDashSegment> dashSegments(std::span<const DXFPoint3D> points, bool closed,
                                         std::span<const double> pattern, std::size_t maxSteps) {
  std::vector<DXFDashSegment> segments;
  if (points.size() < 2 || pattern.empty()) return segments;
  std::size_t k = 0;
  bool penDown = true;
  double used = 0;
  std::size_t steps = 0;
  forEachPiece(points, closed, [&](const DXFPoint3D& a, const DXFPoint3D& b) {
    const double length = distance(a, b);
    if (!(length > 1e-9)) return;
    double s = 0;
    // The step limit covers the whole path and counts gaps too; what lies beyond it gets no
    // dashes.
    while (s < length && steps < maxSteps) {
      ++steps;
      // The lower bound keeps a zero length from stalling the walk.
      const double element = std::max(pattern[k], 1e-9);
      const double step = std::min(element - used, length - s);
      if (penDown && step > 1e-9) {
        segments.emplace_back(along(a, b, s / length), along(a, b, (s + step) / length));
      }
      s += step;
      used += step;
      // The tolerance absorbs rounding in the summed steps, which could otherwise leave a sliver
      // of the element over.
      if (used >= element - 1e-9) {
        k = (k + 1) % pattern.size();
        penDown = !penDown;
        used = 0;
      }
      if (!(step > 0)) break;  // a pattern element that is not a number
    }
  });
  return segments;
}

// Skips the same tiny pieces and counts the same closing piece as dashSegments, so it measures the
// length that function walks when no limit stops it.
double dashedPathLength(std::span<const DXFPoint3D> points, bool closed) {
  double total = 0;
  forEachPiece(points, closed, [&](const DXFPoint3D& a, const DXFPoint3D& b) {
    const double length = distance(a, b);
    if (length > 1e-9) total += length;
  });
  return total;
}

}  // namespace vf
