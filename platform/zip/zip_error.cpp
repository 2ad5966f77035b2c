/*
 * Turns libzip failures and exceeded limits into ZipError values and the text they carry. When a
 * read fails, the member reader maps libzip's code with kindOf, takes its text from describe and
 * throws the two as one ZipError. The remaining helpers clean member names for messages and work
 * out and report how far a member may inflate. None of them keeps state.
 */
#include "platform/zip/zip_error.h"

#include <algorithm>
#include <limits>

#include "platform/zip/detail/archive_state.h"

namespace vf::zip {

std::string_view toString(ZipErrorKind kind) {
  switch (kind) {
    case ZipErrorKind::notAZip:
      return "notAZip";
    case ZipErrorKind::cannotOpen:
      return "cannotOpen";
    case ZipErrorKind::damaged:
      return "damaged";
    case ZipErrorKind::noSuchMember:
      return "noSuchMember";
    case ZipErrorKind::memberTooLarge:
      return "memberTooLarge";
    case ZipErrorKind::inflateRatio:
      return "inflateRatio";
    case ZipErrorKind::archiveLimit:
      return "archiveLimit";
    case ZipErrorKind::crcMismatch:
      return "crcMismatch";
    case ZipErrorKind::encrypted:
      return "encrypted";
    case ZipErrorKind::unsupportedMethod:
      return "unsupportedMethod";
    case ZipErrorKind::readFailed:
      return "readFailed";
    case ZipErrorKind::closed:
      return "closed";
  }
  // The switch has no default label, so a compiler that checks enum switches can point out a kind
  // added without a name. This line serves values outside the enum.
  return "unknown";
}

std::string ZipError::debugName() const {
  return "ZipError." + std::string(toString(kind_)) + "(" + message_ + ")";
}

namespace detail {

ZipErrorKind kindOf(int libzipCode) {
  switch (libzipCode) {
    case ZIP_ER_NOZIP:
      return ZipErrorKind::notAZip;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
      return ZipErrorKind::cannotOpen;
    case ZIP_ER_CRC:
      return ZipErrorKind::crcMismatch;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return ZipErrorKind::encrypted;
    case ZIP_ER_COMPNOTSUPP:
      return ZipErrorKind::unsupportedMethod;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    // Running out of memory counts as a failed read, since it says nothing about the archive's own
    // condition.
    case ZIP_ER_MEMORY:
      return ZipErrorKind::readFailed;
    // Codes without a case above come out as damaged, so one that callers must tell apart needs
    // its own case.
    default:
      return ZipErrorKind::damaged;
  }
}

std::string describe(zip_error_t& error) {
  // The text belongs to the error object, so it is copied: the reader closes the member, and its
  // error with it, before building the message.
  const char* text = zip_error_strerror(&error);
  return text != nullptr ? text : "unknown error";
}

std::string printableName(std::string_view name) {
  constexpr std::size_t kMaxLength = 200;
  // With a two-byte character at bytes 199 and 200, the cut at 200 would split it; the loop steps
  // back to 199 and drops it whole.
  std::size_t length = std::min(name.size(), kMaxLength);
  // Cut before a UTF-8 continuation byte, so the message stays valid text.
  while (length < name.size() && length > 0 &&
         (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) {
    --length;
  }
  std::string out;
  for (char c : name.substr(0, length)) {
    // As a signed char, UTF-8 bytes from 0x80 up would be negative, compare below 0x20 and turn
    // into question marks.
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 0x20 || byte == 0x7f) ? '?' : c;
  }
  if (length < name.size()) out += "\u2026";
  return out;
}

std::uint64_t inflateCeiling(const Limits& limits, std::uint64_t compressedSize) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t ratio = limits.maxInflateRatio;
  // Dividing first keeps the product from overflowing, and testing for zero first keeps the
  // division valid. With the default limits, 1 MiB compressed may become 200 MiB, while 100 KiB
  // gets the 32 MiB grace because 200 times its size is less.
  const std::uint64_t byRatio =
      ratio == 0 || compressedSize <= most / ratio ? compressedSize * ratio : most;
  return std::max(byRatio, limits.inflateRatioGraceBytes);
}

ZipError inflateRatioError(const std::string& printableName, std::uint64_t size,
                           std::uint64_t compressedSize, const Limits& limits) {
  return ZipError(ZipErrorKind::inflateRatio,
                  "Member \u201c" + printableName + "\u201d inflates " +
                      std::to_string(compressedSize) + " compressed bytes to " +
                      std::to_string(size) + " or more, over " +
                      std::to_string(limits.maxInflateRatio) + " times its size (a deflate bomb)");
}

}  // namespace detail
}  // namespace vf::zip
