#pragma once
// Buffer uploads that survive GL_OUT_OF_MEMORY: large data goes up in chunks, and failures are
// reported instead of left in the GL error state.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vf::render::detail {

// Discards pending GL errors so the next check sees only new ones.
void clearGlErrors();

// Fills `length` bytes at `destination` with the upload's bytes from `offset` on.
using ChunkFill =
    std::function<void(std::byte* destination, std::uint64_t offset, std::uint64_t length)>;

// Gives the buffer bound to `target` `size` bytes: from `bytes` when not null, else from `fill`
// one chunk at a time. False (with the buffer left empty) when GL or the heap runs out.
bool uploadBuffer(GLenum target, std::uint64_t size, const std::byte* bytes,
                  const ChunkFill& fill = {});

// The two halves of uploadBuffer, for uploads spread over several frames: room for `size`
// bytes, left undefined, then bytes [offset, offset + length) of the upload written into it
// (from `bytes`, which points at the upload's first byte, or from `fill`). Both answer false,
// with the buffer left empty, when GL or the heap runs out.
bool allocateBuffer(GLenum target, std::uint64_t size);
bool writeBuffer(GLenum target, std::uint64_t offset, std::uint64_t length, const std::byte* bytes,
                 const ChunkFill& fill = {});

// "1.2 GB"-style text for log lines.
std::string byteCountText(std::uint64_t bytes);

}  // namespace vf::render::detail
