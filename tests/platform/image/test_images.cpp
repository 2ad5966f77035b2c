/*
 * Builds the pictures and encoded files the image tests feed to the code under test. Pictures are
 * plain RGBA buffers, and the encoders turn them, or raw PNG samples and GIF indices, into byte
 * vectors by way of libpng, libjpeg, giflib and libwebp. The PNG and GIF libraries write through
 * callbacks that append to a vector, while the JPEG and WebP ones allocate a buffer that is copied
 * and then released. Options reach into details such as bit depth, interlacing, scan count and
 * colour markers, so that tests can produce unusual but well-defined files.
 */
#include "tests/platform/image/test_images.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace vf::image::testing {

Image solidImage(int width, int height, Rgba color) {
  Image image;
  image.width = width;
  image.height = height;
  // Each factor is widened before multiplying, so the product isn't computed in int. Rows follow
  // each other without padding, four bytes per pixel.
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    std::memcpy(&image.pixels[i], color.data(), 4);
  }
  return image;
}

Image gradientImage(int width, int height) {
  Image image = solidImage(width, height, {0, 0, 0, 255});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      // Red and green wrap around after 16 steps: x = 16 gives red 0 again. Blue grows by one per
      // step and still tells such pixels apart, 0 at (0, 0) against 16 at (16, 0).
      p[0] = static_cast<std::uint8_t>(x * 16);
      p[1] = static_cast<std::uint8_t>(y * 16);
      p[2] = static_cast<std::uint8_t>(x + y);
    }
  }
  return image;
}

// Returns the four bytes as stored, without converting premultiplied colour. The coordinates
// aren't checked here, so callers keep them inside the picture.
Rgba pixelAt(const Image& image, int x, int y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The span borrows the vector's memory. Passing a temporary is fine within one call expression
// such as decodeImage(asBytes(...)), but the span must not be kept beyond it.
std::span<const std::byte> asBytes(const std::vector<std::byte>& bytes) {
  return bytes;
}

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  // The pointer is the one given to png_set_write_fn, so the vector has to outlive all writing.
  auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
  const auto* first = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), first, first + length);
}

// Counts samples per pixel, not colour channels: a palette pixel is a single index. The default
// case is RGBA.
int channelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      return 1;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 4;
  }
}

// Packs one row of samples at the bit depth, most significant bits first, 16-bit big-endian.
std::vector<png_byte> packRow(const std::uint16_t* samples, std::size_t count, int bitDepth) {
  // The size is rounded up to whole bytes: three 1-bit samples need (3 + 7) / 8 = 1 byte. Starting
  // from zero lets samples be merged with OR and leaves the unused low bits clear.
  std::vector<png_byte> row((count * static_cast<std::size_t>(bitDepth) + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (bitDepth == 16) {
      row[2 * i] = static_cast<png_byte>(samples[i] >> 8);
      row[2 * i + 1] = static_cast<png_byte>(samples[i] & 0xff);
    } else if (bitDepth == 8) {
      row[i] = static_cast<png_byte>(samples[i]);
    } else {
      const std::size_t bit = i * static_cast<std::size_t>(bitDepth);
      // The first sample takes the highest bits. At 2 bits per sample, sample 1 starts at bit 2
      // and is shifted by 8 - 2 - 2 = 4. A sample must fit its bit depth, or it would spill into
      // its neighbour.
      const int shift = 8 - bitDepth - static_cast<int>(bit % 8);
      row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (samples[i] << shift));
    }
  }
  return row;
}

// Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, which is why both are joined in one buffer first.
void appendChunk(std::vector<std::byte>& out, const char* type,
                 const std::vector<std::uint8_t>& data) {
  auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::byte>(v >> shift));
  };
  put32(static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  for (auto b : typed)
    out.push_back(static_cast<std::byte>(b));
  put32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

}  // namespace

