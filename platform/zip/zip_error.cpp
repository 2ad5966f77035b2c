#include "platform/zip/zip_error.h"

#include <algorithm>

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
    case ZIP_ER_MEMORY:
      return ZipErrorKind::readFailed;
    default:
      return ZipErrorKind::damaged;
  }
}

std::string describe(zip_error_t& error) {
  const char* text = zip_error_strerror(&error);
  return text != nullptr ? text : "unknown error";
}

std::string printableName(std::string_view name) {
  constexpr std::size_t kMaxLength = 200;
  std::size_t length = std::min(name.size(), kMaxLength);
  // Cut before a UTF-8 continuation byte, so the message stays valid text.
  while (length < name.size() && length > 0 &&
         (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) {
    --length;
  }
  std::string out;
  for (char c : name.substr(0, length)) {
    const auto byte = static_cast<unsigned char>(c);
    out += (byte < 0x20 || byte == 0x7f) ? '?' : c;
  }
  if (length < name.size()) out += "\u2026";
  return out;
}

}  // namespace detail
}  // namespace vf::zip
