/*
 * Turns an error's code and detail into text: a sentence for display, and a constructor-like form
 * for debugging, such as RenderError.failed("x").
 */
#include "platform/render/render_error.h"

namespace vf::render {

std::optional<std::string> RenderError::errorDescription() const {
  switch (code_) {
    case Code::unavailable:
      return "Offscreen rendering is unavailable: " + detail_;
    case Code::failed:
      return "Offscreen rendering failed: " + detail_;
  }
  // Reached only if code_ holds a value outside the enumeration.
  return std::nullopt;
}

std::string RenderError::debugName() const {
  return std::string("RenderError.") + (code_ == Code::unavailable ? "unavailable" : "failed") +
         "(\"" + detail_ + "\")";
}

}  // namespace vf::render
