#pragma once
// Whole-picture conversions: alpha representation and downscaling.

#include "platform/image/image.h"

namespace vf::image {

// Multiplies colour by alpha in place (rounded); no-op when already premultiplied.
void premultiply(Image& image);

// Divides colour by alpha in place (rounded, fully transparent pixels become 0, 0, 0, 0);
// no-op when already straight.
void unpremultiply(Image& image);

// The picture scaled down by area averaging so that neither side exceeds maxSide (e.g. the
// GPU's texture limit), proportions kept and each side at least 1 pixel; a copy when it already
// fits or maxSide is not positive. The result has the input's alpha representation.
Image resizeToFit(const Image& image, int maxSide);

}  // namespace vf::image
