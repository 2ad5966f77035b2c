#pragma once
// Implicit animation of node positions and orientations, as the platform's transactions do:
// inside a Transaction whose duration is positive, setting a node's position or orientation
// starts an animation from the value currently on screen (the presentation value) to the new
// value. The animation always aims at the node's current model value, so a later set without
// animation re-targets a running animation instead of cutting it short.
// Transactions are per thread; scenes on screen are changed on the GUI thread only.

#include <functional>

namespace vf::scene {

enum class TimingFunction { linear, easeIn, easeOut, easeInEaseOut };

// Progress in [0, 1] for elapsed fraction t in [0, 1]. easeInEaseOut is the cubic Bezier with
// control points (0.42, 0) and (0.58, 1); easeIn (0.42, 0)-(1, 1); easeOut (0, 0)-(0.58, 1).
double evaluateTiming(TimingFunction function, double t);

// The clock animations are measured with, in seconds (monotonic). Tests install their own;
// an empty function restores the steady clock.
void setAnimationClock(std::function<double()> clock);
double animationTime();

// Begins a transaction on construction and commits it on destruction. Nested transactions
// start with the enclosing one's settings (the outermost with duration 0, linear). Outside
// any transaction the duration is 0 and the setters have no effect.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  static void setAnimationDuration(double seconds);
  static double animationDuration();
  static void setTimingFunction(TimingFunction function);
  static TimingFunction timingFunction();
};

}  // namespace vf::scene
