/*
 * Runs expat over a document and passes its element and text events to a sink, while refusing
 * document type declarations and nesting that is too deep. readXmlEvents() registers the callbacks
 * and feeds the text in pieces; the callbacks share one ReadState through expat's user data
 * pointer. A refusal or a sink's exception is recorded there and stops the parser, and
 * readXmlEvents() acts on it once XML_Parse has returned. deliver() stands between the callbacks
 * and the sink, so nothing more reaches the sink after either of them.
 */
#include "platform/xml/expat_reader.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

namespace vf::xml {
namespace {

// Lives on the stack of readXmlEvents for the whole parse; expat holds a plain pointer to it, so
// it must not move or end before the last XML_Parse call.
struct ReadState {
  XML_Parser parser;
  XmlEventSink& sink;
  std::size_t maxDepth;
  std::size_t depth = 0;
  std::optional<std::string> refusal;
  std::optional<std::string> declaredEntity;
  std::exception_ptr failure;  // a sink's exception, rethrown once expat has returned
};

ReadState& stateOf(void* userData) {
  return *static_cast<ReadState*>(userData);
}

// The first reason is kept, since a later callback may refuse again before the parser has come to
// a halt.
void refuse(ReadState& state, std::string why) {
  if (!state.refusal) state.refusal = std::move(why);
  XML_StopParser(state.parser, XML_FALSE);
}

// Exceptions never unwind through expat's frames: the parse stops and the exception is
// rethrown by readXmlEvents.
template <typename Event>
void deliver(ReadState& state, Event&& event) {
  // Expat may still make a callback after XML_StopParser, for example the end of an empty element,
  // so events are dropped here too.
  if (state.failure || state.refusal) return;
  try {
    event(state.sink);
  } catch (...) {
    state.failure = std::current_exception();
    XML_StopParser(state.parser, XML_FALSE);
  }
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  ReadState& state = stateOf(userData);
  // The root counts as level 1. With a limit of 256, an element at level 256 is delivered and one
  // at level 257 is refused before the sink hears of it.
  if (++state.depth > state.maxDepth) {
    return refuse(state, "elements nest deeper than " + std::to_string(state.maxDepth) + " levels");
  }
  deliver(state, [&](XmlEventSink& sink) { sink.startElement(name, attributes); });
}

void XMLCALL onEnd(void* userData, const XML_Char* name) {
  ReadState& state = stateOf(userData);
  // Counted down even when the event is not delivered, to match the increment in onStart.
  --state.depth;
  deliver(state, [&](XmlEventSink& sink) { sink.endElement(name); });
}

void XMLCALL onCharacters(void* userData, const XML_Char* text, int length) {
  deliver(stateOf(userData), [&](XmlEventSink& sink) {
    sink.characters(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
  });
}

// A declaration naming an external subset is refused at once; one with an internal subset is
// refused at its end, unless an entity declaration inside was refused first (and named).
void XMLCALL onDoctypeStart(void* userData, const XML_Char*, const XML_Char* systemID,
                            const XML_Char* publicID, int) {
  if (systemID != nullptr || publicID != nullptr) {
    refuse(stateOf(userData), "the document refers to an external document type");
  }
}

void XMLCALL onDoctypeEnd(void* userData) {
  refuse(stateOf(userData), "the document has a document type declaration");
}

void XMLCALL onEntityDeclaration(void* userData, const XML_Char* name, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
  ReadState& state = stateOf(userData);
  // Set only while nothing has been refused, so the name always belongs to the refusal that is
  // reported. Once an external document type was refused, entities declared after it are not
  // named.
  if (!state.refusal) state.declaredEntity = name;
  refuse(state, "the document declares the entity \u201c" + std::string(name) + "\u201d");
}

// Never reached while parameter entities are off and declarations are refused; refusing
// here keeps it so should either change.
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                             const XML_Char*) {
  return XML_STATUS_ERROR;
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Must run while the parser is alive, as the error text and position come from it. After a refusal
// expat itself knows only that the parse was aborted, so the recorded reason takes the place of
// its text.
XmlEventOutcome outcomeOf(const ReadState& state, bool complete) {
  XmlEventOutcome outcome;
  outcome.complete = complete && !state.refusal;
  outcome.refusal = state.refusal;
  outcome.declaredEntity = state.declaredEntity;
  if (!outcome.complete) {
    outcome.description =
        state.refusal ? *state.refusal : XML_ErrorString(XML_GetErrorCode(state.parser));
    outcome.line = static_cast<std::size_t>(XML_GetCurrentLineNumber(state.parser));
    outcome.column = static_cast<std::size_t>(XML_GetCurrentColumnNumber(state.parser));
  }
  return outcome;
}

}  // namespace

XmlEventOutcome readXmlEvents(std::string_view document, XmlEventSink& sink,
                              const XmlEventOptions& options) {
  const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
      options.namespaceSeparator ? XML_ParserCreateNS(nullptr, *options.namespaceSeparator)
                                 : XML_ParserCreate(nullptr));
  // Expat returns null here when it cannot allocate the parser.
  if (!parser) throw std::bad_alloc();
  ReadState state{parser.get(), sink, options.maxDepth, 0, std::nullopt, std::nullopt, nullptr};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onCharacters);
  XML_SetDoctypeDeclHandler(parser.get(), onDoctypeStart, onDoctypeEnd);
  XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
  XML_SetExternalEntityRefHandler(parser.get(), onExternalEntity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // expat takes lengths as int; large documents go in pieces.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (;;) {
    const std::size_t size = std::min(document.size(), kChunk);
    // A document of exactly kChunk bytes is sent as one final piece; one of 2.5 MiB goes as 1, 1
    // and 0.5 MiB. An empty document still makes one final call, in which expat reports that there
    // is no element.
    const bool last = size == document.size();
    const auto status = XML_Parse(parser.get(), document.data(), static_cast<int>(size),
                                  last ? XML_TRUE : XML_FALSE);
    // Checked before the status, because stopping for a sink's exception also makes XML_Parse
    // return an error, and the caller would get an outcome instead of the exception.
    if (state.failure) std::rethrow_exception(state.failure);
    if (status != XML_STATUS_OK || state.refusal) return outcomeOf(state, false);
    document.remove_prefix(size);
    if (last) return outcomeOf(state, true);
  }
}

}  // namespace vf::xml
