// Feeds arbitrary bytes to the appcast parser, the release-notes text extraction and the
// version comparator (first line against the rest, which must order the same both ways).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/update/appcast.h"
#include "platform/update/release_notes.h"
#include "platform/update/update_check.h"
#include "platform/update/update_error.h"
#include "platform/update/version_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vf::update;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    Appcast feed = AppcastParser::parse(input);
    evaluateAppcast(feed, AppVersion{"1.0", "10"});
  } catch (const UpdateError&) {
  }
  plainTextFromHtml(input);

  std::size_t newline = input.find('\n');
  if (newline != std::string_view::npos) {
    std::string_view a = input.substr(0, newline);
    std::string_view b = input.substr(newline + 1);
    auto forward = compareVersions(a, b);
    auto backward = compareVersions(b, a);
    if ((forward < 0) != (backward > 0) || (forward == 0) != (backward == 0)) std::abort();
  }
  return 0;
}
