/*
 * Records drawing commands as a list of verbs with a parallel list of points, and replays them
 * into polygons. The drawing methods keep the rule that each sub-path begins with a move verb,
 * which ensureSubpath inserts when the caller left it out. flatten depends on that rule and on the
 * number of points per verb: it walks both lists in step, cuts curves into equal parameter steps
 * and hands the points to a ContourWriter, which cleans and stores the contours.
 */
#include "platform/glyphs/path.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vf::glyphs {
namespace {

bool isFinite(Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Segments for a curve whose second derivative is bounded by `bound`: the chord of a piece
// of parameter length h deviates at most h² · bound / 8 from the curve.
int segmentsFor(double bound, double tolerance) {
  // Non-finite control points end here with one segment; the writer then drops whatever points
  // come out non-finite.
  if (!std::isfinite(bound)) return 1;
  // Solves h² · bound / 8 = tolerance for n = 1 / h. A bound of 100 at tolerance 0.6 gives the
  // root of 20.8, about 4.56, so 5 segments.
  const double n = std::ceil(std::sqrt(bound / (8.0 * tolerance)));
  // A bound of 0, as for evenly spaced points on a line, gives n = 0 and still needs one segment.
  if (!(n >= 1.0)) return 1;
  // Limited while still a double, since a huge n would not fit an int.
  return static_cast<int>(std::min<double>(n, Path::kMaxCurveSegments));
}

// Collects one contour at a time and appends it to the caller's vector, which must outlive the
// writer.
class ContourWriter {
 public:
  explicit ContourWriter(std::vector<Contour>& out) : out_(out) {}

  void begin() {
    finish();
    current_.clear();
  }
  void add(Point2 p) {
    if (!isFinite(p)) return;
    if (!current_.empty() && current_.back() == p) return;
    current_.push_back(p);
  }
  void finish() {
    // The last point joins the first implicitly, so an explicit return to the start would leave an
    // edge of zero length.
    while (current_.size() > 1 && current_.back() == current_.front())
      current_.pop_back();
    if (current_.size() >= 3) out_.push_back(std::move(current_));
    // Clears contours that were too short, and puts the vector back in a known state after the
    // move above.
    current_.clear();
  }

 private:
  std::vector<Contour>& out_;
  Contour current_;
};

}  // namespace

double effectiveFlatness(double flatness) {
  return std::isfinite(flatness) && flatness > 0 ? flatness : kDefaultFlatness;
}

// A drawing command without an open sub-path continues from the last closed sub-path's
// start, or starts at its own end point when nothing was drawn before.
bool Path::ensureSubpath(Point2 point) {
  // Returns false when `point` itself became the start of the path; the caller then records
  // nothing more, so a first curve loses its control points.
  if (open_) return true;
  if (verbs_.empty()) {
    moveTo(point);
    return false;
  }
  moveTo(start_);
  return true;
}

void Path::moveTo(Point2 point) {
  verbs_.push_back(Verb::move);
  points_.push_back(point);
  open_ = true;
  start_ = point;
}

void Path::lineTo(Point2 point) {
  if (!ensureSubpath(point)) return;
  verbs_.push_back(Verb::line);
  points_.push_back(point);
}

void Path::quadTo(Point2 control, Point2 point) {
  if (!ensureSubpath(point)) return;
  verbs_.push_back(Verb::quad);
  points_.push_back(control);
  points_.push_back(point);
}

void Path::cubicTo(Point2 control1, Point2 control2, Point2 point) {
  if (!ensureSubpath(point)) return;
  verbs_.push_back(Verb::cubic);
  points_.push_back(control1);
  points_.push_back(control2);
  points_.push_back(point);
}

void Path::close() {
  if (!open_) return;
  verbs_.push_back(Verb::close);
  // start_ is kept, so that a later drawing command can continue from it.
  open_ = false;
}

Path Path::fromPolylines(std::span<const std::vector<Point2>> polylines) {
  Path path;
  for (const auto& polyline : polylines) {
    if (polyline.empty()) continue;
    path.moveTo(polyline.front());
    for (std::size_t i = 1; i < polyline.size(); ++i)
      path.lineTo(polyline[i]);
    path.close();
  }
  return path;
}

std::vector<Contour> Path::flatten(double flatness) const {
  const double tolerance = effectiveFlatness(flatness);
  std::vector<Contour> contours;
  ContourWriter writer(contours);
  Point2 current{0.0};
  std::size_t p = 0;
  for (const Verb verb : verbs_) {
    switch (verb) {
      case Verb::move:
        writer.begin();
        current = points_[p++];
        writer.add(current);
        break;
      case Verb::line:
        current = points_[p++];
        writer.add(current);
        break;
      case Verb::quad: {
        const Point2 c = points_[p], end = points_[p + 1];
        p += 2;
        // The second derivative of a quadratic is constant, twice this difference, so the bound is
        // exact.
        const int n = segmentsFor(2.0 * glm::length(current - 2.0 * c + end), tolerance);
        // Starts at 1 because the curve's start has already been written; at i = n, t is exactly 1
        // and the curve lands on its end point.
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1.0 - t;
          writer.add(u * u * current + 2.0 * u * t * c + t * t * end);
        }
        current = end;
        break;
      }
      case Verb::cubic: {
        const Point2 c1 = points_[p], c2 = points_[p + 1], end = points_[p + 2];
        p += 3;
        // The second derivative of a cubic runs linearly between its values at the two ends, so
        // the larger of them bounds it.
        const double bound =
            6.0 * std::max(glm::length(current - 2.0 * c1 + c2), glm::length(c1 - 2.0 * c2 + end));
        const int n = segmentsFor(bound, tolerance);
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1.0 - t;
          writer.add(u * u * u * current + 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 +
                     t * t * t * end);
        }
        current = end;
        break;
      }
      case Verb::close:
        // `current` needs no reset, since a move verb comes before anything drawn after a close.
        writer.finish();
        break;
    }
  }
  // Stores the last sub-path when it was not closed; after a close the writer is empty and this
  // adds nothing.
  writer.finish();
  return contours;
}

}  // namespace vf::glyphs
