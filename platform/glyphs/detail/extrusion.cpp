/*
 * Turns tessellated 2D regions into indexed triangles in two stages. makeFlatMesh keeps the
 * vertices that the triangles use and turns the boundary loops into wall segments with smoothed
 * normals. ExtrusionBuilder then places such meshes by offset and writes faces and walls into one
 * shared vertex array. It stores pointers to the meshes, not copies, so each mesh must stay alive
 * and in place until build() has run.
 */
#include "platform/glyphs/detail/extrusion.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/geometric.hpp>

namespace vf::glyphs::detail {
namespace {

// Bends sharper than this between outline segments keep a crease.
const double kSmoothCosine = std::cos(40.0 * 3.14159265358979323846 / 180.0);

// The outward normal of a segment whose filled side is on its left.
Point2 outwardNormal(Point2 a, Point2 b) {
  const Point2 d = b - a;
  // Turns the direction a quarter clockwise: from (0,0) to (2,0) the normal is (0,-1), away from
  // the fill above.
  const double length = glm::length(d);
  return length > 0 ? Point2{d.y / length, -d.x / length} : Point2{0.0};
}

void addWalls(const Contour& loop, FlatMesh& mesh) {
  // Drop zero-length segments so every segment has a direction.
  Contour points;
  points.reserve(loop.size());
  for (const Point2& p : loop) {
    if (points.empty() || points.back() != p) points.push_back(p);
  }
  // A loop may repeat its first point at the end. The wrap-around below already closes it, so the
  // repeat would add a zero-length segment.
  while (points.size() > 1 && points.back() == points.front())
    points.pop_back();
  const std::size_t n = points.size();
  if (n < 3) return;

  std::vector<Point2> normals(n);  // normals[i]: segment i -> i+1
  for (std::size_t i = 0; i < n; ++i)
    normals[i] = outwardNormal(points[i], points[(i + 1) % n]);

  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t next = (i + 1) % n;
    const Point2 own = normals[i];
    const Point2 before = normals[(i + n - 1) % n], after = normals[next];
    const auto blend = [&own](Point2 other) {
      // The cosine limit is about 0.77. A right-angle corner has a dot product of 0, so each wall
      // keeps its own normal and the edge stays hard. A 20 degree bend has about 0.94, and both
      // walls get the same averaged normal at their shared point.
      if (glm::dot(own, other) < kSmoothCosine) return own;
      const Point2 sum = own + other;
      const double length = glm::length(sum);
      return length > 0 ? sum / length : own;
    };
    mesh.wallEnds.push_back(points[i]);
    mesh.wallEnds.push_back(points[next]);
    mesh.wallNormals.push_back(blend(before));
    mesh.wallNormals.push_back(blend(after));
  }
}

scene::Vec3 vec3(Point2 p, double z) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z)};
}

}  // namespace

double effectiveDepth(double depth) {
  return std::isfinite(depth) && depth > 0 ? depth : 0.0;
}

FlatMesh makeFlatMesh(const Tessellation& tessellation) {
  FlatMesh mesh;
  if (tessellation.empty()) return mesh;
  // Keep only the vertices the triangles use.
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  // Maps old vertex numbers to new ones in order of first use: triangle corners 5, 2, 7 become 0,
  // 1, 2, and a later 5 becomes 0 again.
  std::vector<std::uint32_t> remap(tessellation.vertices.size(), kUnused);
  mesh.triangles.reserve(tessellation.triangles.size());
  for (const std::uint32_t i : tessellation.triangles) {
    if (remap[i] == kUnused) {
      remap[i] = static_cast<std::uint32_t>(mesh.points.size());
      mesh.points.push_back(tessellation.vertices[i]);
    }
    mesh.triangles.push_back(remap[i]);
  }
  for (const Contour& loop : tessellation.boundaries)
    addWalls(loop, mesh);
  return mesh;
}

