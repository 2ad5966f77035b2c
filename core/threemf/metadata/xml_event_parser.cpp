/*
 * Passes the events of the platform's expat reader on to an XmlEventHandler, wrapping the raw
 * attribute array in XmlAttributes on the way.
 */
#include "core/threemf/metadata/xml_event_parser.h"

#include "platform/xml/expat_reader.h"

namespace vf::threemf {
namespace {

class SinkAdaptor : public xml::XmlEventSink {
 public:
  explicit SinkAdaptor(XmlEventHandler& handler) : handler_(handler) {}
  void startElement(const char* name, const char** attributes) override {
    handler_.startElement(name, XmlAttributes(attributes));
  }
  void endElement(const char* name) override { handler_.endElement(name); }
  void characters(std::string_view text) override { handler_.characters(text); }

 private:
  // Borrowed: the adaptor lives only for one parseXmlEvents call, within the handler's lifetime.
  XmlEventHandler& handler_;
};

}  // namespace

std::optional<std::string_view> XmlAttributes::find(std::string_view name) const {
  if (pairs_ == nullptr) return std::nullopt;
  // Names and values alternate, so the step is two and only name slots are tested for the closing
  // null.
  for (const char* const* pair = pairs_; pair[0] != nullptr; pair += 2) {
    if (name == pair[0]) return std::string_view(pair[1]);
  }
  return std::nullopt;
}

bool parseXmlEvents(std::string_view document, XmlEventHandler& handler) {
  SinkAdaptor sink(handler);
  return xml::readXmlEvents(document, sink).complete;
}

}  // namespace vf::threemf
