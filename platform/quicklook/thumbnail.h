#pragma once
// What a thumbnail host asks for and what a provider answers: the host makes a bitmap of the
// reply's context size (times the request's scale) and lets the drawing block paint it.

#include <functional>

#include "platform/base/geometry.h"
#include "platform/url/url.h"

namespace vf::image {
class BitmapContext;
}

namespace vf::quicklook {

struct ThumbnailRequest {
  Url fileURL;
  Size maximumSize;  // points
  double scale = 1;  // pixels per point
};

struct ThumbnailReply {
  Size contextSize;  // points
  // Paints the thumbnail; may be called any number of times, on any thread, and may read
  // files. False when it could not draw.
  std::function<bool(image::BitmapContext&)> drawingBlock;
};

}  // namespace vf::quicklook
