// JPEG through libjpeg-turbo. libjpeg reports fatal errors through error_exit, which must not
// return; ours jumps back to the one setjmp in runDecode(). That frame holds no object with a
// destructor, and everything that outlives the jump lives in the caller's JpegDecode.

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>

#include "platform/image/detail/decoders.h"

namespace vf::image::detail {

namespace {

// A progressive file may hold any number of scans, each a full pass over the picture; real
// encoders write a dozen. Past this many the file is treated as hostile.
constexpr int kMaxScans = 256;

struct ErrorManager {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  bool truncated = false;
};

struct ProgressMonitor {
  jpeg_progress_mgr base;  // first, as above
};

struct JpegDecode {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  ProgressMonitor progress{};
  bool created = false;
  bool cmyk = false;
  bool adobeInverted = false;
  Image image;

  JpegDecode() = default;
  JpegDecode(const JpegDecode&) = delete;
  JpegDecode& operator=(const JpegDecode&) = delete;
  ~JpegDecode() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

[[noreturn]] void exitWithJump(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(errors->jump, 1);
}

// Warnings are silent, except that the end of the data before the last row marks the picture
// as truncated: libjpeg pads the missing rows with grey and goes on.
void noteMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
  }
}

void checkScanCount(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    info->err->error_exit(info);
  }
}

bool runDecode(JpegDecode& job, std::span<const std::byte> bytes, const DecodeLimits& limits) {
  if (setjmp(job.errors.jump)) return false;

  jpeg_create_decompress(&job.info);
  job.created = true;
  job.info.progress = &job.progress.base;
  jpeg_mem_src(&job.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&job.info, TRUE) != JPEG_HEADER_OK) return false;
  if (!limits.allows(job.info.image_width, job.info.image_height)) return false;

  // Coefficient buffers of progressive files grow with the picture; anything beyond this is
  // more than any real file of the allowed size needs.
  const auto pixels = std::uint64_t{job.info.image_width} * job.info.image_height;
  job.info.mem->max_memory_to_use = static_cast<long>(pixels * 24 + (std::uint64_t{64} << 20));

  job.cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
  job.adobeInverted = job.info.saw_Adobe_marker != 0;
  job.info.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&job.info);
  if (job.info.output_components != 4 ||
      !limits.allows(job.info.output_width, job.info.output_height)) {
    return false;
  }

  job.image =
      blankImage(static_cast<int>(job.info.output_width), static_cast<int>(job.info.output_height));
  while (job.info.output_scanline < job.info.output_height) {
    JSAMPROW row = job.image.pixel(0, static_cast<int>(job.info.output_scanline));
    if (jpeg_read_scanlines(&job.info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&job.info);
  return !job.errors.truncated;
}

// CMYK as Adobe applications write it is stored inverted (0 is full ink); others store it
// plainly. Either way the ink is taken as subtractive with no profile.
void convertCMYKToRGBA(Image& image, bool inverted) {
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    auto* p = &image.pixels[i];
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace

std::optional<Image> decodeJPEG(std::span<const std::byte> bytes, const DecodeLimits& limits) {
  JpegDecode job;
  job.info.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = exitWithJump;
  job.errors.base.emit_message = noteMessage;
  job.progress.base.progress_monitor = checkScanCount;
  if (!runDecode(job, bytes, limits)) return std::nullopt;
  if (job.cmyk) convertCMYKToRGBA(job.image, job.adobeInverted);
  return std::move(job.image);
}

}  // namespace vf::image::detail
