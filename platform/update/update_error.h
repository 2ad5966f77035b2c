#pragma once
// The errors of an update check: a feed address that is not allowed, a transfer that failed,
// or a feed that could not be read. Each carries the sentence a user sees in the details.

#include <string>

#include "platform/base/error.h"

namespace vf::update {

class UpdateError : public Error {
 public:
  enum class Kind {
    feedURLNotAllowed,   // the feed address fails the allow-list
    redirectNotAllowed,  // a redirect pointed somewhere the allow-list refuses
    tooManyRedirects,
    network,  // connection, TLS or protocol failure
    timedOut,
    httpStatus,  // any final status other than 200
    feedTooLarge,
    notRegularFile,  // a file:// feed that is a FIFO, a device or a directory
    fileUnreadable,
    malformedFeed,  // not well-formed XML, entities declared, or not an RSS document
    cancelled,
  };

  UpdateError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind() const { return kind_; }
  std::optional<std::string> errorDescription() const override { return message_; }
  std::string debugName() const override;

 private:
  Kind kind_;
  std::string message_;
};

// The case name, e.g. "httpStatus".
const char* toString(UpdateError::Kind kind);

}  // namespace vf::update
