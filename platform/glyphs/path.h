#pragma once
// A 2D path of lines and quadratic and cubic Bézier curves, as fonts and vector drawings
// describe filled outlines, and its flattening into closed polygons.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace vf::glyphs {

using Point2 = glm::dvec2;
// A closed polygon; the last point joins the first.
using Contour = std::vector<Point2>;

// The curve tolerance the text and shape geometries use when none (or a non-positive or
// non-finite one) is given, in scene units.
inline constexpr double kDefaultFlatness = 0.6;

class Path {
 public:
  // Starts a new sub-path at `point`. A drawing command after close() starts a new sub-path
  // at the closed one's start; one on an empty path starts it at its own end point. Every
  // sub-path is closed for filling, whether or not close() is called.
  void moveTo(Point2 point);
  void lineTo(Point2 point);
  void quadTo(Point2 control, Point2 point);
  void cubicTo(Point2 control1, Point2 control2, Point2 point);
  // Ends the current sub-path.
  void close();

  // One closed sub-path per polyline.
  static Path fromPolylines(std::span<const std::vector<Point2>> polylines);

  bool empty() const { return verbs_.empty(); }

  // The sub-paths as polygons whose curves deviate at most `flatness` from the true curves
  // (a curve is cut into at most kMaxCurveSegments pieces). Points with a non-finite
  // coordinate and repeated points are dropped, as are polygons left with fewer than three.
  std::vector<Contour> flatten(double flatness) const;

  static constexpr int kMaxCurveSegments = 256;

 private:
  enum class Verb : std::uint8_t { move, line, quad, cubic, close };

  bool ensureSubpath(Point2 point);

  std::vector<Verb> verbs_;
  std::vector<Point2> points_;
  bool open_ = false;
  Point2 start_{0.0};
};

// `flatness` when it is positive and finite, else kDefaultFlatness.
double effectiveFlatness(double flatness);

}  // namespace vf::glyphs
