#pragma once
// The implicit animation a node runs for its position or its orientation.

#include "platform/scene/node.h"
#include "platform/scene/transaction.h"

namespace vf::scene {

struct Node::Animation {
  Vec3 fromPosition{0.0f};
  Quat fromOrientation{1.0f, 0.0f, 0.0f, 0.0f};
  double start = 0;
  double duration = 0;
  TimingFunction timing = TimingFunction::linear;

  bool finishedAt(double now) const { return now >= start + duration; }
  // Eased progress in [0, 1] at `now`.
  double progressAt(double now) const {
    if (finishedAt(now)) return 1.0;
    return evaluateTiming(timing, (now - start) / duration);
  }
};

}  // namespace vf::scene
