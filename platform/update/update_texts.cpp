/*
 * Turns the result of a check into the strings to display, filling version numbers into fixed
 * patterns.
 */
#include "platform/update/update_texts.h"

#include <vector>

namespace vf::update {

std::string fillPlaceholders(std::string_view pattern,
                             std::initializer_list<std::string_view> arguments) {
  std::vector<std::string_view> values(arguments);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      // "%1" takes values[0]. A number without an argument stays as written, and only one digit is
      // read, so "%12" is the first argument followed by "2". Inserted text is not scanned again,
      // so a '%' inside a version is harmless.
      if (index < values.size()) {
        out += values[index];
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

UpdateMessage updateMessage(const UpdateCheckResult& result, const AppVersion& current) {
  if (const UpdateAvailable* update = result.updateAvailable()) {
    return {texts::updateAvailable,
            fillPlaceholders(texts::updateAvailableDetail,
                             {update->shortVersion, current.shortVersion}),
            update->notes, update->link};
  }
  if (const UpToDate* upToDate = result.upToDate()) {
    return {texts::upToDate,
            fillPlaceholders(texts::upToDateDetail, {upToDate->newestVersion}),
            {},
            {}};
  }
  if (const CheckFailed* failed = result.failed())
    return {texts::checkFailed, {}, failed->message, {}};
  // NotConfigured is the one case left once the other three have been ruled out.
  return {texts::notConfigured, texts::notConfiguredDetail, {}, {}};
}

}  // namespace vf::update
