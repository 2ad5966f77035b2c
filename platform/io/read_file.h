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

// The whole file. Throws FileReadError: notFound, permissionDenied, notRegularFile (folders,
// FIFOs, devices, sockets), tooLarge (more than maxBytes) or readFailed. A file that grows
// while it is read is cut at the size it had when opened; one that shrinks gives what was read.
std::vector<std::byte> readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// A file's bytes in memory of their own: never a mapping of the file, so a file that another
// program truncates or rewrites after the read leaves them as they were.
class FileContents {
 public:
  FileContents() = default;
  FileContents(FileContents&& other) noexcept;
  FileContents& operator=(FileContents&& other) noexcept;
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;
  ~FileContents();

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  friend FileContents readRegularFileContents(const std::filesystem::path&, std::uint64_t);

  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t reserved_ = 0;  // bytes of the anonymous mapping behind data_
};

// readRegularFile for large files that are read once and parsed: the same checks and errors,
// into memory that is not zero-filled first and that the kernel may back with huge pages
// (a fresh page fault per 4 KiB otherwise costs more than the read itself).
FileContents readRegularFileContents(const std::filesystem::path& path, std::uint64_t maxBytes);

// At most the first `count` bytes, for recognising a file by its content. Same checks and
// errors, without a size cap.
std::vector<std::byte> readRegularFilePrefix(const std::filesystem::path& path,
                                             std::uint64_t count);

}  // namespace vf::io
