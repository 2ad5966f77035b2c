/*
 * Moves bytes into GL buffers and turns running out of memory into a false return. uploadBuffer is
 * allocateBuffer followed by writeBuffer; both clear old GL errors first, so an error they read
 * afterwards comes from their own calls. The target must already have a buffer bound.
 */
#include "platform/render/detail/gl_upload.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <vector>

namespace vf::render::detail {
namespace {

// Small enough that a driver's staging copy stays modest, large enough to keep calls few.
constexpr std::uint64_t kChunkBytes = std::uint64_t{64} << 20;

}  // namespace

void clearGlErrors() {
  // Bounded: a lost context can report errors forever.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

bool allocateBuffer(GLenum target, std::uint64_t size) {
  // GL takes a signed size, so a larger value would turn negative in the cast.
  if (size > static_cast<std::uint64_t>(PTRDIFF_MAX)) return false;
  clearGlErrors();
  glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
  return glGetError() == GL_NO_ERROR;
}

// Offsets count from the start of the whole upload, in the buffer and in `bytes` alike. A length
// of 150 MiB goes up as 64, 64 and 22 MiB; without `bytes`, one staging block is refilled for
// each.
bool writeBuffer(GLenum target, std::uint64_t offset, std::uint64_t length, const std::byte* bytes,
                 const ChunkFill& fill) {
  clearGlErrors();
  try {
    std::vector<std::byte> staging;
    if (!bytes) staging.resize(static_cast<std::size_t>(std::min(length, kChunkBytes)));
    for (std::uint64_t at = offset, end = offset + length; at < end; at += kChunkBytes) {
      const std::uint64_t chunk = std::min(kChunkBytes, end - at);
      const std::byte* source = bytes ? bytes + at : staging.data();
      if (!bytes) fill(staging.data(), at, chunk);
      glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(chunk), source);
      if (glGetError() != GL_NO_ERROR) {
        // Respecifying the buffer with 0 bytes gives its storage back, which keeps the promise of
        // an empty buffer on failure.
        glBufferData(target, 0, nullptr, GL_STATIC_DRAW);
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    glBufferData(target, 0, nullptr, GL_STATIC_DRAW);
    return false;
  }
  return true;
}

bool uploadBuffer(GLenum target, std::uint64_t size, const std::byte* bytes,
                  const ChunkFill& fill) {
  return allocateBuffer(target, size) && writeBuffer(target, 0, size, bytes, fill);
}

std::string byteCountText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Steps are decimal: 1234567 is divided twice to 1.234567 and reads "1.2 MB", while 999 stays an
  // exact "999 bytes".
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  const auto result =
      unit == 0 ? std::to_chars(text, text + sizeof text, bytes)
                : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, result.ptr) + " " + kUnits[unit];
}

}  // namespace vf::render::detail
