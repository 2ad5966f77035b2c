#include "core/threemf/metadata/xml_event_parser.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace vf::threemf {
namespace {

struct ParseState {
  XML_Parser parser;
  XmlEventHandler& handler;
  std::exception_ptr failure;  // a handler's exception, rethrown once expat has returned
};

ParseState& stateOf(void* userData) {
  return *static_cast<ParseState*>(userData);
}

// Exceptions never unwind through expat's frames: the parse stops and the exception is
// rethrown by parseXmlEvents.
template <typename Event>
void deliver(void* userData, Event&& event) {
  ParseState& state = stateOf(userData);
  try {
    event(state.handler);
  } catch (...) {
    state.failure = std::current_exception();
    XML_StopParser(state.parser, XML_FALSE);
  }
}

void onStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  deliver(userData,
          [&](XmlEventHandler& handler) { handler.startElement(name, XmlAttributes(attributes)); });
}

void onEnd(void* userData, const XML_Char* name) {
  deliver(userData, [&](XmlEventHandler& handler) { handler.endElement(name); });
}

void onCharacters(void* userData, const XML_Char* text, int length) {
  deliver(userData, [&](XmlEventHandler& handler) {
    handler.characters(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
  });
}

void onDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  XML_StopParser(stateOf(userData).parser, XML_FALSE);
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<std::string_view> XmlAttributes::find(std::string_view name) const {
  if (pairs_ == nullptr) return std::nullopt;
  for (const char* const* pair = pairs_; pair[0] != nullptr; pair += 2) {
    if (name == pair[0]) return std::string_view(pair[1]);
  }
  return std::nullopt;
}

bool parseXmlEvents(std::string_view document, XmlEventHandler& handler) {
  const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser) return false;
  ParseState state{parser.get(), handler, nullptr};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onCharacters);
  XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // expat takes lengths as int; feed large documents in pieces.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  do {
    const std::size_t size = std::min(document.size(), kChunk);
    const bool last = size == document.size();
    const auto status = XML_Parse(parser.get(), document.data(), static_cast<int>(size),
                                  last ? XML_TRUE : XML_FALSE);
    if (state.failure) std::rethrow_exception(state.failure);
    if (status != XML_STATUS_OK) return false;
    document.remove_prefix(size);
    if (last) return true;
  } while (true);
}

}  // namespace vf::threemf
