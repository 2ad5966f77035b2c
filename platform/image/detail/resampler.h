#pragma once
// The separable resampler behind drawing and downscaling: a picture axis mapped onto a span of
// destination pixels, with area (box) averaging where it shrinks and bilinear interpolation
// where it enlarges. Colours are averaged premultiplied, so transparent pixels never bleed
// their colour into their neighbours.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/image/image.h"

namespace vf::image::detail {

// For each destination pixel along one axis: the run of source pixels it samples, their
// weights (summing to 1), and the fraction of the destination pixel the picture covers.
struct AxisTaps {
  int destBegin = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::size_t> offset;
  std::vector<float> weights;
  std::vector<float> coverage;

  int size() const { return static_cast<int>(first.size()); }
};

// The fraction of each destination pixel in [0, destLength) that [origin, origin + extent)
// covers, for the pixels it touches (the first of them is at `begin`).
struct AxisCoverage {
  int begin = 0;
  std::vector<float> coverage;
};
AxisCoverage axisCoverage(double origin, double extent, int destLength);

// Maps sourceLength picture pixels onto [origin, origin + extent) of a destination axis of
// destLength pixels, clipped to it. extent must be positive and both finite.
AxisTaps axisTaps(int sourceLength, double origin, double extent, int destLength);

// Calls sink(destY, rowCoverage, row) for every destination row of ys, where row holds
// premultiplied R, G, B, A in [0, 255] for every destination column of xs (column coverage is
// xs.coverage; neither coverage is applied to row).
using RowSink = std::function<void(int destY, float rowCoverage, std::span<const float> row)>;
void resample(const Image& source, const AxisTaps& xs, const AxisTaps& ys, const RowSink& sink);

// True when the picture has a positive size and a pixel buffer that holds all of it.
bool isWellFormed(const Image& image);

}  // namespace vf::image::detail
