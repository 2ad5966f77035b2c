#include "core/meshes/ply/detail/file_bytes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <utility>

#include "platform/io/read_file.h"

namespace vf::meshes::detail {
namespace {

// Below this a plain read costs less than setting up a mapping.
constexpr std::uint64_t kSmallestMappedFile = std::uint64_t{1} << 20;

#ifndef ZFS_SUPER_MAGIC
#define ZFS_SUPER_MAGIC 0x2FC12FC1
#endif
#ifndef F2FS_SUPER_MAGIC
#define F2FS_SUPER_MAGIC 0xF2F52010
#endif

// Network and FUSE file systems can fail a page fault long after the mapping was made; only
// these local ones are mapped.
bool isLocalFileSystem(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case ZFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileBytes FileBytes::read(const std::filesystem::path& path, std::uint64_t maxBytes) {
  FileBytes result;
  {
    // Anything unusual (a missing file, a FIFO, a small file, a remote file system, a failed
    // mapping) takes the plain read, which also reports the errors.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) >= kSmallestMappedFile &&
        static_cast<std::uint64_t>(status.st_size) <= maxBytes && isLocalFileSystem(fd.get())) {
      const auto size = static_cast<std::size_t>(status.st_size);
      void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
      if (address != MAP_FAILED) {
        result.data_ = static_cast<const std::byte*>(address);
        result.size_ = size;
        result.mapped_ = true;
        return result;
      }
    }
  }
  result.storage_ = io::readRegularFile(path, maxBytes);
  result.data_ = result.storage_.data();
  result.size_ = result.storage_.size();
  return result;
}

FileBytes::FileBytes(FileBytes&& other) noexcept {
  *this = std::move(other);
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  release();
  storage_ = std::move(other.storage_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  mapped_ = std::exchange(other.mapped_, false);
  if (!mapped_) data_ = storage_.data();
  return *this;
}

FileBytes::~FileBytes() {
  release();
}

void FileBytes::release() noexcept {
  if (mapped_ && data_ != nullptr) {
    ::munmap(const_cast<std::byte*>(data_), size_);
  }
  storage_.clear();
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace vf::meshes::detail
