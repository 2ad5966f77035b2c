/*
 * Scales a picture in two one-dimensional passes driven by weight lists prepared per axis. For
 * each destination row, the source rows it needs are filtered horizontally, summed with the
 * vertical weights and handed to the sink. Filtered rows are cached and their buffers recycled as
 * the walk moves down, which relies on the first source row never decreasing from one destination
 * row to the next. Coverage stays separate from the weights, so the sink decides how to blend
 * partly covered edges.
 */
#include "platform/image/detail/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vf::image::detail {

namespace {

// Limits are applied while the value is still a double, because converting an out-of-range double
// to int is undefined.
int clampToInt(double value, int low, int high) {
  if (!(value > low)) return low;  // also catches NaN
  if (value >= high) return high;
  return static_cast<int>(value);
}

struct PixelSpan {
  int begin = 0;
  int end = 0;
};

// The destination pixels [begin, end) that [origin, origin + extent) touches.
PixelSpan touchedPixels(double origin, double extent, int destLength) {
  // Origin 1.5 with extent 2 ends at 3.5 and gives [1, 4), so pixels 1 to 3. A span wholly outside
  // the axis clamps to an empty range.
  return {clampToInt(std::floor(origin), 0, destLength),
          clampToInt(std::ceil(origin + extent), 0, destLength)};
}

// Weights source pixels by their overlap with [s0, s1). For 1.5 to 4, pixels 1, 2 and 3 overlap by
// 0.5, 1 and 1, which over a width of 2.5 gives 0.2, 0.4 and 0.4.
void addBoxTaps(AxisTaps& taps, int sourceLength, double s0, double s1) {
  const int i0 = clampToInt(std::floor(s0), 0, sourceLength - 1);
  // The end is exclusive, so s1 = 4 stops at pixel 3. The lower bound i0 guarantees at least one
  // tap.
  const int i1 = clampToInt(std::ceil(s1) - 1, i0, sourceLength - 1);
  const double width = s1 - s0;
  taps.first.push_back(i0);
  taps.count.push_back(i1 - i0 + 1);
  for (int i = i0; i <= i1; ++i) {
    const double overlap = std::min<double>(i + 1, s1) - std::max<double>(i, s0);
    // An interval of zero width would divide by zero, so its taps share the weight equally.
    taps.weights.push_back(width > 0 ? static_cast<float>(std::max(overlap, 0.0) / width)
                                     : 1.0f / static_cast<float>(i1 - i0 + 1));
  }
}

// Here whole numbers are pixel centres: 2.25 takes 0.75 of pixel 2 and 0.25 of pixel 3. Clamping
// extends the edge pixels outwards.
void addBilinearTaps(AxisTaps& taps, int sourceLength, double centre) {
  const double c = std::clamp(centre, 0.0, static_cast<double>(sourceLength - 1));
  const int i0 = static_cast<int>(std::floor(c));
  const int i1 = std::min(i0 + 1, sourceLength - 1);
  const auto f = static_cast<float>(c - i0);
  taps.first.push_back(i0);
  // One tap is enough on an exact centre or at the last pixel, where there is no further
  // neighbour.
  if (i1 == i0 || f == 0.0f) {
    taps.count.push_back(1);
    taps.weights.push_back(1.0f);
  } else {
    taps.count.push_back(2);
    taps.weights.push_back(1.0f - f);
    taps.weights.push_back(f);
  }
}

}  // namespace

bool isWellFormed(const Image& image) {
  if (image.empty()) return false;
  // Computed in 64 bits: even two sides at the maximum of a 32-bit int, times 4, stay below 2^64.
  const auto needed = std::uint64_t{static_cast<std::uint32_t>(image.width)} *
                      static_cast<std::uint32_t>(image.height) * 4;
  return image.pixels.size() >= needed;
}

AxisCoverage axisCoverage(double origin, double extent, int destLength) {
  const auto [begin, end] = touchedPixels(origin, extent, destLength);
  AxisCoverage result{begin, {}};
  result.coverage.reserve(static_cast<std::size_t>(end - begin));
  for (int p = begin; p < end; ++p) {
    // Origin 1.5 with extent 2 covers pixels 1, 2 and 3 by 0.5, 1 and 0.5.
    const double lo = std::max<double>(p, origin);
    const double hi = std::min<double>(p + 1, origin + extent);
    result.coverage.push_back(static_cast<float>(std::clamp(hi - lo, 0.0, 1.0)));
  }
  return result;
}

