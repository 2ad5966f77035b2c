#include "platform/io/read_file.h"

#include <fcntl.h>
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

std::vector<std::byte> readAtMost(const std::filesystem::path& path, int fd, std::uint64_t count) {
  std::vector<std::byte> bytes(static_cast<std::size_t>(count));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - filled, std::size_t{1} << 30);
    const ssize_t got = ::read(fd, bytes.data() + filled, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw FileReadError(Kind::readFailed, path, error);
    }
    if (got == 0) break;  // the file shrank while it was read
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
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

std::vector<std::byte> readRegularFilePrefix(const std::filesystem::path& path,
                                             std::uint64_t count) {
  const auto [fd, size] = openRegularFile(path);
  FileDescriptor guard(fd);
  return readAtMost(path, fd, std::min(size, count));
}

}  // namespace vf::io
