#pragma once
// A decoded picture: RGBA8 pixels, rows from top to bottom.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vf::image {

struct Image {
  int width = 0;
  int height = 0;
  // True when colour components are already multiplied by alpha (renderer snapshots);
  // decoded pictures are straight (not premultiplied).
  bool premultiplied = false;
  // width * height * 4 bytes: R, G, B, A per pixel, row 0 at the top.
  std::vector<std::uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 4; }
  const std::uint8_t* pixel(int x, int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * rowBytes() +
           static_cast<std::size_t>(x) * 4;
  }
  std::uint8_t* pixel(int x, int y) {
    return pixels.data() + static_cast<std::size_t>(y) * rowBytes() +
           static_cast<std::size_t>(x) * 4;
  }
};

}  // namespace vf::image
