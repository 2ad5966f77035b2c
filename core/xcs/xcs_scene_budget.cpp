/*
 * Gives the shared laser scene budget a line printer that puts "[XCS] " before each limit line,
 * whether or not caps are passed in.
 */
#include "core/xcs/xcs_scene_budget.h"

#include <string>

#include "core/xcs/diagnostics.h"

namespace vf {
namespace {

void printLimitLine(const std::string& line) {
  xcs::printDiagnosticLine("[XCS] " + line);
}

}  // namespace

XCSSceneBudget::XCSSceneBudget() : LaserSceneBudget(printLimitLine) {}

XCSSceneBudget::XCSSceneBudget(std::size_t textCharacters, std::size_t pathPoints)
    : LaserSceneBudget(textCharacters, pathPoints, printLimitLine) {}

}  // namespace vf
