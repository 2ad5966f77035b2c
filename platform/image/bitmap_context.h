#pragma once
// A small raster canvas in the manner of a Core Graphics bitmap context: RGBA8 with
// premultiplied alpha, starting fully transparent.
//
// Coordinates are pixels with the origin at the top left and y growing downwards. A picture
// drawn into a rectangle is upright: its row 0 lies along the rectangle's top edge. Rectangles
// may reach past the canvas (the excess is clipped) and may have fractional edges (edge pixels
// are partly covered). Drawing blends source-over.

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/image/image.h"

namespace vf::image {

class BitmapContext {
 public:
  // A transparent canvas of width × height pixels; a negative side counts as 0.
  BitmapContext(int width, int height);

  int width() const { return canvas_.width; }
  int height() const { return canvas_.height; }

  // Paints the rectangle with the colour (its alpha blended over what is there). Rectangles
  // with a side that is not positive, or with a coordinate that is not finite, paint nothing.
  void fillRect(Rect rect, Color color);

  // Draws the picture scaled into the rectangle with high-quality interpolation: area
  // averaging where it shrinks, bilinear where it enlarges. Empty pictures and rectangles
  // that fillRect() would not paint draw nothing.
  void drawImage(const Image& picture, Rect rect);

  // The canvas (premultiplied).
  const Image& image() const { return canvas_; }

 private:
  Image canvas_;
};

}  // namespace vf::image
