// The assemble transforms of the model settings, found by a hand-written scanner that gives
// exactly the matches of the pattern
//   <assemble_item[^>]*object_id="(\d+)"[^>]*transform="([^"]+)"
// (with ASCII digits for \d) in one left-to-right pass. A backtracking regular-expression
// engine would take the same matches, but overflows its stack on long tags.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/threemf/metadata/detail/metadata_numbers.h"
#include "core/threemf/metadata/plate_render_data.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::threemf {
namespace {

constexpr std::string_view kTagStart = "<assemble_item";
constexpr std::string_view kObjectID = "object_id=\"";
constexpr std::string_view kTransform = "transform=\"";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

struct AssembleMatch {
  std::string_view objectID;   // the digits
  std::string_view transform;  // the value, up to the next quote
  std::size_t end = 0;         // just past the closing quote of the value
};

// The pattern's match for a tag whose name starts at `start` (at the "<"), or none. Both [^>]*
// runs stay before the first ">" after the name, so both attributes must begin there; the
// value may run past it up to the next quote. The greedy runs take the last transform
// attribute with a non-empty value that has a closing quote, and the last object_id before it.
std::optional<AssembleMatch> matchTag(std::string_view text, std::size_t start,
                                      std::size_t lastQuote) {
  const std::size_t body = start + kTagStart.size();
  const std::size_t close = std::min(text.find('>', body), text.size());
  const std::string_view region = text.substr(body, close - body);

  std::optional<std::size_t> transformAt;  // offset in region of the chosen transform attribute
  for (std::size_t at = region.find(kTransform); at != std::string_view::npos;
       at = region.find(kTransform, at + 1)) {
    const std::size_t value = body + at + kTransform.size();
    if (value < text.size() && text[value] != '"' && lastQuote > value) transformAt = at;
  }
  if (!transformAt) return std::nullopt;

  std::optional<std::string_view> digits;
  for (std::size_t at = region.find(kObjectID); at != std::string_view::npos && at < *transformAt;
       at = region.find(kObjectID, at + 1)) {
    std::size_t end = at + kObjectID.size();
    while (end < region.size() && isDigit(region[end]))
      ++end;
    const bool closed = end < region.size() && region[end] == '"';
    if (closed && end > at + kObjectID.size() && end + 1 <= *transformAt) {
      digits = region.substr(at + kObjectID.size(), end - at - kObjectID.size());
    }
  }
  if (!digits) return std::nullopt;

  const std::size_t value = body + *transformAt + kTransform.size();
  const std::size_t valueEnd = text.find('"', value);
  return AssembleMatch{*digits, text.substr(value, valueEnd - value), valueEnd + 1};
}

// Twelve finite numbers cut at spaces only; pieces that are no number are left out before
// counting, and a non-finite number spoils the whole transform.
std::optional<TransformRows> transformRows(std::string_view value) {
  constexpr text::RealParseOptions anyReal{.allowLeadingPlus = true,
                                           .allowNonFinite = true,
                                           .allowOverflow = true,
                                           .allowUnderflow = true,
                                           .allowHexFloat = true};
  std::vector<double> numbers;
  while (!value.empty()) {
    const std::size_t cut = std::min(value.find(' '), value.size());
    if (const auto number = text::parseDouble(value.substr(0, cut), anyReal)) {
      if (!std::isfinite(*number)) return std::nullopt;
      numbers.push_back(*number);
      if (numbers.size() > 12) return std::nullopt;
    }
    value.remove_prefix(std::min(cut + 1, value.size()));
  }
  if (numbers.size() != 12) return std::nullopt;
  TransformRows rows{};
  for (std::size_t i = 0; i < 12; ++i)
    rows[i / 3][i % 3] = numbers[i];
  return rows;
}

}  // namespace

std::map<std::int64_t, TransformRows> parseAssembleTransforms(std::string_view modelSettings) {
  std::map<std::int64_t, TransformRows> transforms;
  if (!text::isValidUtf8(modelSettings)) return transforms;
  const std::size_t lastQuote = modelSettings.rfind('"');
  if (lastQuote == std::string_view::npos) return transforms;

  std::size_t position = 0;
  while (true) {
    const std::size_t start = modelSettings.find(kTagStart, position);
    if (start == std::string_view::npos) break;
    const auto match = matchTag(modelSettings, start, lastQuote);
    if (!match) {
      // Every later start inside this tag sees a part of the same region, so none matches.
      position = std::min(modelSettings.find('>', start), modelSettings.size());
      continue;
    }
    position = match->end;
    const auto objectID = detail::parseMetadataInteger(match->objectID);
    const auto rows = objectID ? transformRows(match->transform) : std::nullopt;
    if (rows) transforms.insert_or_assign(*objectID, *rows);
  }
  return transforms;
}

}  // namespace vf::threemf
