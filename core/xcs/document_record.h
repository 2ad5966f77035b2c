#pragma once
// The root of an XCS project document and its decoding from the file's bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/xcs/canvas_record.h"
#include "core/xcs/device_record.h"
#include "platform/base/error.h"
#include "platform/json/decoding.h"

namespace vf::xcs {

struct DocumentDTO {
  std::string canvasId;
  std::vector<CanvasDTO> canvas;  // the key is singular; [] is a valid document
  std::string extId;              // machine model, e.g. "P2S"
  std::string extName;            // machine display name
  std::string version;
  DeviceDTO device;
  bool operator==(const DocumentDTO&) const = default;
};

// Reads "canvasId", "canvas", "extId", "extName", "version", "device" in that order; every
// record below decodes strictly, and one failure anywhere fails the document.
DocumentDTO decodeDocument(const json::Value& value);

}  // namespace vf::xcs

namespace vf {

// The error of decoding an XCS file; one case.
class XCSParseError : public Error {
 public:
  enum class Kind { invalidJSON };
  explicit XCSParseError(Kind kind = Kind::invalidJSON) : kind_(kind) {}
  Kind kind() const { return kind_; }
  bool operator==(const XCSParseError& other) const { return kind_ == other.kind_; }

  // "The XCS file does not contain valid JSON."
  std::optional<std::string> errorDescription() const override;
  // "XCSParseError.invalidJSON"
  std::string debugName() const override;
  // The case name, "invalidJSON", as the loader prints it.
  std::string caseName() const { return "invalidJSON"; }

 private:
  Kind kind_;
};

// The largest XCS file the viewer reads (1 GiB): the document and its DOM stay in memory.
inline constexpr std::uint64_t kMaxXCSFileBytes = std::uint64_t{1} << 30;

// Decodes the bytes of an XCS file. On failure prints "Error: " and the decoding error's
// description (printDiagnosticLine) and throws XCSParseError.invalidJSON. Any thread.
xcs::DocumentDTO decodeXCSDocument(std::span<const std::byte> bytes);
xcs::DocumentDTO decodeXCSDocument(std::string_view bytes);

}  // namespace vf
