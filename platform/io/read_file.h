#pragma once
// The one way readers open a file: regular files only, never more than the file's size and a
// caller's cap. A FIFO, a device or a link to one is refused at once instead of blocking or
// streaming without end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"

namespace vf::io {

class FileReadError : public Error {
 public:
  enum class Kind { notFound, permissionDenied, notRegularFile, tooLarge, readFailed };

  FileReadError(Kind kind, std::filesystem::path path, int systemError = 0);

  Kind kind() const { return kind_; }
  const std::filesystem::path& path() const { return path_; }
  // The errno value behind the failure, or 0.
  int systemError() const { return systemError_; }

  // "The file “NAME” couldn’t be opened because there is no such file." and its siblings.
  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;

 private:
  Kind kind_;
  std::filesystem::path path_;
  int systemError_;
};

// An open regular file, for readers that take it in blocks, several threads at once if they
// like. Opening makes the same checks as readRegularFile.
class RegularFile {
 public:
  // Throws FileReadError: notFound, permissionDenied, notRegularFile or readFailed.
  explicit RegularFile(const std::filesystem::path& path);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  const std::filesystem::path& path() const { return path_; }
  // The size when opened.
  std::uint64_t size() const { return size_; }

  // Reads out.size() bytes from `offset` on and answers how many it read: fewer only where the
  // file ends, as one that shrank since it was opened does. Thread-safe. Throws
  // FileReadError.readFailed.
  std::size_t readAt(std::uint64_t offset, std::span<std::byte> out) const;

 private:
  std::filesystem::path path_;
  int fd_;
  std::uint64_t size_;
};

// The whole file. Throws FileReadError: notFound, permissionDenied, notRegularFile (folders,
// FIFOs, devices, sockets), tooLarge (more than maxBytes) or readFailed. A file that grows
// while it is read is cut at the size it had when opened; one that shrinks gives what was read.
std::vector<std::byte> readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// At most the first `count` bytes, for recognising a file by its content. Same checks and
// errors, without a size cap.
std::vector<std::byte> readRegularFilePrefix(const std::filesystem::path& path,
                                             std::uint64_t count);

}  // namespace vf::io
