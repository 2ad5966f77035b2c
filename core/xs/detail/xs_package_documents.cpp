/*
 * Reads a package's two JSON documents. A missing project throws but an undecodable one gives
 * none, so callers can tell them apart; for the device both cases give none. Only decoding errors
 * are caught, so read failures reach the caller.
 */
#include "core/xs/detail/xs_package_documents.h"

#include <string>

#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"

namespace vf::detail {

std::optional<XSProjectDTO> readXSProjectDocument(XSPackage& package) {
  const auto bytes = package.readMember(xs_members::kProject, XSMemberKind::document);
  if (!bytes) throw XSReaderError::missingFile(std::string(xs_members::kProject));
  try {
    return decodeXSProject(*bytes);
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

std::optional<XSDeviceDTO> readXSDeviceDocument(XSPackage& package, const XSProjectDTO& project) {
  const auto bytes = XSReader::deviceData(project.activeDeviceId, package);
  if (!bytes) return std::nullopt;
  try {
    return decodeXSDevice(*bytes);
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

}  // namespace vf::detail