// The samples must hold height rows of width × channels values each. Palette and transparency are
// set before png_write_info, because that call writes the chunks that come ahead of the pixel
// data.
std::vector<std::byte> writePngLayout(int width, int height, const PngLayout& layout,
                                      const std::vector<std::uint16_t>& samples) {
  std::vector<std::byte> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, appendToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const auto& c : layout.palette)
    palette.push_back({c[0], c[1], c[2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The alpha list may be shorter than the palette; PNG treats the entries beyond it as opaque.
  if (!layout.paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout.paletteAlpha.data(),
                 static_cast<int>(layout.paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);

  const auto perRow =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(channelsOf(layout.colorType));
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < height; ++y) {
    rows.push_back(
        packRow(samples.data() + static_cast<std::size_t>(y) * perRow, perRow, layout.bitDepth));
  }
  for (auto& row : rows)
    rowPointers.push_back(row.data());
  if (layout.interlaced) png_set_interlace_handling(png);
  // The whole picture is handed over at once because Adam7 visits the rows in several passes. The
  // row pointers refer into the packed rows, which must stay unchanged until this returns.
  png_write_image(png, rowPointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::byte> pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  const char signature[] = "\x89PNG\r\n\x1a\n";
  std::vector<std::byte> out;
  // The signature has 8 bytes; the loop leaves out the terminating zero of the literal.
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::byte>(signature[i]));
  std::vector<std::uint8_t> header;
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // With the two big-endian sizes this makes the 13 bytes of IHDR: depth 8, colour type 6, then
  // compression, filter and interlace method. No pixel data or end chunk follows.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  appendChunk(out, "IHDR", header);
  return out;
}

std::vector<std::byte> encodeJPEG(const Image& image, const JpegOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the output and may replace it as it grows, so buffer and size are final
  // only after jpeg_finish_compress. The caller then has to free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  const bool cmyk = options.color == JpegColor::cmykAdobe || options.color == JpegColor::cmykPlain;
  info.input_components = options.color == JpegColor::grey ? 1 : cmyk ? 4 : 3;
  info.in_color_space = options.color == JpegColor::grey ? JCS_GRAYSCALE
                        : cmyk                           ? JCS_CMYK
                                                         : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. Quality, marker and scan
  // settings come afterwards, as this call would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.color == JpegColor::cmykPlain) info.write_Adobe_marker = FALSE;
  std::vector<jpeg_scan_info> script;
  // Builds a progressive script for one component, so it fits grey pictures. The first scan
  // carries the DC value; each of the 63 AC coefficients then takes five scans, one without its
  // four lowest bits and one for each of those bits. That makes 1 + 63 × 5 = 316 scans.
  if (options.scans > 0) {
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63; ++k) {
      script.push_back({1, {0}, k, k, 0, 4});
      for (int al = 3; al >= 0; --al)
        script.push_back({1, {0}, k, k, al + 1, al});
    }
    // Keeps the first scans only: 200 ends with four of the five scans for coefficient 40. The
    // count must not exceed 316, since resizing beyond that would add zeroed entries that describe
    // no scan.
    script.resize(static_cast<std::size_t>(options.scans));
    // The library keeps this pointer while compressing, so the script is declared outside the
    // branch.
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  } else if (options.progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);

  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) *
                                static_cast<std::size_t>(info.input_components));
  // jpeg_write_scanlines advances next_scanline, which drives the loop.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      const auto i = static_cast<std::size_t>(x * info.input_components);
      // Takes the leading channels of each RGBA pixel: only red for grey, and all four for CMYK,
      // where the alpha byte serves as black.
      for (int c = 0; c < info.input_components; ++c)
        row[i + static_cast<std::size_t>(c)] = p[c];
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const auto* first = reinterpret_cast<const std::byte*>(buffer);
  std::vector<std::byte> out(first, first + size);
  std::free(buffer);
  return out;
}

namespace {

int appendGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::byte>*>(gif->UserData);
  const auto* first = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), first, first + length);
  // giflib compares this with the requested length and treats a smaller count as a failed write.
  return length;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

std::vector<std::byte> encodeGIF(int screenWidth, int screenHeight,
                                 const std::vector<Rgba>& palette,
                                 const std::vector<GifFrame>& frames) {
  std::vector<std::byte> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendGif, &error);
  check(gif != nullptr, "EGifOpen");
  EGifSetGifVersion(gif, true);
  // giflib accepts only colour tables whose size is a power of two, so the count is rounded up and
  // the rest padded with black: 4 colours stay 4, 5 become 8.
  int count = 2;
  while (count < static_cast<int>(palette.size()))
    count *= 2;
  std::vector<GifColorType> colors(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i)
    colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
  ColorMapObject* map = GifMakeMapObject(count, colors.data());
  check(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK, "screen");
  // The screen descriptor call made its own copy of the map, so this one can go.
  GifFreeMapObject(map);
  for (const auto& frame : frames) {
    // A negative index means no transparency. The control block applies to the image that follows
    // it, so it must be written before the image descriptor.
    if (frame.transparentIndex >= 0) {
      GraphicsControlBlock control{};
      control.TransparentColor = frame.transparentIndex;
      GifByteType extension[4];
      EGifGCBToExtension(&control, extension);
      check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK, "extension");
    }
    check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                           nullptr) == GIF_OK,
          "image");
    std::vector<int> order;
    if (frame.interlaced) {
      // Start row and step of the four GIF interlace passes. giflib stores lines in the order they
      // are given, so the reordering has to happen here.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < frame.height; y += step)
          order.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.height; ++y)
        order.push_back(y);
    }
    for (int y : order) {
      // Cuts one row out of the indices, which must hold width × height entries: with width 2, row
      // 1 is entries 2 and 3.
      std::vector<GifPixelType> line(frame.indices.begin() + y * frame.width,
                                     frame.indices.begin() + (y + 1) * frame.width);
      check(EGifPutLine(gif, line.data(), frame.width) == GIF_OK, "line");
    }
  }
  // Closing writes the trailer, so the vector is a complete file only after this.
  check(EGifCloseFile(gif, &error) == GIF_OK, "close");
  return out;
}

std::vector<std::byte> encodeWebP(const Image& image, bool lossless) {
  std::uint8_t* output = nullptr;
  const int stride = static_cast<int>(image.rowBytes());
  const std::size_t size =
      lossless
          ? WebPEncodeLosslessRGBA(image.pixels.data(), image.width, image.height, stride, &output)
          : WebPEncodeRGBA(image.pixels.data(), image.width, image.height, stride, 90, &output);
  // The encoder reports failure as size 0, so this check comes before the output is read.
  check(size > 0, "webp");
  const auto* first = reinterpret_cast<const std::byte*>(output);
  std::vector<std::byte> out(first, first + size);
  WebPFree(output);
  return out;
}

}  // namespace vf::image::testing
