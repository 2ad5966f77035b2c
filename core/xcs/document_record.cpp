/*
 * Turns the bytes of an XCS file into a DocumentDTO. The byte-span overload passes its bytes on as
 * text to the other one, which parses them, decodes the root and replaces a json::DecodingError
 * with XCSParseError.
 */
#include "core/xcs/document_record.h"

#include "core/xcs/diagnostics.h"

namespace vf::xcs {

DocumentDTO decodeDocument(const json::Value& value) {
  const json::ObjectReader object(value);
  DocumentDTO document;
  document.canvasId = object.string("canvasId");
  document.canvas = object.required("canvas", json::arrayOf(decodeCanvas));
  document.extId = object.string("extId");
  document.extName = object.string("extName");
  document.version = object.string("version");
  document.device = object.required("device", decodeDevice);
  return document;
}

}  // namespace vf::xcs

namespace vf {

std::optional<std::string> XCSParseError::errorDescription() const {
  return "The XCS file does not contain valid JSON.";
}

std::string XCSParseError::debugName() const {
  return "XCSParseError.invalidJSON";
}

xcs::DocumentDTO decodeXCSDocument(std::string_view bytes) {
  try {
    const json::Document json(bytes);
    const json::Value root = json.root();
    return xcs::decodeDocument(root);
  } catch (const json::DecodingError& error) {
    // Printed before the throw because XCSParseError carries only its kind, so the cause would
    // otherwise be lost. Well-formed JSON without "device" ends here too, as invalidJSON.
    xcs::printDiagnosticLine("Error: " + error.description());
    throw XCSParseError(XCSParseError::Kind::invalidJSON);
  }
}

xcs::DocumentDTO decodeXCSDocument(std::span<const std::byte> bytes) {
  return decodeXCSDocument(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vf
