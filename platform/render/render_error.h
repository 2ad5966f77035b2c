#pragma once
// The renderer's failures: no OpenGL context could be made, or a frame could not be drawn.

#include <string>

#include "platform/base/error.h"

namespace vf::render {

class RenderError : public Error {
 public:
  enum class Code { unavailable, failed };

  RenderError(Code code, std::string detail) : code_(code), detail_(std::move(detail)) {}

  // "Offscreen rendering is unavailable: <detail>" when no context can be made;
  // "Offscreen rendering failed: <detail>" when a frame could not be drawn or read back.
  static RenderError unavailable(std::string detail) {
    return {Code::unavailable, std::move(detail)};
  }
  static RenderError failed(std::string detail) { return {Code::failed, std::move(detail)}; }

  Code code() const { return code_; }
  const std::string& detail() const { return detail_; }

  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;

 private:
  Code code_;
  std::string detail_;
};

}  // namespace vf::render
