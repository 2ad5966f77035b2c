// Arbitrary bytes read as SVG path data: the parser must finish, every sub-path must hold at
// least one point, every point must be finite and the point count must stay linear in the
// text (at most 33 points per token). The polylines must also build line nodes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/laser/canvas_primitives.h"
#include "core/laser/svg_path_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto paths = vf::parseSVGPathData(text);
  std::size_t points = 0;
  for (const auto& path : paths) {
    if (path.empty()) std::abort();
    for (const auto& p : path) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    }
    points += path.size();
  }
  if (points > 33 * (size + 1)) std::abort();
  if (points < 4096) {
    for (const auto& path : paths) {
      std::vector<vf::scene::Vec3> line;
      for (const auto& p : path)
        line.emplace_back(p.x, -p.y, 0);
      const auto node = vf::makeLineNode(line, vf::Color::rgb(0, 0, 1));
      if ((node == nullptr) != (path.size() < 2)) std::abort();
    }
  }
  return 0;
}
