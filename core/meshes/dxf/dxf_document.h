#pragma once
// The in-memory form of one ASCII DXF drawing: its drawable entities in file order, its
// line-type table and its unit code. Plain values with public fields; coordinates, radii and
// lengths are drawing units as written, angles are degrees. Blocks, layers, colours, styles
// and handles are not kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/viewer/file_info/dxf_units.h"

namespace vf {

struct DXFPoint3D {
  double x = 0;
  double y = 0;
  double z = 0;  // 0 where the file gives none

  friend bool operator==(const DXFPoint3D&, const DXFPoint3D&) = default;
};

// An axis-aligned box.
struct DXFBounds {
  DXFPoint3D min;
  DXFPoint3D max;

  DXFPoint3D center() const {
    return {(min.x + max.x) * 0.5, (min.y + max.y) * 0.5, (min.z + max.z) * 0.5};
  }
};

// Line-type names are upper-cased; "BYLAYER" when the file names none.
struct DXFLine {
  DXFPoint3D start;
  DXFPoint3D end;
  std::string lineTypeName = "BYLAYER";
};

struct DXFCircle {
  DXFPoint3D center;
  double radius = 0;  // greater than 0 in parsed documents
  std::string lineTypeName = "BYLAYER";
};

// Runs counter-clockwise from the start angle to the end angle (degrees from +x).
struct DXFArc {
  DXFPoint3D center;
  double radius = 0;  // greater than 0 in parsed documents
  double startAngleDegrees = 0;
  double endAngleDegrees = 0;
  std::string lineTypeName = "BYLAYER";
};

// bulges[i] belongs to the segment that starts at vertex i (the tangent of a quarter of its
// included angle; positive turns counter-clockwise); the last one to the closing segment of a
// closed polyline. There is always one bulge per vertex.
struct DXFPolyline {
  DXFPolyline() = default;
  // Keeps the bulges when there is one per vertex, otherwise draws every segment straight.
  DXFPolyline(std::vector<DXFPoint3D> vertices, std::vector<double> bulges, bool isClosed,
              std::string lineTypeName);

  std::vector<DXFPoint3D> vertices;
  std::vector<double> bulges;
  bool isClosed = false;
  std::string lineTypeName = "BYLAYER";
};

struct DXFPoint {
  DXFPoint3D position;
};

struct DXFSpline {
  std::vector<DXFPoint3D> controlPoints;  // may be empty
  std::vector<DXFPoint3D> fitPoints;      // may be empty
  std::vector<double> knots;
  std::vector<double> weights;
  std::int64_t degree = 3;
  bool isClosed = false;
  std::string lineTypeName = "BYLAYER";
};

// Single-line and multi-line texts alike; paragraph breaks are line feeds.
struct DXFText {
  std::string value;
  DXFPoint3D position;
  double height = 2.5;
  double rotationDegrees = 0;  // about z, counter-clockwise
};

// One drawable entity; the alternatives keep the order line, circle, arc, polyline, point,
// spline, text.
using DXFEntity =
    std::variant<DXFLine, DXFCircle, DXFArc, DXFPolyline, DXFPoint, DXFSpline, DXFText>;

// One entry of the LTYPE table: positive elements are dashes, negative ones gaps, 0 a dot.
struct DXFLineType {
  std::string name;  // upper-cased
  std::vector<double> pattern;
};

struct DXFDocument {
  std::vector<DXFEntity> entities;
  // Keyed by the upper-cased name (equal to the entry's name).
  std::map<std::string, DXFLineType> lineTypes;
  std::optional<DXFUnits> units;

  bool isEmpty() const { return entities.empty(); }

  // The box of the points each entity contributes: line ends, the four axis points of circles
  // and arcs (whatever the sweep), polyline vertices, point positions, spline fit points (else
  // control points) and text insertion points. Nothing without a single point. Computed on
  // each call.
  std::optional<DXFBounds> bounds() const;
};

}  // namespace vf

template <>
struct std::hash<vf::DXFPoint3D> {
  // Combines the coordinates' own hashes in the order x, y, z, so 0 and -0 (equal) agree.
  std::size_t operator()(const vf::DXFPoint3D& p) const noexcept {
    std::size_t h = std::hash<double>{}(p.x);
    for (const double c : {p.y, p.z})
      h ^= std::hash<double>{}(c) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};
