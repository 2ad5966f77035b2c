/*
 * Meters what one scene may still draw, from three separate pools: text characters, path points
 * and characters of path data. A request is checked against what is left and, if granted,
 * subtracted. Text is cut to the part that fits, while path requests are granted whole or refused.
 * Each refusal or cut goes through a flag per pool, so the callback hears of a limit once.
 */
#include "core/laser/scene_budget.h"

#include <algorithm>
#include <cmath>

#include "platform/text/unicode.h"

namespace vf {

std::size_t textCharacterCost(double fontSize) {
  if (!std::isfinite(fontSize) || fontSize <= kTextPointsAtCharacterCost) return 1;
  // For example, 250 points gives sqrt(2.5), about 1.58, so each character costs 2.
  const double cost = std::ceil(std::sqrt(fontSize / kTextPointsAtCharacterCost));
  // Capping comes before the cast, since converting a double beyond the range of size_t is
  // undefined.
  constexpr auto kMaxCost = static_cast<double>(kMaxSceneTextCharacters + 1);
  return static_cast<std::size_t>(std::min(cost, kMaxCost));
}

std::size_t LaserSceneBudget::takeTextCharacters(std::size_t wanted, double fontSize) {
  const std::size_t cost = textCharacterCost(fontSize);
  // The division rounds down, so the subtraction below cannot wrap: with 7 left at cost 2, 3 are
  // granted and 1 stays.
  const std::size_t granted = std::min(wanted, textLeft_ / cost);
  textLeft_ -= granted * cost;
  if (granted < wanted) noteTextLimit();
  return granted;
}

std::string LaserSceneBudget::takeText(const std::string& shown, bool uppercase, double fontSize) {
  std::string text = uppercase ? text::uppercased(shown) : shown;
  if (text::trimWhitespaceAndNewlines(text).empty()) return {};
  const std::size_t length = text::utf8CodePointCount(text);
  const std::size_t granted = takeTextCharacters(length, fontSize);
  if (granted == 0) return {};
  if (granted < length) text = std::string(text::prefixCodePoints(text, granted));
  return text;
}

bool LaserSceneBudget::allowsPathData(std::size_t characters) {
  // Dividing the points left avoids the overflow that multiplying `characters` could cause. No
  // points are taken here; takePathPoints does that.
  if (characters > pointsLeft_ / kMaxPathPointsPerCharacter) {
    notePointLimit();
    return false;
  }
  if (characters > pathDataLeft_) {
    notePathDataLimit();
    return false;
  }
  pathDataLeft_ -= characters;
  return true;
}

bool LaserSceneBudget::takePathPoints(std::size_t count) {
  if (count > pointsLeft_) {
    notePointLimit();
    return false;
  }
  pointsLeft_ -= count;
  return true;
}

void LaserSceneBudget::noteOnce(bool& noted, const std::string& line) {
  if (noted) return;
  noted = true;
  if (note_) note_(line);
}

void LaserSceneBudget::noteTextLimit() {
  noteOnce(textNoted_, "text limit of " + std::to_string(textLimit_) +
                           " characters reached — further text is cut");
}

void LaserSceneBudget::notePointLimit() {
  noteOnce(pointsNoted_, "path limit of " + std::to_string(pointLimit_) +
                             " points reached — further paths are left out");
}

void LaserSceneBudget::notePathDataLimit() {
  noteOnce(pathDataNoted_, "path data limit of " + std::to_string(pathDataLimit_) +
                               " characters reached — further paths are left out");
}

}  // namespace vf