AxisTaps axisTaps(int sourceLength, double origin, double extent, int destLength) {
  const auto span = touchedPixels(origin, extent, destLength);
  AxisTaps taps;
  taps.destBegin = span.begin;
  const double scale = sourceLength / extent;  // source pixels per destination pixel
  for (int p = span.begin; p < span.end; ++p) {
    const double lo = std::max<double>(p, origin);
    const double hi = std::min<double>(p + 1, origin + extent);
    // Maps just the covered part of the pixel back to the source. With 8 source pixels over extent
    // 4 from origin 0.5, pixel 0 samples source 0 to 1 and has coverage 0.5.
    const double s0 = std::clamp((lo - origin) * scale, 0.0, static_cast<double>(sourceLength));
    const double s1 = std::clamp((hi - origin) * scale, s0, static_cast<double>(sourceLength));
    // Recorded before the taps are added, so it points at this pixel's first weight.
    taps.offset.push_back(taps.weights.size());
    if (scale > 1.0) {
      addBoxTaps(taps, sourceLength, s0, s1);
    } else {
      // Subtracting 0.5 turns an edge-based position into a centre-based one. Enlarging 2 pixels
      // to 4, destination pixel 1 spans 0.5 to 1, so its centre is 0.25. At scale 1 with
      // whole-number origins this picks one source pixel exactly.
      addBilinearTaps(taps, sourceLength, (s0 + s1) * 0.5 - 0.5);
    }
    taps.coverage.push_back(static_cast<float>(std::clamp(hi - lo, 0.0, 1.0)));
  }
  return taps;
}

namespace {

// Horizontally filtered source rows, kept while later destination rows still need them.
class FilteredRows {
 public:
  FilteredRows(const Image& source, const AxisTaps& xs)
      : source_(source), xs_(xs), rows_(static_cast<std::size_t>(source.height)) {}

  // An empty vector marks a row not yet filtered, which works because resample() returns early
  // when there are no columns. The reference holds until dropBefore() releases the row.
  const std::vector<float>& row(int y) {
    auto& cached = rows_[static_cast<std::size_t>(y)];
    if (cached.empty()) {
      if (!spare_.empty()) {
        cached.swap(spare_.back());
        spare_.pop_back();
      }
      // Zeroing matters for recycled buffers, since filter() adds to what is there.
      cached.assign(static_cast<std::size_t>(xs_.size()) * 4, 0.0f);
      filter(y, cached);
      lowest_ = std::min(lowest_, y);
    }
    return cached;
  }

  // Releases rows above `y` for reuse: destination rows only move downwards in the source.
  void dropBefore(int y) {
    // Before a row has been cached, lowest_ is INT32_MAX and the loop does not run.
    for (; lowest_ < y && lowest_ < source_.height; ++lowest_) {
      auto& cached = rows_[static_cast<std::size_t>(lowest_)];
      if (!cached.empty()) spare_.push_back(std::move(cached));
      // A moved-from vector has no promised contents, so it is emptied explicitly to read as not
      // filtered.
      cached = {};
    }
  }

 private:
  void filter(int y, std::vector<float>& out) const {
    const std::uint8_t* line = source_.pixel(0, y);
    for (int k = 0; k < xs_.size(); ++k) {
      const auto k4 = static_cast<std::size_t>(k) * 4;
      const std::size_t offset = xs_.offset[static_cast<std::size_t>(k)];
      const int first = xs_.first[static_cast<std::size_t>(k)];
      for (int t = 0; t < xs_.count[static_cast<std::size_t>(k)]; ++t) {
        const float w = xs_.weights[offset + static_cast<std::size_t>(t)];
        const std::uint8_t* p = line + static_cast<std::size_t>(first + t) * 4;
        const float alpha = p[3];
        // Straight colours are scaled by their own alpha before weighting: 200 at alpha 51
        // contributes 40. Alpha itself is not scaled.
        const float toPremultiplied = source_.premultiplied ? 1.0f : alpha / 255.0f;
        out[k4 + 0] += w * p[0] * toPremultiplied;
        out[k4 + 1] += w * p[1] * toPremultiplied;
        out[k4 + 2] += w * p[2] * toPremultiplied;
        out[k4 + 3] += w * alpha;
      }
    }
  }

  const Image& source_;
  const AxisTaps& xs_;
  std::vector<std::vector<float>> rows_;
  std::vector<std::vector<float>> spare_;
  int lowest_ = INT32_MAX;
};

}  // namespace

void resample(const Image& source, const AxisTaps& xs, const AxisTaps& ys, const RowSink& sink) {
  if (xs.size() == 0 || ys.size() == 0) return;
  FilteredRows rows(source, xs);
  // One buffer serves all destination rows, so a sink must use or copy its row before returning.
  std::vector<float> out(static_cast<std::size_t>(xs.size()) * 4);
  for (int j = 0; j < ys.size(); ++j) {
    const auto uj = static_cast<std::size_t>(j);
    const int first = ys.first[uj];
    // Released before new rows are requested, so their buffers can be reused in this iteration.
    rows.dropBefore(first);
    std::fill(out.begin(), out.end(), 0.0f);
    for (int t = 0; t < ys.count[uj]; ++t) {
      const float w = ys.weights[ys.offset[uj] + static_cast<std::size_t>(t)];
      const auto& row = rows.row(first + t);
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += w * row[i];
    }
    sink(ys.destBegin + j, ys.coverage[uj], out);
  }
}

}  // namespace vf::image::detail
