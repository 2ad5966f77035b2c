#include "platform/io/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace vf::io {
namespace {

using Kind = FileReadError::Kind;

Kind kindForOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Kind::notFound;
    case EACCES:
    case EPERM:
      return Kind::permissionDenied;
    case ENXIO:  // a socket, or a device without a driver
    case ENODEV:
    case EISDIR:
      return Kind::notRegularFile;
    case EFBIG:
    case EOVERFLOW:
      return Kind::tooLarge;
    default:
      return Kind::readFailed;
  }
}

// A descriptor closed on every path out, exceptions included.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens without blocking (a FIFO would otherwise wait for a writer), and answers the
// descriptor of a regular file with blocking reads restored, plus its size.
std::pair<int, std::uint64_t> openRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    throw FileReadError(kindForOpenError(error), path, error);
  }
  FileDescriptor guard(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    throw FileReadError(Kind::readFailed, path, error);
  }
  if (!S_ISREG(status.st_mode)) throw FileReadError(Kind::notRegularFile, path);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    throw FileReadError(Kind::readFailed, path, error);
  }
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  return {guard.release(), size};
}

// Reads up to `count` bytes into `into` and answers how many there were.
std::size_t readInto(const std::filesystem::path& path, int fd, std::byte* into,
                     std::size_t count) {
  std::size_t filled = 0;
  while (filled < count) {
    const std::size_t chunk = std::min<std::size_t>(count - filled, std::size_t{1} << 30);
    const ssize_t got = ::read(fd, into + filled, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw FileReadError(Kind::readFailed, path, error);
    }
    if (got == 0) break;  // the file shrank while it was read
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::vector<std::byte> readAtMost(const std::filesystem::path& path, int fd, std::uint64_t count) {
  std::vector<std::byte> bytes(static_cast<std::size_t>(count));
  bytes.resize(readInto(path, fd, bytes.data(), bytes.size()));
  return bytes;
}

std::string fileName(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  return name.empty() ? path.string() : name.string();
}

}  // namespace

FileReadError::FileReadError(Kind kind, std::filesystem::path path, int systemError)
    : kind_(kind), path_(std::move(path)), systemError_(systemError) {}

std::optional<std::string> FileReadError::errorDescription() const {
  const std::string quoted = "“" + fileName(path_) + "”";
  switch (kind_) {
    case Kind::notFound:
      return "The file " + quoted + " couldn’t be opened because there is no such file.";
    case Kind::permissionDenied:
      return "The file " + quoted +
             " couldn’t be opened because you don’t have permission to view it.";
    case Kind::notRegularFile:
      return "The file " + quoted + " couldn’t be opened because it isn’t a regular file.";
    case Kind::tooLarge:
      return "The file " + quoted + " is too large to open.";
    case Kind::readFailed:
      break;
  }
  return "The file " + quoted + " couldn’t be opened.";
}

std::string FileReadError::debugName() const {
  static constexpr const char* kNames[] = {"notFound", "permissionDenied", "notRegularFile",
                                           "tooLarge", "readFailed"};
  std::string name = "FileReadError.";
  name += kNames[static_cast<int>(kind_)];
  name += "(\"" + path_.string() + "\"";
  if (systemError_ != 0) name += ", errno " + std::to_string(systemError_);
  return name + ")";
}

std::vector<std::byte> readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
  const auto [fd, size] = openRegularFile(path);
  FileDescriptor guard(fd);
  if (size > maxBytes || size > std::numeric_limits<std::size_t>::max()) {
    throw FileReadError(Kind::tooLarge, path);
  }
  return readAtMost(path, fd, size);
}

FileContents::FileContents(FileContents&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      reserved_(std::exchange(other.reserved_, 0)) {}

FileContents& FileContents::operator=(FileContents&& other) noexcept {
  if (this != &other) {
    FileContents gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
  }
  return *this;
}

FileContents::~FileContents() {
  if (reserved_ != 0) ::munmap(data_, reserved_);
}

FileContents readRegularFileContents(const std::filesystem::path& path, std::uint64_t maxBytes) {
  const auto [fd, size] = openRegularFile(path);
  FileDescriptor guard(fd);
  if (size > maxBytes || size > std::numeric_limits<std::size_t>::max()) {
    throw FileReadError(Kind::tooLarge, path);
  }
  FileContents contents;
  if (size == 0) return contents;
  const auto reserved = static_cast<std::size_t>(size);
  void* memory =
      ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    const int error = errno;
    throw FileReadError(error == ENOMEM ? Kind::tooLarge : Kind::readFailed, path, error);
  }
  // Only advice: without transparent huge pages the read is slower, not wrong.
  ::madvise(memory, reserved, MADV_HUGEPAGE);
  contents.data_ = static_cast<std::byte*>(memory);
  contents.reserved_ = reserved;
  contents.size_ = readInto(path, fd, contents.data_, reserved);
  return contents;
}

std::vector<std::byte> readRegularFilePrefix(const std::filesystem::path& path,
                                             std::uint64_t count) {
  const auto [fd, size] = openRegularFile(path);
  FileDescriptor guard(fd);
  return readAtMost(path, fd, std::min(size, count));
}

}  // namespace vf::io
