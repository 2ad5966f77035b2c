#include <algorithm>
#include <limits>
#include <utility>

#include "platform/zip/detail/archive_state.h"
#include "platform/zip/zip_archive.h"

namespace vf::zip {

namespace {

zip_file_t* asFile(void* file) {
  return static_cast<zip_file_t*>(file);
}

// One byte past a remaining allowance, so that passing it shows; saturating.
std::uint64_t plusOne(std::uint64_t value) {
  return value < std::numeric_limits<std::uint64_t>::max() ? value + 1 : value;
}

}  // namespace

ZipMemberReader::ZipMemberReader(std::shared_ptr<detail::ArchiveState> state, void* file,
                                 std::string name, std::uint64_t cap, std::uint64_t declaredSize,
                                 std::uint64_t sizeHint)
    : state_(std::move(state)),
      file_(file),
      name_(std::move(name)),
      cap_(cap),
      declaredSize_(declaredSize),
      sizeHint_(sizeHint) {}

ZipMemberReader::ZipMemberReader(ZipMemberReader&& other) noexcept
    : state_(std::move(other.state_)),
      file_(std::exchange(other.file_, nullptr)),
      name_(std::move(other.name_)),
      cap_(other.cap_),
      declaredSize_(other.declaredSize_),
      sizeHint_(other.sizeHint_),
      bytesRead_(other.bytesRead_),
      done_(other.done_),
      failure_(std::move(other.failure_)) {}

ZipMemberReader& ZipMemberReader::operator=(ZipMemberReader&& other) noexcept {
  if (this != &other) {
    finish();
    state_ = std::move(other.state_);
    file_ = std::exchange(other.file_, nullptr);
    name_ = std::move(other.name_);
    cap_ = other.cap_;
    declaredSize_ = other.declaredSize_;
    sizeHint_ = other.sizeHint_;
    bytesRead_ = other.bytesRead_;
    done_ = other.done_;
    failure_ = std::move(other.failure_);
  }
  return *this;
}

ZipMemberReader::~ZipMemberReader() {
  finish();
}

void ZipMemberReader::finish() {
  // The file goes before the shared state, which may hold the last reference to the archive.
  if (file_ != nullptr) zip_fclose(asFile(file_));
  file_ = nullptr;
  state_.reset();
}

void ZipMemberReader::fail(ZipErrorKind kind, const std::string& detail) {
  finish();
  failure_ = std::make_shared<ZipError>(kind, "Member \u201c" + name_ + "\u201d: " + detail);
  throw *failure_;
}

std::size_t ZipMemberReader::read(std::span<std::byte> buffer) {
  if (failure_) throw *failure_;  // a failed member stays failed
  if (buffer.empty() || done_) return 0;
  if (file_ == nullptr) fail(ZipErrorKind::closed, "the reader is closed");

  // Never ask for more than one byte past a cap or the declared size, so a bomb is stopped
  // there rather than after filling the caller's whole buffer.
  const std::uint64_t total = state_->totalBytesRead;
  const std::uint64_t totalLeft =
      state_->limits.maxTotalBytes > total ? state_->limits.maxTotalBytes - total : 0;
  const std::uint64_t memberLeft = cap_ - bytesRead_;
  const std::uint64_t declaredLeft = declaredSize_ > bytesRead_ ? declaredSize_ - bytesRead_ : 0;
  const std::uint64_t wanted = std::min<std::uint64_t>(
      {buffer.size(), plusOne(memberLeft), plusOne(totalLeft), plusOne(declaredLeft)});

  const zip_int64_t n = zip_fread(asFile(file_), buffer.data(), wanted);
  if (n < 0) {
    zip_error_t* error = zip_file_get_error(asFile(file_));
    const auto kind = detail::kindOf(zip_error_code_zip(error));
    fail(kind, detail::describe(*error));
  }
  const auto count = static_cast<std::uint64_t>(n);
  if (count > memberLeft) {
    fail(ZipErrorKind::memberTooLarge,
         "inflates past its limit of " + std::to_string(cap_) + " bytes");
  }
  if (count > totalLeft) {
    fail(ZipErrorKind::archiveLimit, "reading it passes the limit of " +
                                         std::to_string(state_->limits.maxTotalBytes) +
                                         " bytes read from one archive");
  }
  bytesRead_ += count;
  state_->totalBytesRead += count;
  // Past its declared size a member is damaged already; stopping here keeps a bomb that
  // declares a small size from inflating up to the cap. The declared size itself was held to
  // the cap and the inflate ratio when the member was opened.
  if (bytesRead_ > declaredSize_) {
    fail(ZipErrorKind::damaged,
         "inflates past its declared size of " + std::to_string(declaredSize_) + " bytes");
  }
  if (count == 0) {
    // libzip has checked the CRC by now; the size is ours to check.
    if (bytesRead_ != declaredSize_) {
      fail(ZipErrorKind::damaged, "holds " + std::to_string(bytesRead_) + " bytes but declares " +
                                      std::to_string(declaredSize_));
    }
    finish();
    done_ = true;
  }
  return static_cast<std::size_t>(count);
}

}  // namespace vf::zip
