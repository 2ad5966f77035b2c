// The path-data interpreter: commands over the token list, curves sampled at fixed steps and
// arcs by the SVG endpoint-to-centre conversion, all in single precision.
#include "core/laser/svg_path_data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/laser/detail/path_data_reader.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

using scene::Vec2;

// The float just below pi: the arcs are flattened with this constant, 2 pi and pi / 16 being
// exact multiples of it.
constexpr float kPi = 0x1.921fb4p+1f;
// These two belong together: 16 steps of 0.0625 end at exactly t = 1, so changing one without the
// other would stop a curve short of its end or run past it.
constexpr int kCurveSamples = 16;
constexpr float kCurveStep = 0.0625f;
constexpr int kMinimumArcSteps = 16;

bool isFinite(const Vec2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isCubicCommand(char32_t c) {
  return c == 'C' || c == 'c' || c == 'S' || c == 's';
}
bool isQuadraticCommand(char32_t c) {
  return c == 'Q' || c == 'q' || c == 'T' || c == 't';
}

// Angle in radians from the positive x axis to `u`, negative below the axis. The clamp keeps
// rounding from pushing the ratio past 1, where acos gives NaN.
float vectorAngle(const Vec2& u) {
  const float length = std::sqrt(u.x * u.x + u.y * u.y);
  if (length == 0) return 0;
  const float angle = std::acos(std::clamp(u.x / length, -1.0f, 1.0f));
  return u.y < 0 ? -angle : angle;
}

// Angle from `u` to `v`, between -pi and pi: the dot product gives its size and the sign of the
// cross product its direction.
float signedAngle(const Vec2& u, const Vec2& v) {
  const float lengths = std::sqrt(u.x * u.x + u.y * u.y) * std::sqrt(v.x * v.x + v.y * v.y);
  if (lengths == 0) return 0;
  const float angle = std::acos(std::clamp((u.x * v.x + u.y * v.y) / lengths, -1.0f, 1.0f));
  return u.x * v.y - u.y * v.x < 0 ? -angle : angle;
}

// Runs once over a token list. `index_` is shared by the command methods, each reading its
// operands from it and repeating its segment while complete operand groups follow, so one letter
// may draw many segments.
class PathInterpreter {
 public:
  explicit PathInterpreter(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

  std::vector<PathPolyline> run() {
    while (index_ < tokens_.size()) {
      if (!detail::isLetterToken(tokens_[index_])) {
        ++index_;  // numbers left over after a command
        continue;
      }
      std::size_t position = 0;
      const char32_t letter = text::decodeUtf8(tokens_[index_], position);
      ++index_;
      const bool relative = letter >= 'a' && letter <= 'z';
      dispatch(relative ? letter - 'a' + 'A' : letter, relative);
      // Set only after the dispatch, so that a smooth command still sees the letter before its
      // own.
      previous_ = letter;
    }
    // The last sub-path has no later moveto to end it.
    finishSubPath();
    return std::move(result_);
  }

 private:
  void dispatch(char32_t command, bool relative) {
    switch (command) {
      case 'M':
        moveTo(relative);
        break;
      case 'L':
        lineTo(relative);
        break;
      case 'H':
      case 'V':
        axisLineTo(command == 'H', relative);
        break;
      case 'C':
      case 'S':
        cubicTo(command == 'S', relative);
        break;
      case 'Q':
      case 'T':
        quadraticTo(command == 'T', relative);
        break;
      case 'A':
        arcTo(relative);
        break;
      case 'Z':
        close();
        break;
      default:
        break;  // not a command; it still counts as the previous command
    }
  }

  std::optional<Vec2> readPoint(bool relative, const Vec2& base) {
    const auto p = detail::readPathPoint(tokens_, index_);
    if (!p) return std::nullopt;
    return relative ? base + *p : *p;
  }

  void finishSubPath() {
    // Keeps empty sub-paths out of the result, for instance when a path begins with a moveto.
    if (current_.empty()) return;
    result_.push_back(std::move(current_));
    current_.clear();
  }

  void pushFinite(const Vec2& p) {
    if (isFinite(p)) current_.push_back(p);
  }

  // A point drawn by any command but M. Drawing after a close without a moveto starts at the
  // current point (the closed sub-path's start), as SVG does.
  void append(const Vec2& p) {
    // Only a close sets the flag, so "M0 0 L5 0 Z L5 5" starts its second sub-path at (0, 0) and
    // not at (5, 5).
    if (current_.empty() && startsAtCurrentPoint_) pushFinite(point_);
    startsAtCurrentPoint_ = false;
    pushFinite(p);
  }

  void moveTo(bool relative) {
    control_.reset();
    startsAtCurrentPoint_ = false;
    finishSubPath();
    bool first = true;
    // Further pairs after the first continue the same sub-path as line ends, and `point_` moves
    // with each one. From the origin, "m 10 10 5 0" gives (10, 10) and (15, 10), while `start_`
    // stays at (10, 10) for a later close.
    while (const auto p = readPoint(relative, point_)) {
      if (first) start_ = *p;
      first = false;
      pushFinite(*p);
      point_ = *p;
    }
  }

  void lineTo(bool relative) {
    control_.reset();
    while (const auto p = readPoint(relative, point_)) {
      append(*p);
      point_ = *p;
    }
  }

  void axisLineTo(bool horizontal, bool relative) {
    control_.reset();
    while (const auto value = detail::readPathNumber(tokens_, index_)) {
      // The copy keeps the other coordinate, and the reference below changes just the chosen one:
      // "h 5 5" from the origin draws to (5, 0) and then (10, 0).
      Vec2 p = point_;
      float& coordinate = horizontal ? p.x : p.y;
      coordinate = relative ? coordinate + *value : *value;
      append(p);
      point_ = p;
    }
  }

  // The first control point of a smooth segment: the reflection of the remembered one when
  // the segment before was of the same kind. For the first group that is told by the letter
  // before this command; later groups follow a segment this command drew.
  Vec2 reflectedControl(bool firstGroup, bool previousMatches) const {
    // With the current point at (10, 0) and the control at (8, 3) the reflection is (12, -3).
    // After a Q, an S finds a control point of the wrong kind and uses the current point instead.
    if (control_ && (!firstGroup || previousMatches)) return 2.0f * point_ - *control_;
    return point_;
  }

  void cubicTo(bool smooth, bool relative) {
    for (bool firstGroup = true; index_ < tokens_.size(); firstGroup = false) {
      // Relative control and end points of one group are all offsets from the segment's start, so
      // `base` must stay fixed until the group is drawn.
      const Vec2 base = point_;
      std::optional<Vec2> c1 =
          smooth ? std::optional<Vec2>(reflectedControl(firstGroup, isCubicCommand(previous_)))
                 : readPoint(relative, base);
      const auto c2 = c1 ? readPoint(relative, base) : std::nullopt;
      const auto end = c2 ? readPoint(relative, base) : std::nullopt;
      // An incomplete group draws nothing and leaves the current point and control as they were.
      if (!end) return;
      for (int k = 1; k <= kCurveSamples; ++k) {
        const float t = static_cast<float>(k) * kCurveStep;
        const float s = 1 - t;
        // Bernstein form of the cubic. The start (t = 0) is not sampled, being the end of the
        // previous segment; the last sample has s = 0 and lands on the end point.
        append(s * s * s * base + 3 * s * s * t * *c1 + 3 * s * t * t * *c2 + t * t * t * *end);
      }
      // Kept in absolute coordinates, so that the reflection also works for a following segment of
      // the other letter case.
      control_ = *c2;
      point_ = *end;
    }
  }

  // Works like cubicTo with a single control point. In a run of smooth groups each reflected
  // control becomes the one the next group reflects.
  void quadraticTo(bool smooth, bool relative) {
    for (bool firstGroup = true; index_ < tokens_.size(); firstGroup = false) {
      const Vec2 base = point_;
      const auto c =
          smooth ? std::optional<Vec2>(reflectedControl(firstGroup, isQuadraticCommand(previous_)))
                 : readPoint(relative, base);
      const auto end = c ? readPoint(relative, base) : std::nullopt;
      if (!end) return;
      for (int k = 1; k <= kCurveSamples; ++k) {
        const float t = static_cast<float>(k) * kCurveStep;
        const float s = 1 - t;
        append(s * s * base + 2 * s * t * *c + t * t * *end);
      }
      control_ = *c;
      point_ = *end;
    }
  }

  void arcTo(bool relative) {
    while (index_ < tokens_.size()) {
      // Each read happens only if the one before succeeded, so a short group ends the command. The
      // flags have their own reader because SVG lets them stand without separators before the next
      // number.
      const auto rx = detail::readPathNumber(tokens_, index_);
      const auto ry = rx ? detail::readPathNumber(tokens_, index_) : std::nullopt;
      const auto rotation = ry ? detail::readPathNumber(tokens_, index_) : std::nullopt;
      const auto largeArc = rotation ? detail::readPathFlag(tokens_, index_) : std::nullopt;
      const auto sweep = largeArc ? detail::readPathFlag(tokens_, index_) : std::nullopt;
      const auto end = sweep ? readPoint(relative, point_) : std::nullopt;
      if (!end) return;
      // Must run before `point_` is updated, as flattenArc takes the arc's start from it.
      flattenArc(*end, std::fabs(*rx), std::fabs(*ry), *rotation, *largeArc, *sweep);
      control_.reset();
      point_ = *end;
    }
  }

  void flattenArc(const Vec2& p2, float rx, float ry, float rotation, bool largeArc, bool sweep) {
    const Vec2 p1 = point_;
    // A zero radius would be divided by below, and equal ends fix no centre; both cases add just
    // the end point.
    if (rx == 0 || ry == 0 || p1 == p2) {
      append(p2);
      return;
    }
    const float phi = rotation * kPi / 180;
    const float cosPhi = std::cos(phi);
    const float sinPhi = std::sin(phi);
    const Vec2 d = (p1 - p2) / 2.0f;
    const float x1 = cosPhi * d.x + sinPhi * d.y;
    const float y1 = -sinPhi * d.x + cosPhi * d.y;
    const float lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // The radii are too small to span the ends, so both grow by the same factor until they just
    // do. Ends 20 apart with radii of 5 give lambda = 100 / 25 = 4, and the radii become 10.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const float rx2 = rx * rx;
    const float ry2 = ry * ry;
    const float denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    float c = 0;
    if (denominator > 0) {
      // After such scaling the numerator should be zero, but rounding may make it slightly
      // negative; max keeps the root real.
      c = std::sqrt(std::max(0.0f, rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator);
    }
    // Two ellipses of these radii pass through both ends; the sign picks the centre that fits the
    // two flags.
    if (largeArc == sweep) c = -c;
    const float cx = c * rx * y1 / ry;
    const float cy = -c * ry * x1 / rx;
    // Turns the centre back from the ellipse's own axes and moves it by the midpoint of the ends.
    const Vec2 centre(cosPhi * cx - sinPhi * cy + (p1.x + p2.x) / 2,
                      sinPhi * cx + cosPhi * cy + (p1.y + p2.y) / 2);
    const Vec2 u((x1 - cx) / rx, (y1 - cy) / ry);
    const Vec2 v((-x1 - cx) / rx, (-y1 - cy) / ry);
    const float theta1 = vectorAngle(u);
    float delta = signedAngle(u, v);
    // Goes round the other way when the direction disagrees with the flag: -pi/2 with `sweep` set
    // becomes 3 pi/2.
    if (sweep && delta < 0) {
      delta += 2 * kPi;
    } else if (!sweep && delta > 0) {
      delta -= 2 * kPi;
    }
    // Overflowing radii or coordinates leave no usable sweep: draw the chord only.
    const float steps = std::fabs(delta) / (kPi / 16);
    if (!std::isfinite(steps) || !std::isfinite(theta1) || !isFinite(centre)) {
      append(p2);
      return;
    }
    // The finite check above has to come first, since converting NaN or infinity to int is
    // undefined. A quarter circle would need about 8 steps and is raised to 16; a three-quarter
    // circle takes about 24.
    const int n = std::max(kMinimumArcSteps, static_cast<int>(steps));
    for (int k = 1; k <= n; ++k) {
      const float theta = static_cast<float>(k) / static_cast<float>(n) * delta + theta1;
      const float cosTheta = std::cos(theta);
      const float sinTheta = std::sin(theta);
      append(Vec2(cosPhi * rx * cosTheta - sinPhi * ry * sinTheta + centre.x,
                  sinPhi * rx * cosTheta + cosPhi * ry * sinTheta + centre.y));
    }
  }

  void close() {
    if (!current_.empty()) {
      // Repeats the start point to close the outline, unless the drawing already ended there.
      if (current_.back() != start_) pushFinite(start_);
      finishSubPath();
    }
    point_ = start_;
    control_.reset();
    startsAtCurrentPoint_ = true;
  }

  std::vector<std::string> tokens_;
  std::size_t index_ = 0;
  std::vector<PathPolyline> result_;
  PathPolyline current_;
  Vec2 point_{0.0f};
  Vec2 start_{0.0f};
  // Last control point drawn, in absolute coordinates; empty after any command that is not a
  // curve, so a smooth segment then starts from the current point.
  std::optional<Vec2> control_;
  // Starting as 'M' means a smooth command at the very beginning has no curve to reflect.
  char32_t previous_ = 'M';
  bool startsAtCurrentPoint_ = false;
};

}  // namespace

std::vector<PathPolyline> parseSVGPathData(std::string_view pathData) {
  return PathInterpreter(detail::tokenizePathData(pathData)).run();
}

}  // namespace vf
