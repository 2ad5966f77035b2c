#pragma once
// An event-driven XML reader for the 3MF metadata readers, over platform/xml's expat reader:
// start-element, end-element and character events are handed to a handler as the text is read.
// Names arrive exactly as written (no namespace processing). Everything reported before an
// error stays reported, so a handler that keeps only completed elements keeps exactly what was
// complete before the error.
//
// Documents are untrusted and read under platform/xml's rules: a document type declaration,
// a duplicate attribute or elements nested too deep are errors.

#include <cstddef>
#include <optional>
#include <string_view>

namespace vf::threemf {

// The attributes of one start-element event, valid only during the event.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char* const* pairs) : pairs_(pairs) {}

  // The value of the attribute with exactly this name, or none.
  std::optional<std::string_view> find(std::string_view name) const;
  bool empty() const { return pairs_ == nullptr || pairs_[0] == nullptr; }

 private:
  const char* const* pairs_;  // name, value, name, value, …, null
};

class XmlEventHandler {
 public:
  virtual ~XmlEventHandler() = default;
  virtual void startElement(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  // Text between tags, possibly in several pieces.
  virtual void characters(std::string_view) {}
};

// Feeds the events of the document to the handler; true when the whole document was read
// without error. The bytes may be UTF-8, UTF-16 (with a byte-order mark) or a declared
// encoding expat knows (ISO-8859-1, US-ASCII).
// An exception from the handler stops the parse and reaches the caller.
bool parseXmlEvents(std::string_view document, XmlEventHandler& handler);

}  // namespace vf::threemf
