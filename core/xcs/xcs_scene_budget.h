#pragma once
// The budget of one XCS scene: the shared laser scene budget, whose limit lines are printed
// with the "[XCS] " prefix.

#include <cstddef>

#include "core/laser/scene_budget.h"

namespace vf {

class XCSSceneBudget : public LaserSceneBudget {
 public:
  XCSSceneBudget();
  XCSSceneBudget(std::size_t textCharacters, std::size_t pathPoints);
};

}  // namespace vf
