// Text and shape geometry from arbitrary input: the first byte picks text (the rest is the
// string, as untrusted labels arrive) or a path (the rest are drawing commands with small
// integer coordinates, which give the tessellator many coincident and crossing edges).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/glyphs/shape.h"
#include "platform/glyphs/text.h"

namespace {

vf::glyphs::Path pathFrom(const std::uint8_t* data, std::size_t size) {
  vf::glyphs::Path path;
  std::size_t i = 0;
  const auto coordinate = [&]() -> double {
    if (i >= size) return 0;
    return static_cast<std::int8_t>(data[i++]) / 4.0;
  };
  const auto point = [&] { return vf::glyphs::Point2{coordinate(), coordinate()}; };
  while (i < size) {
    switch (data[i++] % 5) {
      case 0:
        path.moveTo(point());
        break;
      case 1:
        path.lineTo(point());
        break;
      case 2: {
        const auto c = point();
        path.quadTo(c, point());
        break;
      }
      case 3: {
        const auto c1 = point(), c2 = point();
        path.cubicTo(c1, c2, point());
        break;
      }
      default:
        path.close();
        break;
    }
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  const std::uint8_t mode = data[0], depth = data[1];
  data += 2;
  size -= 2;
  if (mode % 2 == 0) {
    static const auto font = vf::glyphs::systemFont(12, vf::glyphs::FontWeight::bold);
    vf::glyphs::TextDescriptor text;
    text.string.assign(reinterpret_cast<const char*>(data), size);
    text.font = font;
    text.extrusionDepth = depth / 16.0;
    text.flatness = 0.2;
    text.alignment = static_cast<vf::glyphs::TextAlignment>(mode / 2 % 3);
    vf::glyphs::makeText(text);
  } else {
    const auto rule = mode & 2 ? vf::glyphs::FillRule::evenOdd : vf::glyphs::FillRule::nonZero;
    vf::glyphs::makeShape(pathFrom(data, size), depth / 16.0, 0.05, rule);
  }
  return 0;
}
