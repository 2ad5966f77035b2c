#pragma once
// Event-driven XML reading over expat under the rules of untrusted_xml.h: a document type
// declaration (and with it every entity declaration and external entity) is refused, an
// element deeper than the depth limit is refused, and expat itself refuses duplicate
// attributes and keeps its guard against entity amplification on.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/untrusted_xml.h"

namespace vf::xml {

class XmlEventSink {
 public:
  virtual ~XmlEventSink() = default;
  // `attributes` is expat's list: name, value, name, value, …, null.
  virtual void startElement(const char* name, const char** attributes) = 0;
  virtual void endElement(const char* name) = 0;
  // Text between tags, possibly in several pieces.
  virtual void characters(std::string_view) {}
};

struct XmlEventOptions {
  // With a separator, names of namespaced elements and attributes arrive as
  // "<uri><separator><local>"; without one, as written.
  std::optional<char> namespaceSeparator;
  std::size_t maxDepth = kMaxElementDepth;
};

struct XmlEventOutcome {
  bool complete = false;  // the whole document was read without error
  // Set when a rule refused the document rather than expat's well-formedness checks.
  std::optional<std::string> refusal;
  // The entity named by the first entity declaration, when that is what was refused.
  std::optional<std::string> declaredEntity;
  std::string description;  // what went wrong, in lower case; empty when complete
  std::size_t line = 0;     // 1-based, where the parse stopped
  std::size_t column = 0;   // 0-based, as expat counts
};

// Feeds the document's events to the sink. Everything reported before an error stays
// reported. An exception from the sink stops the parse and reaches the caller.
XmlEventOutcome readXmlEvents(std::string_view document, XmlEventSink& sink,
                              const XmlEventOptions& options = {});

}  // namespace vf::xml
