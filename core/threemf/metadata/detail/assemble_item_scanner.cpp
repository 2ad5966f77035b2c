// A hand-written scanner with exactly the matches of the pattern in assemble_item_scanner.h,
// found in one left-to-right pass. A backtracking regular-expression engine finds the same
// matches but recurses per character and overflows its stack on long tags.

#include "core/threemf/metadata/detail/assemble_item_scanner.h"

#include <algorithm>
#include <optional>

namespace vf::threemf::detail {
namespace {

constexpr std::string_view kTagStart = "<assemble_item";
constexpr std::string_view kObjectID = "object_id=\"";
constexpr std::string_view kTransform = "transform=\"";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

struct TagMatch {
  AssembleItemMatch item;
  std::size_t end = 0;  // just past the closing quote of the value
};

// The pattern's match for a tag whose name starts at `start` (at the "<"), or none. Both [^>]*
// runs stay before the first ">" after the name, so both attributes must begin there; the
// value may run past it up to the next quote. The greedy runs take the last transform
// attribute with a non-empty value that has a closing quote, and the last object_id before it.
std::optional<TagMatch> matchTag(std::string_view text, std::size_t start, std::size_t lastQuote) {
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
  return TagMatch{{*digits, text.substr(value, valueEnd - value)}, valueEnd + 1};
}

}  // namespace

std::vector<AssembleItemMatch> findAssembleItems(std::string_view text) {
  std::vector<AssembleItemMatch> items;
  const std::size_t lastQuote = text.rfind('"');
  if (lastQuote == std::string_view::npos) return items;
  std::size_t position = 0;
  while (true) {
    const std::size_t start = text.find(kTagStart, position);
    if (start == std::string_view::npos) return items;
    if (const auto match = matchTag(text, start, lastQuote)) {
      items.push_back(match->item);
      position = match->end;
    } else {
      // Every later start inside this tag sees a part of the same region, so none matches.
      position = std::min(text.find('>', start), text.size());
    }
  }
}

}  // namespace vf::threemf::detail
