// Spline paths: rational B-splines evaluated with the basis functions of the current knot
// span (the p + 1 that are not zero), and Catmull–Rom curves through points.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/meshes/dxf/dxf_tessellation.h"

namespace vf {
namespace {

// Evaluations of the whole basis table per sample (used only for knots that decrease
// somewhere) stop being worth it beyond this many basis values per spline.
constexpr double kMaxTableWork = 1e8;
// Span-local evaluation costs about (p + 1)² per sample.
constexpr double kMaxSpanWork = 5e8;

// One Cox–de Boor step: N(i, d) from N(i, d - 1) and N(i + 1, d - 1).
double basisStep(double t, std::size_t i, std::size_t d, std::span<const double> k, double lower,
                 double upper) {
  // Repeated knots make these denominators zero, and the matching term is then 0 instead of a
  // division by zero. With knots 0, 0, 0, 1, 1, 1 and i = 0, d = 1, both differences are 0, so
  // N(0, 1) is 0 for every t.
  const double leftDenominator = k[i + d] - k[i];
  const double rightDenominator = k[i + d + 1] - k[i + 1];
  const double left = leftDenominator == 0 ? 0 : (t - k[i]) / leftDenominator * lower;
  const double right = rightDenominator == 0 ? 0 : (k[i + d + 1] - t) / rightDenominator * upper;
  return left + right;
}

bool zeroDegreeBasis(double t, std::size_t i, std::span<const double> k, bool lastSample) {
  // Half-open intervals give a parameter on an interior knot to the interval that starts there, so
  // it is not counted twice. The caller must ensure that i + 1 is a valid knot index.
  if (k[i] <= t && t < k[i + 1]) return true;
  return lastSample && k[i] <= t && t <= k[i + 1] && t == k.back();
}

bool isNonDecreasing(std::span<const double> knots) {
  // The negated comparison also returns false for a NaN knot, which sends such a spline to the
  // table evaluation instead of the binary search in spanBasis.
  for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
    if (!(knots[i] <= knots[i + 1])) return false;
  }
  return true;
}

// The basis values N(first + j, p) for the control points of one sample, j = 0 ….
struct BasisRow {
  // Index of the control point that values[0] belongs to; values[j] weights control point first +
  // j. One row is refilled for each sample, so its storage is reused.
  std::size_t first = 0;
  std::vector<double> values;
};

// For non-decreasing knots only N(span, 0) can be 1 (intervals of zero length never count:
// their terms all have zero denominators), so the table is the triangle above that span.
// Row d covers i in [span - d, min(span, n - 1 + p - d)]: the functions the sum needs.
bool spanBasis(double t, std::size_t n, std::size_t p, std::span<const double> k, bool lastSample,
               std::size_t lastNonEmptySpan, BasisRow& row) {
  std::size_t span;
  // At the last knot upper_bound would find nothing greater and the curve would lose its end
  // point, so the final sample uses the last interval of non-zero length.
  if (lastSample && t == k.back()) {
    span = lastNonEmptySpan;
  } else {
    // The first knot greater than t ends the span, so the one before it starts a non-empty span
    // even among repeated knots. For knots 0, 0, 0, 1, 2, 2, 2 and t = 1 this finds index 4,
    // giving span 3, which is [1, 2).
    const auto above = std::upper_bound(k.begin(), k.end(), t);
    if (above == k.begin() || above == k.end()) return false;
    span = static_cast<std::size_t>(above - k.begin()) - 1;
  }
  // Knot arrays may be longer than n + p + 1; spans beyond this index reach none of the n control
  // points.
  if (span > n - 1 + p) return false;
  std::array<double, kMaxNURBSDegree + 1> current{1.0};  // current[i - lo] = N(i, d)
  std::array<double, kMaxNURBSDegree + 1> next{};
  std::size_t lo = span;
  std::size_t hi = span;
  for (std::size_t d = 1; d <= p; ++d) {
    // Indices are unsigned, so the lower end stops at 0 instead of wrapping when d exceeds span.
    const std::size_t newLo = span >= d ? span - d : 0;
    const std::size_t newHi = std::min(span, n - 1 + p - d);
    for (std::size_t i = newLo; i <= newHi; ++i) {
      // Entries outside the previous row stand for zero basis values. With span 3 and d = 1, N(2,
      // 1) takes 0 for N(2, 0) and 1 for N(3, 0).
      const double lower = i >= lo && i <= hi ? current[i - lo] : 0.0;
      const double upper = i + 1 >= lo && i + 1 <= hi ? current[i + 1 - lo] : 0.0;
      next[i - newLo] = basisStep(t, i, d, k, lower, upper);
    }
    // Entries past hi - lo may be left over from earlier rows; the range checks above keep them
    // from being read.
    current = next;
    lo = newLo;
    hi = newHi;
  }
  // After the last step the row runs from span - p (or 0) to min(span, n - 1), so each index is a
  // valid control point. For n = 5, p = 3 and span 4 it holds the four values for points 1 to 4.
  row.first = lo;
  row.values.assign(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(hi - lo + 1));
  return true;
}

// The whole table, as the definition reads, for knot arrays that decrease somewhere.
bool tableBasis(double t, std::size_t n, std::size_t p, std::span<const double> k, bool lastSample,
                BasisRow& row) {
  std::vector<double> values(n + p);
  for (std::size_t i = 0; i < n + p; ++i)
    values[i] = zeroDegreeBasis(t, i, k, lastSample) ? 1.0 : 0.0;
  for (std::size_t d = 1; d <= p; ++d) {
    // Updating in place relies on ascending i: values[i + 1] must still hold degree d - 1 when
    // values[i] is replaced.
    for (std::size_t i = 0; i + d < n + p; ++i)
      values[i] = basisStep(t, i, d, k, values[i], values[i + 1]);
  }
  row.first = 0;
  row.values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

// Emits P[0] and then `samples` points per segment, each segment ending on its next input point. P
// must not be empty, since count - 1 would wrap. Four points, open, with 10 samples give 3 × 10 +
// 1 = 31 points; closed, they give 41 and end on P[0] again.
std::vector<DXFPoint3D> catmullRom(std::span<const DXFPoint3D> P, bool closed, int samples) {
  const std::size_t count = P.size();
  const std::size_t segments = closed ? count : count - 1;
  std::vector<DXFPoint3D> points;
  points.reserve(segments * static_cast<std::size_t>(samples) + 1);
  points.push_back(P[0]);
  const auto at = [&](std::ptrdiff_t i) -> const DXFPoint3D& {
    const auto c = static_cast<std::ptrdiff_t>(count);
    // The remainder of a negative number is negative in C++, so c is added before the second
    // remainder: for c = 4, index -1 becomes 3.
    if (closed) return P[static_cast<std::size_t>(((i % c) + c) % c)];
    // An open curve has no neighbours beyond its ends, so the end points are repeated there.
    return P[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, c - 1))];
  };
  for (std::size_t s = 0; s < segments; ++s) {
    const auto i = static_cast<std::ptrdiff_t>(s);
    const DXFPoint3D& p0 = at(i - 1);
    const DXFPoint3D& p1 = at(i);
    const DXFPoint3D& p2 = at(i + 1);
    const DXFPoint3D& p3 = at(i + 2);
    const auto blend = [](double a, double b, double c, double d, double t) {
      const double t2 = t * t;
      const double t3 = t2 * t;
      // At t = 0 this reduces to b and at t = 1 to c, which is why the curve passes through its
      // points.
      return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                    (-a + 3 * b - 3 * c + d) * t3);
    };
    // Starts at 1 because t = 0 is the point the previous segment ended on.
    for (int k = 1; k <= samples; ++k) {
      const double t = static_cast<double>(k) / samples;
      points.push_back({blend(p0.x, p1.x, p2.x, p3.x, t), blend(p0.y, p1.y, p2.y, p3.y, t),
                        blend(p0.z, p1.z, p2.z, p3.z, t)});
    }
  }
  return points;
}

}  // namespace

