/*
 * Parses the relationships XML and walks the root's direct children in document order, stopping at
 * the first whose type matches and whose target resolves to a part name.
 */
#include "core/threemf/package/detail/relationships.h"

#include <pugixml.hpp>

#include "core/threemf/package/detail/number_text.h"
#include "core/threemf/package/detail/xml_names.h"
#include "core/threemf/package/package_reader.h"
#include "platform/xml/untrusted_xml.h"

namespace vf::threemf::detail {
namespace {

// Folds only A-Z, whatever the locale, so bytes outside ASCII must match exactly; the size check
// keeps b[i] in range.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> relationshipTarget(std::vector<std::byte> bytes, std::string_view type) {
  pugi::xml_document document;
  if (xml::loadUntrustedXml(document, bytes.data(), bytes.size(), pugi::parse_escapes)) {
    return std::nullopt;
  }
  const pugi::xml_node root = document.document_element();
  // Only local names are compared, so any prefix is accepted and the namespace URI is not checked.
  if (splitName(root.name()).local != "Relationships") return std::nullopt;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || splitName(child.name()).local != "Relationship") {
      continue;
    }
    if (!equalsIgnoringASCIICase(trimXMLSpace(child.attribute("Type").value()), type)) continue;
    // A matching relationship whose target does not resolve is passed over, so a later one can
    // still supply the part.
    if (std::optional<std::string> part = resolvePartName(child.attribute("Target").value(), "/")) {
      return part;
    }
  }
  return std::nullopt;
}

}  // namespace vf::threemf::detail
