// The first frame of a GIF through giflib, record by record: later frames are never read, so
// a file of thousands of frames costs no more than its first.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/image/detail/decoders.h"

namespace vf::image::detail {

namespace {

struct MemoryInput {
  std::span<const std::byte> bytes;
  std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  if (length <= 0) return 0;
  const std::size_t count =
      std::min(static_cast<std::size_t>(length), input->bytes.size() - input->offset);
  std::memcpy(out, input->bytes.data() + input->offset, count);
  input->offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Reads the extensions before the first image; answers the transparent colour index of its
// graphic control block (NO_TRANSPARENT_COLOR when none), or false when the file ends first.
bool skipToFirstImage(GifFileType* gif, int& transparentIndex) {
  transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return true;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparentIndex = control.TransparentColor;
      }
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
  }
}

// Reads the frame's rows (in interlaced order when it is interlaced) and paints them onto the
// canvas at the frame's position; parts outside the canvas are read and dropped.
bool paintFrame(GifFileType* gif, const ColorMapObject& colors, int transparentIndex,
                Image& canvas) {
  const GifImageDesc& frame = gif->Image;
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  auto paintRow = [&](int row) {
    const int y = frame.Top + row;
    if (y < 0 || y >= canvas.height) return;
    for (int column = 0; column < frame.Width; ++column) {
      const int x = frame.Left + column;
      const int index = line[static_cast<std::size_t>(column)];
      if (x >= canvas.width || index == transparentIndex || index >= colors.ColorCount) continue;
      const GifColorType& color = colors.Colors[index];
      std::uint8_t* p = canvas.pixel(x, y);
      p[0] = color.Red;
      p[1] = color.Green;
      p[2] = color.Blue;
      p[3] = 255;
    }
  };
  auto readRow = [&](int row) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return false;
    paintRow(row);
    return true;
  };
  if (frame.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
        if (!readRow(row)) return false;
      }
    }
  } else {
    for (int row = 0; row < frame.Height; ++row) {
      if (!readRow(row)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Image> decodeGIF(std::span<const std::byte> bytes, const DecodeLimits& limits) {
  MemoryInput input{bytes};
  int error = 0;
  GifFile gif(DGifOpen(&input, readFromMemory, &error));
  if (!gif) return std::nullopt;

  int transparentIndex = NO_TRANSPARENT_COLOR;
  if (!skipToFirstImage(gif.get(), transparentIndex)) return std::nullopt;
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colors == nullptr || frame.Left < 0 || frame.Top < 0 ||
      !limits.allows(static_cast<std::uint64_t>(std::max(frame.Width, 0)),
                     static_cast<std::uint64_t>(std::max(frame.Height, 0)))) {
    return std::nullopt;
  }

  // A file without a logical screen shows its first frame alone.
  const bool hasScreen = gif->SWidth > 0 && gif->SHeight > 0;
  const int width = hasScreen ? gif->SWidth : frame.Width;
  const int height = hasScreen ? gif->SHeight : frame.Height;
  if (!limits.allows(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    return std::nullopt;
  }
  Image canvas = blankImage(width, height);
  if (!hasScreen) {
    gif->Image.Left = 0;
    gif->Image.Top = 0;
  }
  if (!paintFrame(gif.get(), *colors, transparentIndex, canvas)) return std::nullopt;
  return canvas;
}

}  // namespace vf::image::detail