double bsplineBasis(double t, std::int64_t index, std::int64_t degree,
                    std::span<const double> knots, bool lastSample) {
  if (index < 0 || degree < 0 || degree > kMaxNURBSDegree) return 0;
  const auto i0 = static_cast<std::uint64_t>(index);
  const auto p = static_cast<std::size_t>(degree);
  // The highest knot read is index + p + 1. The unsigned 64-bit sum cannot overflow, as index is
  // at most 2^63 - 1 and p at most 32.
  if (i0 + p + 1 >= knots.size()) return 0;
  const auto first = static_cast<std::size_t>(i0);
  // values[j] = N(first + j, d), built up from d = 0.
  std::vector<double> values(p + 1);
  for (std::size_t j = 0; j <= p; ++j)
    values[j] = zeroDegreeBasis(t, first + j, knots, lastSample) ? 1.0 : 0.0;
  for (std::size_t d = 1; d <= p; ++d) {
    for (std::size_t j = 0; j + d <= p; ++j)
      values[j] = basisStep(t, first + j, d, knots, values[j], values[j + 1]);
  }
  return values[0];
}

std::optional<std::vector<DXFPoint3D>> nurbsPoints(const DXFSpline& spline, std::size_t maxPoints,
                                                   DXFSplineBudget* budget) {
  const std::size_t n = spline.controlPoints.size();
  if (n < 2 || spline.degree > kMaxNURBSDegree) return std::nullopt;
  const auto p = static_cast<std::size_t>(std::max<std::int64_t>(1, spline.degree));
  const std::span<const double> k = spline.knots;
  if (k.size() < n + p + 1) return std::nullopt;
  const double t0 = k[p];
  const double t1 = k[n];
  // Written as a negation so that NaN limits are rejected along with empty or reversed ranges.
  if (!(t0 < t1)) return std::nullopt;

  const std::size_t m = std::max<std::size_t>(64, 24 * n);
  if (m + 1 > maxPoints) return std::nullopt;
  const bool monotone = isNonDecreasing(k);
  // Computed in double so that large counts cannot overflow. For n = 100 and p = 3, m is 2400 and
  // the work is 2401 × 4 × 4 = 38416, or 2401 × 4 × 103 = 989212 when the knots decrease
  // somewhere.
  const double work = static_cast<double>(m + 1) * static_cast<double>(p + 1) *
                      (monotone ? static_cast<double>(p + 1) : static_cast<double>(n + p));
  if (work > (monotone ? kMaxSpanWork : kMaxTableWork)) return std::nullopt;
  if (budget) {
    if (work > budget->remainingWork) {
      budget->exhausted = true;
      return std::nullopt;
    }
    budget->remainingWork -= work;
  }

  std::size_t lastNonEmptySpan = 0;
  // The first pass sees i = size - 2, so k[i + 1] stays inside the array. Knots 0, 0, 0, 1, 2, 2,
  // 2 give 3.
  for (std::size_t i = k.size() - 1; i-- > 0;) {
    if (k[i] < k[i + 1]) {
      lastNonEmptySpan = i;
      break;
    }
  }
  // Weights count only when there is exactly one per control point; otherwise each is 1 and the
  // curve is a plain B-spline.
  const bool useWeights = spline.weights.size() == n;
  std::vector<DXFPoint3D> points;
  points.reserve(m + 1);
  BasisRow row;
  for (std::size_t s = 0; s <= m; ++s) {
    const double t = t0 + (static_cast<double>(s) / static_cast<double>(m)) * (t1 - t0);
    const bool last = s == m;
    const bool found = monotone ? spanBasis(t, n, p, k, last, lastNonEmptySpan, row)
                                : tableBasis(t, n, p, k, last, row);
    if (!found) continue;
    double weightSum = 0, x = 0, y = 0, z = 0;
    for (std::size_t j = 0; j < row.values.size(); ++j) {
      const std::size_t i = row.first + j;
      const double w = row.values[j] * (useWeights ? spline.weights[i] : 1.0);
      weightSum += w;
      x += w * spline.controlPoints[i].x;
      y += w * spline.controlPoints[i].y;
      z += w * spline.controlPoints[i].z;
    }
    // A sample whose weights cancel out is left out, because dividing by a sum near zero would
    // throw the point far away.
    if (std::abs(weightSum) > 1e-12)
      points.push_back({x / weightSum, y / weightSum, z / weightSum});
  }
  if (points.size() < 2) return std::nullopt;
  return points;
}