ExtrusionBuilder::ExtrusionBuilder(double depth) : depth_(effectiveDepth(depth)) {}

void ExtrusionBuilder::add(const FlatMesh& mesh, Point2 offset) {
  if (!mesh.empty()) placed_.push_back({&mesh, offset});
}

std::shared_ptr<scene::Geometry> ExtrusionBuilder::build() const {
  if (placed_.empty()) return scene::Geometry::make({}, {});
  const bool solid = depth_ > 0;
  std::uint64_t faceVertices = 0, faceIndices = 0, wallSegments = 0;
  for (const Placed& p : placed_) {
    faceVertices += p.mesh->points.size();
    faceIndices += p.mesh->triangles.size();
    wallSegments += p.mesh->wallEnds.size() / 2;
  }
  // The faces and walls share no vertices, because their normals differ. A square with 4 points
  // and 4 wall segments needs 2 * 4 + 4 * 4 = 24 vertices when solid and 4 when flat.
  const std::uint64_t total = solid ? 2 * faceVertices + 4 * wallSegments : faceVertices;
  // Counted in 64 bits before anything is built, so the 32-bit casts of `base` below cannot wrap.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("extruded geometry exceeds 32-bit indices");
  }

  std::vector<scene::Vec3> positions, normals;
  positions.reserve(total);
  normals.reserve(total);
  std::vector<std::uint32_t> front, back, sides;
  front.reserve(faceIndices);
  const double frontZ = depth_ / 2, backZ = -depth_ / 2;

  for (const Placed& p : placed_) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (const Point2& q : p.mesh->points) {
      positions.push_back(vec3(q + p.offset, frontZ));
      normals.push_back({0.0f, 0.0f, 1.0f});
    }
    for (const std::uint32_t i : p.mesh->triangles)
      front.push_back(base + i);
  }
  if (solid) {
    back.reserve(faceIndices);
    sides.reserve(6 * wallSegments);
    for (const Placed& p : placed_) {
      const auto base = static_cast<std::uint32_t>(positions.size());
      for (const Point2& q : p.mesh->points) {
        positions.push_back(vec3(q + p.offset, backZ));
        normals.push_back({0.0f, 0.0f, -1.0f});
      }
      const auto& tri = p.mesh->triangles;
      for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        // Swapping the last two corners reverses the winding, so the triangle is counter-clockwise
        // seen from -Z, in line with its normal.
        back.insert(back.end(), {base + tri[i], base + tri[i + 2], base + tri[i + 1]});
      }
    }
    for (const Placed& p : placed_) {
      const auto& ends = p.mesh->wallEnds;
      const auto& n = p.mesh->wallNormals;
      for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        const auto base = static_cast<std::uint32_t>(positions.size());
        const Point2 a = ends[i] + p.offset, b = ends[i + 1] + p.offset;
        const scene::Vec3 na = vec3(n[i], 0.0), nb = vec3(n[i + 1], 0.0);
        // The corners run front a, back a, back b, front b. With the fill on the left of a to b,
        // both triangles cut from this quad are counter-clockwise seen from outside.
        positions.insert(positions.end(),
                         {vec3(a, frontZ), vec3(a, backZ), vec3(b, backZ), vec3(b, frontZ)});
        normals.insert(normals.end(), {na, na, nb, nb});
        sides.insert(sides.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    }
  }

  std::vector<std::shared_ptr<scene::GeometryElement>> elements;
  elements.push_back(scene::GeometryElement::fromIndices(front, scene::PrimitiveType::triangles));
  if (solid) {
    elements.push_back(scene::GeometryElement::fromIndices(back, scene::PrimitiveType::triangles));
    elements.push_back(scene::GeometryElement::fromIndices(sides, scene::PrimitiveType::triangles));
  }
  return scene::Geometry::make(
      {scene::GeometrySource::vertices(positions), scene::GeometrySource::normals(normals)},
      std::move(elements));
}

}  // namespace vf::glyphs::detail
