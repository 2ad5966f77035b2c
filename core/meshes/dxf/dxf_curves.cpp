// Paths of lines, circles, arcs and polylines.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/meshes/dxf/dxf_tessellation.h"

namespace vf {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr double kFiveDegrees = 0.08726646259971647;

DXFPoint3D onCircle(const DXFPoint3D& c, double r, double radians) {
  return {c.x + r * std::cos(radians), c.y + r * std::sin(radians), c.z};
}

// cos and sin of 0, 5, …, 360 degrees, computed once: the same values each circle would get.
struct UnitCircle {
  double cos[73];
  double sin[73];
  UnitCircle() {
    for (int k = 0; k <= 72; ++k) {
      cos[k] = std::cos(5.0 * k * kDegrees);
      sin[k] = std::sin(5.0 * k * kDegrees);
    }
  }
};

// The 73rd point repeats the first at 360 degrees; entityPath drops it when the two lie within
// 1e-9 on each axis, leaving 72 points for the closed path.
std::vector<DXFPoint3D> circlePoints(const DXFCircle& circle) {
  static const UnitCircle unit;
  const DXFPoint3D& c = circle.center;
  const double r = circle.radius;
  std::vector<DXFPoint3D> points;
  points.reserve(73);
  for (int k = 0; k <= 72; ++k)
    points.push_back({c.x + r * unit.cos[k], c.y + r * unit.sin[k], c.z});
  return points;
}

std::vector<DXFPoint3D> arcPoints(const DXFArc& arc) {
  const double start = arc.startAngleDegrees;
  double end = arc.endAngleDegrees;
  // An arc from 350 to 10 degrees becomes 350 to 370, a sweep of 20. Equal angles give a full
  // turn.
  if (end <= start) end += 360;
  // More than a full turn draws the same circle: one turn is enough, and keeps the point
  // count bounded for any angles.
  const double sweep = std::min(end - start, 360.0);
  // Written as a negation so that a sweep that is not a number is refused as well. The empty
  // result makes entityPath answer nothing.
  if (!std::isfinite(start) || !(sweep > 0)) return {};
  // Steps are at most 5 degrees, with at least 48 of them: a sweep of 20 uses 48 steps, one of 270
  // uses 54.
  const int n = std::max(48, static_cast<int>(std::ceil(sweep / 5)));
  std::vector<DXFPoint3D> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k)
    points.push_back(onCircle(arc.center, arc.radius, (start + k * sweep / n) * kDegrees));
  return points;
}

bool nearlyEqual(const DXFPoint3D& a, const DXFPoint3D& b) {
  return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9 && std::abs(a.z - b.z) <= 1e-9;
}

// A closed path implies the line from last point to first, so a repeated first point would add one
// of no length.
void dropClosingDuplicate(std::vector<DXFPoint3D>& points) {
  if (points.size() >= 2 && nearlyEqual(points.back(), points.front())) points.pop_back();
}

// Visitor with one overload per entity kind; kinds that have no path, and circles or arcs without
// a positive radius, give nothing.
struct PathOf {
  std::size_t maxPoints;
  DXFSplineBudget* splineBudget;

  std::optional<DXFPath> operator()(const DXFLine& e) const {
    return DXFPath{{e.start, e.end}, false};
  }
  std::optional<DXFPath> operator()(const DXFCircle& e) const {
    if (!(e.radius > 0)) return std::nullopt;
    return DXFPath{circlePoints(e), true};
  }
  std::optional<DXFPath> operator()(const DXFArc& e) const {
    if (!(e.radius > 0)) return std::nullopt;
    return DXFPath{arcPoints(e), false};
  }
  std::optional<DXFPath> operator()(const DXFPolyline& e) const {
    return DXFPath{bulgePoints(e.vertices, e.bulges, e.isClosed, maxPoints), e.isClosed};
  }
  std::optional<DXFPath> operator()(const DXFSpline& e) const {
    auto points = splinePoints(e, maxPoints, splineBudget);
    if (!points) return std::nullopt;
    return DXFPath{std::move(*points), e.isClosed};
  }
  std::optional<DXFPath> operator()(const DXFPoint&) const { return std::nullopt; }
  std::optional<DXFPath> operator()(const DXFText&) const { return std::nullopt; }
};

}  // namespace

