/*
 * Builds boxes, spheres and planes as indexed triangle meshes. Each maker sanitises its sizes,
 * fills a local MeshBuilder with vertices while collecting indices, and finally calls build(),
 * which turns the arrays into sources and attaches a default material. Indices refer to the
 * builder's shared arrays, so the elements of one shape must come from the same builder.
 */
#include "platform/scene/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/scene/material.h"

namespace vf::scene {

namespace {

// NaN and infinite sizes become 0, which collapses the shape along that dimension instead of
// putting non-finite values in its vertices.
float finiteOrZero(double v) {
  return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

// The three arrays run in parallel: add() appends to all of them, so one index selects a matching
// position, normal and texcoord.
struct MeshBuilder {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> texcoords;

  std::uint32_t add(const Vec3& p, const Vec3& n, const Vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    texcoords.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }

  // A quad from its corners as seen from its front: top left, top right, bottom left,
  // bottom right; texcoord (0,0) at the top left.
  std::vector<std::uint32_t> quad(const Vec3& tl, const Vec3& tr, const Vec3& bl, const Vec3& br,
                                  const Vec3& normal) {
    const auto a = add(tl, normal, {0, 0});
    const auto b = add(tr, normal, {1, 0});
    const auto c = add(bl, normal, {0, 1});
    const auto d = add(br, normal, {1, 1});
    // Two triangles, bottom left, bottom right, top right and bottom left, top right, top left,
    // both counter-clockwise seen from the front. Corners passed in another order would flip the
    // winding.
    return {c, d, b, c, b, a};
  }

  std::shared_ptr<Geometry> build(std::vector<std::shared_ptr<GeometryElement>> elements) const {
    auto geometry =
        Geometry::make({GeometrySource::vertices(positions), GeometrySource::normals(normals),
                        GeometrySource::texcoords(texcoords)},
                       std::move(elements));
    geometry->materials.push_back(Material::make());
    return geometry;
  }
};

}  // namespace

// Corners are not shared between faces, because each face needs its own normal and texcoords. That
// makes 24 vertices: the front element indexes 0 to 3, the right one 4 to 7, and so on.
std::shared_ptr<Geometry> makeBox(double width, double height, double length, double) {
  const float x = finiteOrZero(width) / 2, y = finiteOrZero(height) / 2,
              z = finiteOrZero(length) / 2;
  MeshBuilder mesh;
  std::vector<std::shared_ptr<GeometryElement>> faces;
  const auto face = [&](const Vec3& tl, const Vec3& tr, const Vec3& bl, const Vec3& br,
                        const Vec3& normal) {
    faces.push_back(
        GeometryElement::fromIndices(mesh.quad(tl, tr, bl, br, normal), PrimitiveType::triangles));
  };
  face({-x, y, z}, {x, y, z}, {-x, -y, z}, {x, -y, z}, {0, 0, 1});       // front
  face({x, y, z}, {x, y, -z}, {x, -y, z}, {x, -y, -z}, {1, 0, 0});       // right
  face({x, y, -z}, {-x, y, -z}, {x, -y, -z}, {-x, -y, -z}, {0, 0, -1});  // back
  face({-x, y, -z}, {-x, y, z}, {-x, -y, -z}, {-x, -y, z}, {-1, 0, 0});  // left
  face({-x, y, -z}, {x, y, -z}, {-x, y, z}, {x, y, z}, {0, 1, 0});       // top
  face({-x, -y, z}, {x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {0, -1, 0});  // bottom
  return mesh.build(std::move(faces));
}

std::shared_ptr<Geometry> makeSphere(double radius, int segmentCount) {
  const float r = finiteOrZero(radius);
  const int segments = std::clamp(segmentCount, 3, 4096);
  // At least two rings are needed to have a row between the poles: 3 segments would halve to 1, so
  // 2 is used. The default 48 gives 24 rings and 25 rows of 49 vertices.
  const int rings = std::max(2, segments / 2);
  MeshBuilder mesh;
  // Rows from the north pole (+Y) to the south pole; the seam column is duplicated so the
  // texcoords wrap.
  for (int ring = 0; ring <= rings; ++ring) {
    const double polar = std::numbers::pi * ring / rings;
    for (int s = 0; s <= segments; ++s) {
      const double azimuth = 2 * std::numbers::pi * s / segments;
      // Azimuth 0 faces +Z and grows toward +X, so u runs left to right seen from outside. The
      // unit vector serves as the normal and, scaled by the radius, as the position.
      const Vec3 n{static_cast<float>(std::sin(polar) * std::sin(azimuth)),
                   static_cast<float>(std::cos(polar)),
                   static_cast<float>(std::sin(polar) * std::cos(azimuth))};
      mesh.add(n * r, n,
               {static_cast<float>(s) / static_cast<float>(segments),
                static_cast<float>(ring) / static_cast<float>(rings)});
    }
  }
  std::vector<std::uint32_t> indices;
  const auto at = [&](int ring, int s) {
    // A row holds segments + 1 vertices because of the seam column; with 48 segments, row 1 starts
    // at index 49.
    return static_cast<std::uint32_t>(ring * (segments + 1) + s);
  };
  for (int ring = 0; ring < rings; ++ring) {
    for (int s = 0; s < segments; ++s) {
      // a and b lie on the upper row, c and d below them. At the north pole a and b coincide, at
      // the south pole c and d do, so the triangle using both would have no area and is skipped.
      const auto a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s), d = at(ring + 1, s + 1);
      // Counter-clockwise seen from outside; the pole rows have one triangle per segment.
      if (ring > 0) indices.insert(indices.end(), {a, c, b});
      if (ring < rings - 1) indices.insert(indices.end(), {b, c, d});
    }
  }
  return mesh.build({GeometryElement::fromIndices(indices, PrimitiveType::triangles)});
}

// One quad wound to face +Z in a single element; width 4 and height 2 span x from -2 to 2 and y
// from -1 to 1.
std::shared_ptr<Geometry> makePlane(double width, double height) {
  const float x = finiteOrZero(width) / 2, y = finiteOrZero(height) / 2;
  MeshBuilder mesh;
  auto indices = mesh.quad({-x, y, 0}, {x, y, 0}, {-x, -y, 0}, {x, -y, 0}, {0, 0, 1});
  return mesh.build({GeometryElement::fromIndices(indices, PrimitiveType::triangles)});
}

}  // namespace vf::scene
