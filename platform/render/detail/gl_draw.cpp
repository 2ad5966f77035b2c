#include "platform/render/detail/gl_draw.h"

#include <algorithm>
#include <climits>

namespace vf::render::detail {

void drawChunked(GLenum mode, std::int64_t count, bool indexed, GLenum type, int bytesPerIndex) {
  const std::int64_t unit = mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 1;
  const std::int64_t perCall = mode == GL_TRIANGLE_STRIP ? (INT_MAX & ~1) : (INT_MAX / unit) * unit;
  const std::int64_t step = mode == GL_TRIANGLE_STRIP ? perCall - 2 : perCall;
  for (std::int64_t first = 0; first < count; first += step) {
    const auto n = static_cast<GLsizei>(std::min(perCall, count - first));
    if (mode == GL_TRIANGLE_STRIP && n < 3) break;
    if (indexed) {
      glDrawElements(mode, n, type, reinterpret_cast<const void*>(first * bytesPerIndex));
    } else {
      glDrawArrays(mode, static_cast<GLint>(first), n);
    }
    if (count - first <= perCall) break;
  }
}

}  // namespace vf::render::detail
