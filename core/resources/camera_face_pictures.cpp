/*
 * Rasterizes a small cube icon by testing sample points against three fixed quadrilaterals. A
 * pixel's alpha is the share of its samples that fall in the filled face or near an edge. Nothing
 * is cached, so each request draws a new image.
 */
#include "core/resources/camera_face_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vf::resources {
namespace {

constexpr int kSize = 32;
constexpr int kSubsamples = 4;  // per axis: 16 coverage samples per pixel
// Half of this lies on either side of an edge. The corners span 3 to 29 across and 4 to 30 down,
// so the stroke reaches 2 to 30 and 3 to 31 and stays within the 32 pixels.
constexpr double kStrokeWidth = 2.0;

struct P {
  double x;
  double y;
};
using Quad = std::array<P, 4>;

// An oblique cube: the front face square, the top and right faces receding up and right.
constexpr Quad kFront{{{3, 12}, {21, 12}, {21, 30}, {3, 30}}};
constexpr Quad kTop{{{3, 12}, {11, 4}, {29, 4}, {21, 12}}};
constexpr Quad kSide{{{21, 12}, {29, 4}, {29, 22}, {21, 30}}};

// Takes the cross product of each edge with the point: a point inside lies on the same side of all
// four edges, whichever way the corners wind. A zero product sets neither flag, so points on the
// border count as inside.
bool insideConvex(const Quad& q, P p) {
  bool positive = false;
  bool negative = false;
  for (std::size_t i = 0; i < q.size(); ++i) {
    const P a = q[i];
    const P b = q[(i + 1) % q.size()];
    const double z = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    positive = positive || z > 0;
    negative = negative || z < 0;
  }
  return !(positive && negative);
}

// Projects the point on the segment's line and clamps to the ends, so corners get round caps. The
// ends must differ, or the division is by zero.
double distanceToSegment(P p, P a, P b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool onOutline(P p) {
  for (const Quad* face : {&kFront, &kTop, &kSide}) {
    for (std::size_t i = 0; i < face->size(); ++i) {
      if (distanceToSegment(p, (*face)[i], (*face)[(i + 1) % face->size()]) <= kStrokeWidth / 2) {
        return true;
      }
    }
  }
  return false;
}

std::shared_ptr<const image::Image> draw(const Quad& filledFace) {
  auto picture = std::make_shared<image::Image>();
  picture->width = kSize;
  picture->height = kSize;
  picture->pixels.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int covered = 0;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          // Samples sit at the centres of a 4 × 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875.
          const P p{x + (sx + 0.5) / kSubsamples, y + (sy + 0.5) / kSubsamples};
          if (insideConvex(filledFace, p) || onOutline(p)) ++covered;
        }
      }
      // Alpha alone is written; the colour bytes stay zero, which is black. With 8 of 16 samples
      // covered, 127.5 rounds to 128.
      picture->pixel(x, y)[3] =
          static_cast<std::uint8_t>(std::lround(255.0 * covered / (kSubsamples * kSubsamples)));
    }
  }
  return picture;
}

// drawCameraFacePicture picks the face by position here, so the order matters.
constexpr std::array<std::string_view, 2> kNames{"Camera Top Face", "Camera Front Face"};

}  // namespace

std::span<const std::string_view> cameraFacePictureNames() {
  return kNames;
}

std::shared_ptr<const image::Image> drawCameraFacePicture(std::string_view name) {
  if (name == kNames[0]) return draw(kTop);
  if (name == kNames[1]) return draw(kFront);
  return nullptr;
}

}  // namespace vf::resources
