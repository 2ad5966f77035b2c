#pragma once
// What the loader and the thumbnail provider both do with an opened package: read its project
// and device documents, and close it when they leave.

#include <optional>

#include "core/xs/xs_documents.h"
#include "core/xs/xs_package.h"

namespace vf::detail {

// Closes the package when the scope ends, by return or by throw.
class ClosingXSPackage {
 public:
  explicit ClosingXSPackage(XSPackage& package) : package_(package) {}
  ClosingXSPackage(const ClosingXSPackage&) = delete;
  ClosingXSPackage& operator=(const ClosingXSPackage&) = delete;
  ~ClosingXSPackage() { package_.close(); }

 private:
  XSPackage& package_;
};

// "project.json" decoded; none when it does not decode (the decoding detail is dropped).
// Throws XSReaderError.missingFile("project.json") when the package has none and zip::ZipError
// when it cannot be read.
std::optional<XSProjectDTO> readXSProjectDocument(XSPackage& package);

// The device document of the project's active device; none when the package has none or it
// does not decode. Throws zip::ZipError when it cannot be read.
std::optional<XSDeviceDTO> readXSDeviceDocument(XSPackage& package, const XSProjectDTO& project);

}  // namespace vf::detail
