#pragma once
// The bytes of a whole file for the mesh readers: memory-mapped when the file is a large
// regular file on a local file system, read into memory otherwise. Either way the same checks
// as io::readRegularFile apply (regular files only, at most `maxBytes`), with its errors.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace vf::meshes::detail {

class FileBytes {
 public:
  // Throws io::FileReadError. A mapped file that another process truncates while it is read
  // ends the process with SIGBUS; the viewer never writes the files it shows.
  static FileBytes read(const std::filesystem::path& path, std::uint64_t maxBytes);

  FileBytes() = default;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }
  bool isMapped() const { return mapped_; }

 private:
  void release() noexcept;

  std::vector<std::byte> storage_;
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace vf::meshes::detail
