/*
 * Parses XML into a pugixml tree and then checks the finished tree for what pugixml lets pass:
 * document type declarations, repeated attributes and deep nesting. loadUntrustedXml() parses
 * first, and checkTree() visits the nodes in document order and returns the first refusal. A tree
 * that breaks a rule is emptied before the caller gets the refusal.
 */
#include "platform/xml/untrusted_xml.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace vf::xml {
namespace {

std::string quoted(const char* name) {
  return "\u201c" + std::string(name) + "\u201d";
}

// The first attribute of the element whose name an earlier attribute already has. Elements
// with many attributes are checked through a set, so that no element costs quadratic time.
pugi::xml_attribute repeatedAttribute(const pugi::xml_node& element) {
  constexpr std::size_t kPairwiseMost = 16;
  std::size_t count = 0;
  // Counting stops at 17, which is enough to choose the method. Up to 16 attributes need at most
  // 120 name comparisons and no allocation.
  for (pugi::xml_attribute a = element.first_attribute(); a && count <= kPairwiseMost;
       a = a.next_attribute()) {
    ++count;
  }
  if (count <= kPairwiseMost) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      for (pugi::xml_attribute b = element.first_attribute(); b != a; b = b.next_attribute()) {
        if (std::strcmp(a.name(), b.name()) == 0) return a;
      }
    }
    return {};
  }
  // The views point at names held by the document, which does not change during the check.
  std::unordered_set<std::string_view> seen;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (!seen.insert(a.name()).second) return a;
  }
  return {};
}

// Walks the tree without recursion, so that depth itself costs no stack.
std::optional<XmlRefusal> checkTree(const pugi::xml_document& document, std::size_t maxDepth) {
  pugi::xml_node node = document.first_child();
  // Level of `node`, where the document's own children are at 1. It rises on each step to a child
  // and falls on each step to a parent.
  std::size_t depth = 1;
  while (node) {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_doctype) {
      return XmlRefusal{node.offset_debug(), "the document has a document type declaration"};
    }
    if (type == pugi::node_element) {
      // Only elements are measured, so text inside an element at the deepest allowed level is
      // accepted.
      if (depth > maxDepth) {
        return XmlRefusal{node.offset_debug(),
                          "elements nest deeper than " + std::to_string(maxDepth) + " levels"};
      }
      if (const pugi::xml_attribute repeated = repeatedAttribute(node)) {
        return XmlRefusal{node.offset_debug(), "duplicate attribute " + quoted(repeated.name())};
      }
      if (node.first_child()) {
        node = node.first_child();
        ++depth;
        continue;
      }
    }
    // Climbs until a node has a next sibling. In "<a><b/></a>" the walk goes from b at level 2 up
    // to a and then to the document, which ends it.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == document) return std::nullopt;
    }
    if (node) node = node.next_sibling();
  }
  return std::nullopt;
}

}  // namespace

std::optional<XmlRefusal> loadUntrustedXml(pugi::xml_document& document, void* contents,
                                           std::size_t size, unsigned options,
                                           pugi::xml_encoding encoding, std::size_t maxDepth) {
  // Without parse_doctype pugixml skips a declaration silently, and checkTree would have no node
  // to refuse.
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(contents, size, options | pugi::parse_doctype, encoding);
  if (!parsed) return XmlRefusal{parsed.offset, parsed.description()};
  std::optional<XmlRefusal> refusal = checkTree(document, maxDepth);
  if (refusal) document.reset();
  return refusal;
}

}  // namespace vf::xml
