/*
 * Encodes a picture as PNG in memory and can put the result on disk in one atomic step. Encoding
 * checks the picture's size against its buffer, converts a copy to straight alpha when needed, and
 * hands the pixels to libpng. Writing encodes first, so a picture that cannot be encoded never
 * touches the disk. It then fills a temporary file, closes it and renames it over the target,
 * removing the temporary if one of those steps fails.
 */
#include "platform/image/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "platform/image/image_ops.h"

namespace vf::image {

namespace {

std::string systemMessage(int error) {
  return std::error_code(error, std::generic_category()).message();
}

[[noreturn]] void failWriting(const std::filesystem::path& path, int error) {
  throw ImageWriteError("Could not write \u201c" + path.string() +
                        "\u201d: " + systemMessage(error));
}

void checkEncodable(const Image& image) {
  if (image.empty()) throw ImageWriteError("Cannot encode an empty picture as PNG.");
  // Multiplied in 64 bits, because width * height * 4 can overflow an int; even the largest int
  // sides stay below 2^64 here.
  const auto expected = std::uint64_t{static_cast<std::uint32_t>(image.width)} *
                        static_cast<std::uint32_t>(image.height) * 4;
  if (image.pixels.size() != expected) {
    throw ImageWriteError("Cannot encode a picture whose pixel buffer does not match its size.");
  }
  // libpng takes the row stride as a signed 32-bit number, so a longer row could not be described
  // to it.
  if (image.rowBytes() > static_cast<std::size_t>(INT32_MAX)) {
    throw ImageWriteError("Cannot encode a picture this wide as PNG.");
  }
}

// The name stays in the target's own folder because rename cannot cross file systems. The process
// id and a per-thread random number keep concurrent writers apart.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Built by appending: GCC 12 misreports a literal + string concatenation here (-Wrestrict).
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-";
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(random());
  return path.parent_path() / name;
}

void writeAll(int fd, const std::vector<std::byte>& bytes, const std::filesystem::path& path) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may accept only part of the bytes, so the loop resumes after those taken, and a
    // signal before any were taken just repeats the call.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      failWriting(path, errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::vector<std::byte> encodePNG(const Image& image) {
  checkEncodable(image);
  const Image* source = &image;
  Image straight;
  if (image.premultiplied) {
    straight = image;
    unpremultiply(straight);
    source = &straight;
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(source->width);
  png.height = static_cast<png_uint_32>(source->height);
  png.format = PNG_FORMAT_RGBA;
  const auto stride = static_cast<png_int_32>(source->rowBytes());

  // The worst case is a little over the raw size; the buffer is left uninitialised and only the
  // bytes written are copied out.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  auto buffer = std::make_unique_for_overwrite<std::byte[]>(size);
  // size goes in as the buffer's capacity and comes back as the number of bytes written, which
  // bounds the copy below.
  if (!png_image_write_to_memory(&png, buffer.get(), &size, 0, source->pixels.data(), stride,
                                 nullptr)) {
    throw ImageWriteError(std::string("Could not encode the picture as PNG: ") + png.message);
  }
  return std::vector<std::byte>(buffer.get(), buffer.get() + size);
}

void writePNG(const Image& image, const std::filesystem::path& path) {
  const auto bytes = encodePNG(image);
  if (path.filename().empty()) failWriting(path, EISDIR);

  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporaryPathBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    // Only a name already in use earns another try, with a fresh random number; other errors end
    // the attempt at once.
    if (fd < 0 && errno != EEXIST) failWriting(path, errno);
  }
  if (fd < 0) failWriting(path, EEXIST);

  try {
    writeAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // Saved before unlink, which may overwrite errno. A failed close also counts, since some file
    // systems report delayed write errors there, and it skips the rename so the old file stays.
    const int error = errno;
    ::unlink(temporary.c_str());
    failWriting(path, error);
  }
}

}  // namespace vf::image
