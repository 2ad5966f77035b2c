/*
 * Gives update errors a stable text form for diagnostics, separate from the sentence shown to
 * users.
 */
#include "platform/update/update_error.h"

namespace vf::update {

const char* toString(UpdateError::Kind kind) {
  using Kind = UpdateError::Kind;
  // There is no default case, so compilers that check enum switches can point out a Kind added
  // without a name here.
  switch (kind) {
    case Kind::feedURLNotAllowed:
      return "feedURLNotAllowed";
    case Kind::redirectNotAllowed:
      return "redirectNotAllowed";
    case Kind::tooManyRedirects:
      return "tooManyRedirects";
    case Kind::network:
      return "network";
    case Kind::timedOut:
      return "timedOut";
    case Kind::httpStatus:
      return "httpStatus";
    case Kind::feedTooLarge:
      return "feedTooLarge";
    case Kind::notRegularFile:
      return "notRegularFile";
    case Kind::fileUnreadable:
      return "fileUnreadable";
    case Kind::malformedFeed:
      return "malformedFeed";
    case Kind::cancelled:
      return "cancelled";
  }
  return "unknown";
}

std::string UpdateError::debugName() const {
  // The message is inserted unescaped, giving for example UpdateError.timedOut("message").
  return std::string("UpdateError.") + toString(kind_) + "(\"" + message_ + "\")";
}

}  // namespace vf::update
