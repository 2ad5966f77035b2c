#include "core/xcs/xcs_scene_budget.h"

#include <algorithm>
#include <string>

#include "core/xcs/diagnostics.h"

namespace vf {

std::size_t XCSSceneBudget::takeTextCharacters(std::size_t wanted) {
  const std::size_t granted = std::min(wanted, textLeft_);
  textLeft_ -= granted;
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
