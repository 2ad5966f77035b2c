/*
 * Builds a map from object ID to a four-by-three table of numbers out of the assemble-item tags in
 * the model settings. The scanner yields text views for each tag; the ID is parsed first, and the
 * transform text only when the ID is valid. A tag that fails either step is dropped and the rest
 * still count.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/threemf/metadata/detail/assemble_item_scanner.h"
#include "core/threemf/metadata/detail/metadata_numbers.h"
#include "core/threemf/metadata/plate_render_data.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::threemf {
namespace {

// Twelve finite numbers cut at spaces only; pieces that are no number are left out before
// counting, and a non-finite number spoils the whole transform.
std::optional<TransformRows> transformRows(std::string_view value) {
  // Non-finite and overflowing numbers must parse here so that the check below can reject the
  // transform; otherwise they would be skipped like stray words.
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
    // Without a further space, cut equals the size, and the clamp keeps remove_prefix within the
    // view.
    value.remove_prefix(std::min(cut + 1, value.size()));
  }
  if (numbers.size() != 12) return std::nullopt;
  TransformRows rows{};
  // Fills row by row: number 7, counted from zero, lands in row 2, column 1.
  for (std::size_t i = 0; i < 12; ++i)
    rows[i / 3][i % 3] = numbers[i];
  return rows;
}

}  // namespace

std::map<std::int64_t, TransformRows> parseAssembleTransforms(std::string_view modelSettings) {
  std::map<std::int64_t, TransformRows> transforms;
  if (!text::isValidUtf8(modelSettings)) return transforms;

  for (const auto& item : detail::findAssembleItems(modelSettings)) {
    const auto objectID = detail::parseMetadataInteger(item.objectID);
    const auto rows = objectID ? transformRows(item.transform) : std::nullopt;
    // A later valid tag replaces an earlier one with the same ID; an invalid one leaves it alone.
    if (rows) transforms.insert_or_assign(*objectID, *rows);
  }
  return transforms;
}

}  // namespace vf::threemf
