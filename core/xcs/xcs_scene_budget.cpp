#include "core/xcs/xcs_scene_budget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/xcs/diagnostics.h"

namespace vf {

std::size_t textCharacterCost(double fontSize) {
  if (!std::isfinite(fontSize) || fontSize <= kTextPointsAtCharacterCost) return 1;
  const double cost = std::ceil(std::sqrt(fontSize / kTextPointsAtCharacterCost));
  constexpr auto kMaxCost = static_cast<double>(kMaxSceneTextCharacters + 1);
  return static_cast<std::size_t>(std::min(cost, kMaxCost));
}

std::size_t XCSSceneBudget::takeTextCharacters(std::size_t wanted, double fontSize) {
  const std::size_t cost = textCharacterCost(fontSize);
  const std::size_t granted = std::min(wanted, textLeft_ / cost);
  textLeft_ -= granted * cost;
  if (granted < wanted) noteTextLimit();
  return granted;
}

bool XCSSceneBudget::allowsPathData(std::size_t characters) {
  if (characters <= pointsLeft_ / kMaxPathPointsPerCharacter) return true;
  notePointLimit();
  return false;
}

bool XCSSceneBudget::takePathPoints(std::size_t count) {
  if (count > pointsLeft_) {
    notePointLimit();
    return false;
  }
  pointsLeft_ -= count;
  return true;
}

void XCSSceneBudget::noteTextLimit() {
  if (textNoted_) return;
  textNoted_ = true;
  xcs::printDiagnosticLine("[XCS] text limit of " + std::to_string(textLimit_) +
                           " characters reached — further text is cut");
}

void XCSSceneBudget::notePointLimit() {
  if (pointsNoted_) return;
  pointsNoted_ = true;
  xcs::printDiagnosticLine("[XCS] path limit of " + std::to_string(pointLimit_) +
                           " points reached — further paths are left out");
}

}  // namespace vf