std::optional<DXFPath> entityPath(const DXFEntity& entity, std::size_t maxPoints,
                                  DXFSplineBudget* splineBudget) {
  auto path = std::visit(PathOf{maxPoints, splineBudget}, entity);
  if (!path) return std::nullopt;
  if (std::holds_alternative<DXFCircle>(entity) || path->closed) dropClosingDuplicate(path->points);
  // Also catches bulgePoints giving up at the point limit, which it signals with an empty list.
  if (path->points.size() < 2 || path->points.size() > maxPoints) return std::nullopt;
  return path;
}

// Points along the arc that a bulge describes, both ends included; an empty result tells
// bulgePoints to draw a straight segment. From (0, 0) to (2, 0) with bulge 0.5 the included angle
// is about 106.26 degrees, the offset 0.75, the centre (1, 0.75) and the radius 1.25, which makes
// 22 steps and 23 points.
std::vector<DXFPoint3D> bulgeArcPoints(const DXFPoint3D& from, const DXFPoint3D& to, double bulge) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double chord = std::hypot(dx, dy);
  if (!(chord > 1e-9)) return {};
  // The bulge is the tangent of a quarter of the included angle, so 1 is a half circle.
  const double included = 4 * std::atan(bulge);
  if (!(std::abs(included) > 1e-9)) return {};

  const double nx = chord > 1e-12 ? -dy / chord : 0;
  const double ny = chord > 1e-12 ? dx / chord : 0;
  // Signed distance from the chord's middle to the centre, positive to the left of the direction
  // of travel. It changes sign when the bulge passes 1 in size, putting the centre on the other
  // side for arcs beyond a half circle.
  const double offset = (1 - bulge * bulge) * chord / (4 * bulge);
  const double cx = (from.x + to.x) / 2 + nx * offset;
  const double cy = (from.y + to.y) / 2 + ny * offset;
  const double r = std::hypot(from.x - cx, from.y - cy);
  // A huge bulge puts the centre at infinity: the segment is drawn straight.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 1e-9)) return {};

  const double a0 = std::atan2(from.y - cy, from.x - cx);
  double a1 = std::atan2(to.y - cy, to.x - cx);
  // atan2 answers within one turn around zero, so the end angle is shifted by a turn where needed:
  // positive bulges run counterclockwise, negative ones clockwise.
  if (bulge > 0 && a1 <= a0) a1 += 2 * std::numbers::pi;
  if (bulge <= 0 && a1 >= a0) a1 -= 2 * std::numbers::pi;
  const int steps = std::max(8, static_cast<int>(std::ceil(std::abs(a1 - a0) / kFiveDegrees)));

  std::vector<DXFPoint3D> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  for (int k = 0; k <= steps; ++k) {
    const double a = a0 + k * (a1 - a0) / steps;
    // Height changes evenly from one end to the other while x and y follow the circle.
    const double f = static_cast<double>(k) / steps;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), from.z + f * (to.z - from.z)});
  }
  return points;
}

std::vector<DXFPoint3D> bulgePoints(std::span<const DXFPoint3D> vertices,
                                    std::span<const double> bulges, bool closed,
                                    std::size_t maxPoints) {
  const std::size_t count = vertices.size();
  if (count < 2) return {vertices.begin(), vertices.end()};
  // Segment i starts at vertex i and takes bulge i. When closed, the last one wraps to vertex 0,
  // so the list ends with a repeat of its first point that entityPath removes later.
  const std::size_t segments = closed ? count : count - 1;
  std::vector<DXFPoint3D> points;
  points.reserve(std::min(count + 1, maxPoints));
  points.push_back(vertices[0]);
  for (std::size_t i = 0; i < segments; ++i) {
    const DXFPoint3D& end = vertices[(i + 1) % count];
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    if (std::abs(bulge) > 1e-9) {
      const auto arc = bulgeArcPoints(vertices[i], end, bulge);
      if (arc.size() >= 2) {
        if (points.size() + arc.size() - 1 > maxPoints) return {};
        // The arc's first point is the end of the previous segment and already stored, hence the
        // skip here and the minus one in the limit test.
        points.insert(points.end(), arc.begin() + 1, arc.end());
        continue;
      }
    }
    // Past the limit the whole path is given up rather than cut short.
    if (points.size() + 1 > maxPoints) return {};
    points.push_back(end);
  }
  return points;
}

}  // namespace vf
