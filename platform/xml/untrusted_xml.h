#pragma once
// The rules every XML reader applies to the documents it is given, which are all untrusted:
//   - a document type declaration is refused, so no DTD, no entity declaration and no external
//     entity is ever read; only the predefined entities and character references are decoded;
//   - an element with two attributes of one name is refused, as XML requires;
//   - elements nest at most kMaxElementDepth deep.
// DOM readers parse with loadUntrustedXml (pugixml), event readers with readXmlEvents
// (expat_reader.h); both apply the same rules.

#include <cstddef>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace vf::xml {

inline constexpr std::size_t kMaxElementDepth = 256;

// Why a document was refused: the byte offset of the fault (as far as it is known) and a
// short lower-case description, e.g. "duplicate attribute “x”".
struct XmlRefusal {
  std::ptrdiff_t offset = 0;
  std::string description;
};

// Parses the buffer in place with pugixml's `options` (pugi::parse_doctype is added to see a
// declaration) and checks the document against the rules above. None when the document is
// accepted; the document then holds it. The buffer must outlive the document.
std::optional<XmlRefusal> loadUntrustedXml(pugi::xml_document& document, void* contents,
                                           std::size_t size, unsigned options,
                                           pugi::xml_encoding encoding = pugi::encoding_auto,
                                           std::size_t maxDepth = kMaxElementDepth);

}  // namespace vf::xml
