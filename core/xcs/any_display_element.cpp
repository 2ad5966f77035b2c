/*
 * Turns one JSON object into a typed element and describes it for diagnostics.
 * decodeAnyDisplayElement() reads the header for the kind, then decodeRecord() reads the same
 * object in full and the variant keeps the result. Questions common to all kinds are answered by
 * visiting the variant, so each record type must offer id, type and name members of the same form.
 */
#include "core/xcs/any_display_element.h"

#include "core/xcs/diagnostics.h"
#include "platform/text/unicode.h"

namespace vf::xcs {

namespace {

// A new kind needs a case here and in caseName(), and an alternative in Record.
AnyDisplayElement::Record decodeRecord(DisplayTypeName kind, const json::Value& value) {
  switch (kind) {
    case DisplayTypeName::path:
      return decodeDisplayPath(value);
    case DisplayTypeName::text:
      return decodeDisplayText(value);
    case DisplayTypeName::bitmap:
      return decodeDisplayBitmap(value);
    case DisplayTypeName::rect:
      return decodeDisplayRect(value);
    case DisplayTypeName::circle:
      return decodeDisplayCircle(value);
    case DisplayTypeName::text3d:
      return decodeDisplayText3D(value);
    case DisplayTypeName::model3d:
      return decodeDisplayModel3D(value);
    case DisplayTypeName::star:
      return decodeDisplayStar(value);
    case DisplayTypeName::regularPolygon:
      return decodeDisplayRegularPolygon(value);
    case DisplayTypeName::line:
      return decodeDisplayLine(value);
  }
  // Reached only by an enum value outside the listed cases; caseName() falls back to the path kind
  // in the same way.
  return decodeDisplayPath(value);
}

// The first `count` code points, whole.
std::string_view prefix(std::string_view text, std::size_t count) {
  std::size_t position = 0;
  // Each step moves position past one code point, so the cut never splits a multi-byte character:
  // two code points of "aéb" are three bytes. A shorter text comes back whole.
  for (std::size_t i = 0; i < count && position < text.size(); ++i) {
    text::decodeUtf8(text, position);
  }
  return text.substr(0, position);
}

}  // namespace

const std::string& AnyDisplayElement::id() const {
  // The return type is spelled out because a plain lambda would return a copy, leaving id() with a
  // dangling reference.
  return std::visit([](const auto& record) -> const std::string& { return record.id; }, record_);
}

DisplayTypeName AnyDisplayElement::type() const {
  return std::visit([](const auto& record) { return record.type; }, record_);
}

std::string_view caseName(DisplayTypeName kind) {
  switch (kind) {
    case DisplayTypeName::path:
      return "path";
    case DisplayTypeName::text:
      return "text";
    case DisplayTypeName::bitmap:
      return "bitmap";
    case DisplayTypeName::rect:
      return "rect";
    case DisplayTypeName::circle:
      return "circle";
    case DisplayTypeName::text3d:
      return "text3d";
    case DisplayTypeName::model3d:
      return "model3d";
    case DisplayTypeName::star:
      return "star";
    case DisplayTypeName::regularPolygon:
      return "regularPolygon";
    case DisplayTypeName::line:
      return "line";
  }
  return "path";
}

std::string summaryText(const AnyDisplayElement& element) {
  const std::string_view id = element.id();
  const std::string_view shortId = prefix(id, 8);
  std::string out(caseName(element.type()));
  out += "(id: " + json::quotedForMessage(shortId, 8);
  // The text ends with the closing quote here, so inserting one byte before the end puts the
  // ellipsis inside the quotes. An id of exactly 8 code points was not cut and gets none.
  if (shortId.size() < id.size()) out.insert(out.size() - 1, "…");
  // Gives a pointer to the record's own optional, which avoids copying a name that may be long
  // before it is capped.
  const auto* name = std::visit(
      [](const auto& record) -> const std::optional<std::string>* { return &record.name; },
      element.record());
  if (*name) out += ", name: " + json::quotedForMessage(**name, 48);
  out += ")";
  return out;
}

AnyDisplayElement decodeAnyDisplayElement(const json::Value& value) {
  try {
    const DisplayType header = decodeDisplayType(value);
    return AnyDisplayElement(decodeRecord(header.type, value));
  } catch (const json::DecodingError& error) {
    // A printed line does not prove that the load failed: decodeDisplays() catches this error from
    // an array and tries again.
    printDiagnosticLine(error.description());
    throw;
  }
}

}  // namespace vf::xcs
