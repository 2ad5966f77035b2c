#include "core/viewer/detail/polygon_triangulation.h"

#include <cmath>
#include <numbers>

namespace vf::detail {
namespace {

struct Point2 {
  double x;
  double y;
};

// The outline projected onto the coordinate plane most parallel to it (Newell's normal), so
// the tests below work in two dimensions whatever the plate's orientation.
std::vector<Point2> projectToPlane(std::span<const scene::Vec3> polygon, bool& degenerate) {
  glm::dvec3 normal(0.0);
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::dvec3 a(polygon[i]);
    const glm::dvec3 b(polygon[(i + 1) % n]);
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
  }
  const glm::dvec3 magnitude = glm::abs(normal);
  degenerate = !(magnitude.x + magnitude.y + magnitude.z > 0) ||
               !std::isfinite(magnitude.x + magnitude.y + magnitude.z);
  std::vector<Point2> points;
  points.reserve(n);
  for (const auto& p : polygon) {
    if (magnitude.z >= magnitude.x && magnitude.z >= magnitude.y) {
      points.push_back({p.x, normal.z >= 0 ? double(p.y) : -double(p.y)});
    } else if (magnitude.x >= magnitude.y) {
      points.push_back({p.y, normal.x >= 0 ? double(p.z) : -double(p.z)});
    } else {
      points.push_back({p.z, normal.y >= 0 ? double(p.x) : -double(p.x)});
    }
  }
  return points;  // counter-clockwise in the plane
}

double cross(const Point2& o, const Point2& a, const Point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool insideTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

bool convex2D(const std::vector<Point2>& points) {
  // Edge vectors, without the zero-length edges of repeated points.
  std::vector<Point2> edges;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % points.size()];
    if (a.x != b.x || a.y != b.y) edges.push_back({b.x - a.x, b.y - a.y});
  }
  if (edges.size() < 3) return false;
  double turning = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto& e1 = edges[i];
    const auto& e2 = edges[(i + 1) % edges.size()];
    const double z = e1.x * e2.y - e1.y * e2.x;
    const double dot = e1.x * e2.x + e1.y * e2.y;
    if (z < -1e-12 * std::hypot(e1.x, e1.y) * std::hypot(e2.x, e2.y)) return false;
    turning += std::atan2(z, dot);
  }
  // A star outline turns the same way at every corner but winds around more than once.
  return std::fabs(turning - 2 * std::numbers::pi) < 1e-6;
}

void appendFan(std::vector<std::uint32_t>& out, const std::vector<std::uint32_t>& ring) {
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    out.insert(out.end(), {ring[0], ring[i], ring[i + 1]});
  }
}

std::vector<std::uint32_t> fan(std::size_t n) {
  std::vector<std::uint32_t> ring(n);
  for (std::size_t i = 0; i < n; ++i)
    ring[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> out;
  appendFan(out, ring);
  return out;
}

// Ear clipping over a counter-clockwise simple outline, O(n²) per ear in the worst case,
// which is plenty for plate outlines of a few dozen points. An outline that stops yielding
// ears (self-intersecting) has its remainder filled by a fan.
std::vector<std::uint32_t> clipEars(const std::vector<Point2>& points) {
  std::vector<std::uint32_t> ring(points.size());
  for (std::size_t i = 0; i < ring.size(); ++i)
    ring[i] = static_cast<std::uint32_t>(i);
  std::vector<std::uint32_t> out;
  out.reserve((points.size() - 2) * 3);
  while (ring.size() > 3) {
    bool clipped = false;
    const std::size_t m = ring.size();
    for (std::size_t i = 0; i < m && !clipped; ++i) {
      const auto ia = ring[(i + m - 1) % m];
      const auto ib = ring[i];
      const auto ic = ring[(i + 1) % m];
      const auto &a = points[ia], &b = points[ib], &c = points[ic];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (const auto k : ring) {
        if (k == ia || k == ib || k == ic) continue;
        if (insideTriangle(points[k], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;
  }
  appendFan(out, ring);
  return out;
}

}  // namespace

bool isConvexPolygon(std::span<const scene::Vec3> polygon) {
  if (polygon.size() < 3) return false;
  bool degenerate = false;
  const auto points = projectToPlane(polygon, degenerate);
  return !degenerate && convex2D(points);
}

std::vector<std::uint32_t> triangulatePolygon(std::span<const scene::Vec3> polygon) {
  if (polygon.size() < 3) return {};
  bool degenerate = false;
  const auto points = projectToPlane(polygon, degenerate);
  if (degenerate || convex2D(points)) return fan(polygon.size());
  return clipEars(points);
}

}  // namespace vf::detail
