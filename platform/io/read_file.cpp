/*
 * Opens files without blocking, accepts only regular ones, and reads them by absolute position,
 * reporting failed system calls as FileReadError. The size taken at opening bounds the whole-file
 * and prefix reads, so later growth is ignored and a shrunken file yields a shorter result. Whole
 * files above one block are split across the pool, while prefixes and positioned reads stay on the
 * calling thread. The one-shot readers close the descriptor before they return; RegularFile keeps
 * it for its lifetime.
 */
#include "platform/io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"

namespace vf::io {
namespace {

using Kind = FileReadError::Kind;

// Sorts the errno of a failed open into the kinds a caller can tell apart. Codes not listed become
// readFailed, and the errno itself still travels in the exception.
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
  // Gives up ownership: the member becomes -1, so the destructor leaves the descriptor open for
  // the new owner.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens without blocking (a FIFO would otherwise wait for a writer), and answers the
// descriptor of a regular file with blocking reads restored, plus its size.
std::pair<int, std::uint64_t> openRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Copied at once, because building the exception copies the path, and that may allocate and
    // change errno.
    const int error = errno;
    throw FileReadError(kindForOpenError(error), path, error);
  }
  FileDescriptor guard(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    throw FileReadError(Kind::readFailed, path, error);
  }
  // Checked on the open descriptor rather than on the path, so the file tested is the very one
  // that will be read even if the path is replaced meanwhile.
  if (!S_ISREG(status.st_mode)) throw FileReadError(Kind::notRegularFile, path);
  const int flags = ::fcntl(fd, F_GETFL);
  // Only the non-blocking bit is cleared; the other status flags go back as they were read.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    throw FileReadError(Kind::readFailed, path, error);
  }
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  return {guard.release(), size};
}

// Reads into `out` from `offset` until it is full or the file ends; answers the bytes read.
std::size_t readFully(const std::filesystem::path& path, int fd, std::uint64_t offset,
                      std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // One request asks for at most 1 GiB, since systems limit how much a single read may transfer;
    // the loop picks up the rest.
    const std::size_t chunk = std::min<std::size_t>(out.size() - filled, std::size_t{1} << 30);
    const ssize_t got =
        ::pread(fd, out.data() + filled, chunk, static_cast<off_t>(offset + filled));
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

// Big files are read in blocks on the pool: copying from the page cache into fresh memory
// goes at one thread's pace otherwise.
constexpr std::size_t kParallelReadBlock = std::size_t{4} << 20;

std::vector<std::byte> readWhole(const std::filesystem::path& path, int fd, std::uint64_t size) {
  std::vector<std::byte> bytes = concurrency::makeZeroedBytes(static_cast<std::size_t>(size));
  // Rounded up so the tail gets its own block: 9 MiB makes three blocks of 4, 4 and 1 MiB. An
  // empty file makes none and takes the single-thread path below.
  const std::size_t blocks = (bytes.size() + kParallelReadBlock - 1) / kParallelReadBlock;
  if (blocks <= 1) {
    bytes.resize(readFully(path, fd, 0, bytes));
    return bytes;
  }
  // A file that shrinks gives the bytes before the first block that came back short.
  std::atomic<std::size_t> length = bytes.size();
  concurrency::parallelFor(blocks, [&](std::size_t block) {
    const std::size_t begin = block * kParallelReadBlock;
    const std::size_t wanted = std::min(kParallelReadBlock, bytes.size() - begin);
    // Each block fills its own range of the buffer, so the threads share nothing but the
    // descriptor and the atomic length.
    const std::size_t got = readFully(path, fd, begin, std::span(bytes).subspan(begin, wanted));
    if (got < wanted) {
      std::size_t shortest = length.load();
      // An atomic minimum: a failed exchange reloads shortest, and the loop ends once another
      // block has recorded an equal or smaller end. If a 12 MiB file shrinks to 5 MiB before
      // reading, block 1 offers 4 + 1 and block 2 offers 8 + 0, so 5 MiB remains whichever
      // finishes first.
      while (begin + got < shortest && !length.compare_exchange_weak(shortest, begin + got)) {
      }
    }
  });
  bytes.resize(length.load());
  return bytes;
}

std::vector<std::byte> readAtMost(const std::filesystem::path& path, int fd, std::uint64_t count) {
  std::vector<std::byte> bytes(static_cast<std::size_t>(count));
  bytes.resize(readFully(path, fd, 0, bytes));
  return bytes;
}

// A path ending in a slash has no last component, so the whole path is shown instead of empty
// quotes.
std::string fileName(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  return name.empty() ? path.string() : name.string();
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  // If opening throws, this object's destructor does not run; the descriptor is then closed by the
  // guard inside openRegularFile, if it was opened at all.
  std::tie(fd_, size_) = openRegularFile(path);
}

RegularFile::~RegularFile() {
  ::close(fd_);
}

std::size_t RegularFile::readAt(std::uint64_t offset, std::span<std::byte> out) const {
  return readFully(path_, fd_, offset, out);
}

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
  // Indexed by the numeric value of Kind, so the order must match the enum's declaration; a new
  // kind needs its name at the same position.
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
  // Takes ownership before the size check, so the tooLarge exception below also closes the file.
  FileDescriptor guard(fd);
  // The second test matters where size_t is narrower than 64 bits: a larger size would be cut by
  // the cast in readWhole.
  if (size > maxBytes || size > std::numeric_limits<std::size_t>::max()) {
    throw FileReadError(Kind::tooLarge, path);
  }
  return readWhole(path, fd, size);
}

std::vector<std::byte> readRegularFilePrefix(const std::filesystem::path& path,
                                             std::uint64_t count) {
  const auto [fd, size] = openRegularFile(path);
  FileDescriptor guard(fd);
  // The smaller of the two sizes the buffer, so a huge count on a small file allocates no more
  // than the file's size.
  return readAtMost(path, fd, std::min(size, count));
}

}  // namespace vf::io
