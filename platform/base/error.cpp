/*
 * Turns errors into text for the user. An error's own description wins; otherwise the generic
 * sentence wraps its debug name, and the free function extends this to any exception pointer.
 */
#include "platform/base/error.h"

#include <new>

namespace vf {

std::string Error::localizedDescription() const {
  if (auto description = errorDescription()) return *description;
  return genericDescription(debugName());
}

const char* Error::what() const noexcept {
  try {
    // The text is kept in the object because the returned pointer must stay valid after the call.
    if (what_.empty()) what_ = localizedDescription();
    return what_.c_str();
  } catch (...) {
    return "vf::Error";
  }
}

std::optional<std::string> OutOfMemoryError::errorDescription() const {
  return "There is not enough memory to load \u201c" + what_ + "\u201d.";
}

std::string genericDescription(const std::string& detail) {
  std::string text = "The operation couldn\u2019t be completed.";
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

std::string localizedDescription(const std::exception_ptr& error) {
  if (!error) return genericDescription({});
  // Rethrowing recovers the type. Error must be caught before std::exception, its base, or its own
  // description would end up inside the generic sentence.
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.localizedDescription();
  } catch (const std::bad_alloc&) {
    return "There is not enough memory.";
  } catch (const std::exception& e) {
    return genericDescription(e.what());
  } catch (...) {
    return genericDescription({});
  }
}

}  // namespace vf