std::optional<std::vector<DXFPoint3D>> splinePoints(const DXFSpline& spline, std::size_t maxPoints,
                                                    DXFSplineBudget* budget) {
  // Whatever the reason nurbsPoints gives nothing, a spent budget included, the curve through the
  // points below is tried next.
  if (auto nurbs = nurbsPoints(spline, maxPoints, budget)) return nurbs;
  const std::vector<DXFPoint3D>* reference = nullptr;
  if (spline.fitPoints.size() >= 2) {
    reference = &spline.fitPoints;
  } else if (spline.controlPoints.size() >= 2) {
    reference = &spline.controlPoints;
  } else {
    return std::nullopt;
  }
  if (reference->size() == 2) return *reference;
  // The degree is clamped before the cast, so a huge 64-bit value cannot overflow int. Degree 1
  // gives 10 samples per segment, degree 3 gives 24.
  const int samples = std::max(
      10, 8 * static_cast<int>(std::clamp<std::int64_t>(spline.degree, 1, kMaxNURBSDegree)));
  const std::size_t segments = spline.isClosed ? reference->size() : reference->size() - 1;
  // Dividing the limit avoids overflow in segments × samples + 1. With 24 samples and a limit of
  // 2^24 points, up to 699050 segments pass.
  if (segments > (maxPoints - 1) / static_cast<std::size_t>(samples)) return std::nullopt;
  return catmullRom(*reference, spline.isClosed, samples);
}

}  // namespace vf
