#pragma once
// The error model every layer throws: errors derive from vf::Error. An error either has a
// user-facing description, or is shown with the generic text built from its debug name.

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace vf {

class Error : public std::exception {
 public:
  ~Error() override = default;

  // The text a user sees, when the error has one of its own.
  virtual std::optional<std::string> errorDescription() const { return std::nullopt; }

  // The error's type and case, with any payload, e.g. `XSReaderError.missingFile("project.json")`.
  // Used for the generic description and in logs.
  virtual std::string debugName() const = 0;

  // errorDescription() when present, else genericDescription(debugName()).
  std::string localizedDescription() const;

  const char* what() const noexcept override;

 private:
  mutable std::string what_;
};

// A load that ran out of memory: said as such, rather than as a file that gave nothing.
class OutOfMemoryError : public Error {
 public:
  // `what` names what was being loaded, e.g. a file name.
  explicit OutOfMemoryError(std::string what) : what_(std::move(what)) {}
  // "There is not enough memory to load “<what>”."
  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override { return "OutOfMemoryError"; }

 private:
  std::string what_;
};

// "The operation couldn’t be completed. (<detail>)", or without the parenthesis when detail is
// empty.
std::string genericDescription(const std::string& detail);

// The text to show for any exception: a vf::Error's localizedDescription(), the generic text
// around what() for other standard exceptions, and the bare generic text otherwise.
std::string localizedDescription(const std::exception_ptr& error);

}  // namespace vf
