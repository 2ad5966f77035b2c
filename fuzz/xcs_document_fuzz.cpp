// XCS documents from arbitrary bytes: decoding ends with a document or XCSParseError, every
// printed line stays short (no payload is ever repeated), and a decoded document keeps its
// invariants (each element's record matches its kind, summaries are bounded).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkDocument(const vf::xcs::DocumentDTO& document) {
  for (const auto& canvas : document.canvas) {
    check(canvas.title.has_value());
    for (const auto& element : canvas.displays) {
      check(element.record().index() == static_cast<std::size_t>(element.type()));
      check(vf::xcs::summaryText(element).size() <= 200);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vf::xcs::DiagnosticLineCapture capture;
  try {
    checkDocument(vf::decodeXCSDocument(bytes));
  } catch (const vf::XCSParseError&) {
    check(!capture.lines().empty());
  }
  for (const auto& line : capture.lines())
    check(line.size() <= 1024);
  return 0;
}
