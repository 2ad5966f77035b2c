#include "platform/render/detail/gl_draw.h"

#include <algorithm>
#include <climits>

namespace vf::render::detail {
namespace {

// Keeps the driver at most two slices ahead: each slice is flushed to the rasteriser behind a
// fence, and the next is issued only once the fence of the slice before it has passed, so one
// slice is binned while the other is drawn.
class SlicePacer {
 public:
  SlicePacer() = default;
  SlicePacer(const SlicePacer&) = delete;
  SlicePacer& operator=(const SlicePacer&) = delete;
  ~SlicePacer() {
    if (previous_ != nullptr) glDeleteSync(previous_);
  }

  void sliceIssued() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (previous_ != nullptr) {
      glClientWaitSync(previous_, 0, GL_TIMEOUT_IGNORED);
      glDeleteSync(previous_);
    }
    previous_ = fence;
  }

 private:
  GLsync previous_ = nullptr;
};

}  // namespace

void drawChunked(GLenum mode, std::int64_t count, bool indexed, GLenum type, int bytesPerIndex,
                 std::int64_t trianglesPerSlice) {
  const std::int64_t unit = mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 1;
  const std::int64_t largest = mode == GL_TRIANGLE_STRIP ? (INT_MAX & ~1) : (INT_MAX / unit) * unit;
  const bool sliced =
      mode == GL_TRIANGLES && trianglesPerSlice > 0 && trianglesPerSlice < largest / 3;
  const std::int64_t perCall = sliced ? trianglesPerSlice * 3 : largest;
  const std::int64_t step = mode == GL_TRIANGLE_STRIP ? perCall - 2 : perCall;
  SlicePacer pacer;
  for (std::int64_t first = 0; first < count; first += step) {
    const auto n = static_cast<GLsizei>(std::min(perCall, count - first));
    if (mode == GL_TRIANGLE_STRIP && n < 3) break;
    if (indexed) {
      glDrawElements(mode, n, type, reinterpret_cast<const void*>(first * bytesPerIndex));
    } else {
      glDrawArrays(mode, static_cast<GLint>(first), n);
    }
    if (count - first <= perCall) break;
    if (sliced) pacer.sliceIssued();
  }
}

}  // namespace vf::render::detail
