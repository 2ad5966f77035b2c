#pragma once
// The point paths of DXF entities: circles and arcs in 5-degree steps, polyline bulge arcs,
// splines sampled as rational B-splines (or Catmull–Rom curves through their points). Pure
// computations on 64-bit coordinates; every result is bounded in size whatever the input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/meshes/dxf/dxf_document.h"

namespace vf {

// Points in order; when closed, a segment joins the last point back to the first.
struct DXFPath {
  std::vector<DXFPoint3D> points;
  bool closed = false;
};

// No single path grows beyond this many points; an entity that would is not drawn.
inline constexpr std::size_t kMaxDXFPathPoints = std::size_t{1} << 24;
// Rational B-splines of a higher degree are drawn as Catmull–Rom curves.
inline constexpr std::int64_t kMaxNURBSDegree = 32;

// The basis-function work rational B-splines may still spend, shared by the splines of one
// drawing (one unit is one basis value of one sample, as the per-spline caps count it). A
// spline that would spend more than is left takes its fallback curve instead (see
// splinePoints) and sets `exhausted`; nothing is spent then.
struct DXFSplineBudget {
  double remainingWork = 0;
  bool exhausted = false;
};

// The path of a line, circle, arc, polyline or spline; nothing for points, texts, curves of
// fewer than 2 points and paths that would exceed maxPoints. A circle always, and a closed
// polyline or spline, drops a last point equal to its first (within 1e-9). An arc sweeps
// counter-clockwise from start to end, at most one full turn. Splines draw on `splineBudget`
// when one is given.
std::optional<DXFPath> entityPath(const DXFEntity& entity,
                                  std::size_t maxPoints = kMaxDXFPathPoints,
                                  DXFSplineBudget* splineBudget = nullptr);

// The polyline through its vertices with each bulged segment as an arc (in x and y, with z
// interpolated). Fewer than 2 vertices come back unchanged; a missing bulge counts as 0.
// Empty when the path would exceed maxPoints.
std::vector<DXFPoint3D> bulgePoints(std::span<const DXFPoint3D> vertices,
                                    std::span<const double> bulges, bool closed,
                                    std::size_t maxPoints = kMaxDXFPathPoints);

// The arc of a bulged segment from `from` to `to`, both ends included, at least 8 steps and
// at most 5 degrees each; empty (drawn straight) for a degenerate chord, bulge or radius and
// for a bulge so large that the centre is not finite.
std::vector<DXFPoint3D> bulgeArcPoints(const DXFPoint3D& from, const DXFPoint3D& to, double bulge);

// The rational B-spline when it has one, else a Catmull–Rom curve through the fit points
// (else the control points); nothing with fewer than 2 reference points or when the path
// would exceed maxPoints.
std::optional<std::vector<DXFPoint3D>> splinePoints(const DXFSpline& spline,
                                                    std::size_t maxPoints = kMaxDXFPathPoints,
                                                    DXFSplineBudget* budget = nullptr);

// max(64, 24 × n) + 1 samples of the rational B-spline through the n control points, over
// the knots [degree] to [n]; nothing without enough knots (n + degree + 1), with an empty
// parameter range, a degree above kMaxNURBSDegree, a path beyond maxPoints, more work than
// one spline may cost or, with a budget, more work than the budget has left.
std::optional<std::vector<DXFPoint3D>> nurbsPoints(const DXFSpline& spline,
                                                   std::size_t maxPoints = kMaxDXFPathPoints,
                                                   DXFSplineBudget* budget = nullptr);

// The Cox–de Boor basis function N(index, degree) at t, terms with a zero denominator
// counting as 0; at the last sample the interval ending at the last knot is closed. Terms
// that would read knots outside the array, and degrees outside [0, kMaxNURBSDegree], give 0.
double bsplineBasis(double t, std::int64_t index, std::int64_t degree,
                    std::span<const double> knots, bool lastSample);

}  // namespace vf
