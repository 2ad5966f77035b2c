#pragma once
// The one error the ZIP layer throws: a kind that callers branch on, and a message for people.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/error.h"

namespace vf::zip {

enum class ZipErrorKind {
  notAZip,            // the bytes are no ZIP archive (an empty file included)
  cannotOpen,         // the file cannot be opened, or is no regular file
  damaged,            // the archive's structure or a member's data is inconsistent
  noSuchMember,       // an index past the last entry
  memberTooLarge,     // a member inflates (or declares it will) past the cap its read allows
  inflateRatio,       // a member inflates far past its compressed size (a deflate bomb)
  archiveLimit,       // too many entries, or too many bytes read from one archive
  crcMismatch,        // a member's data does not match its checksum
  encrypted,          // a member needs a password (none is ever supplied)
  unsupportedMethod,  // a member's compression method cannot be decoded
  readFailed,         // the underlying file could not be read
  closed,             // the archive was used after close()
};

std::string_view toString(ZipErrorKind kind);

class ZipError : public Error {
 public:
  ZipError(ZipErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  ZipErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

  std::optional<std::string> errorDescription() const override { return message_; }
  std::string debugName() const override;

 private:
  ZipErrorKind kind_;
  std::string message_;
};

}  // namespace vf::zip
