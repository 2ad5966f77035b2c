/*
 * Keeps a per-thread stack of animation settings, maps elapsed fractions to eased progress, and
 * supplies the time animations are measured with. Constructing a Transaction pushes a copy of the
 * enclosing settings and destroying it pops them, so the static setters and getters act on the
 * innermost one of the calling thread. The clock, by contrast, is shared by all threads and
 * guarded by a mutex.
 */
#include "platform/scene/transaction.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace vf::scene {

namespace {

struct Settings {
  double duration = 0;
  TimingFunction timing = TimingFunction::linear;
};

std::vector<Settings>& stack() {
  thread_local std::vector<Settings> transactions;
  return transactions;
}

// Evaluates the cubic Bezier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at the
// point whose x is `t`: Newton steps on x(s), then bisection if they do not converge.
double bezier(double x1, double y1, double x2, double y2, double t) {
  const auto curve = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  const auto slope = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
  };
  // The curve's x stays close to s, so t is a good first guess. For easeInEaseOut at t = 0.5,
  // x(0.5) is already 0.5 and the first pass returns y = 0.5.
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double error = curve(x1, x2, s) - t;
    if (std::abs(error) < 1e-9) return curve(y1, y2, s);
    const double d = slope(x1, x2, s);
    // A nearly flat x(s) would make the Newton step explode; easeOut has slope 0 at s = 0.
    if (std::abs(d) < 1e-9) break;
    s -= error / d;
    if (s < 0 || s > 1) break;
  }
  // Bisection cannot miss, because x(s) rises monotonically from 0 to 1 while x1 and x2 lie in [0,
  // 1].
  double lo = 0, hi = 1;
  s = t;
  while (hi - lo > 1e-9) {
    s = (lo + hi) / 2;
    (curve(x1, x2, s) < t ? lo : hi) = s;
  }
  return curve(y1, y2, (lo + hi) / 2);
}

std::mutex clockMutex;
std::shared_ptr<const std::function<double()>> installedClock;

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double evaluateTiming(TimingFunction function, double t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  switch (function) {
    case TimingFunction::linear:
      return t;
    case TimingFunction::easeIn:
      return bezier(0.42, 0, 1, 1, t);
    case TimingFunction::easeOut:
      return bezier(0, 0, 0.58, 1, t);
    case TimingFunction::easeInEaseOut:
      return bezier(0.42, 0, 0.58, 1, t);
  }
  return t;
}

void setAnimationClock(std::function<double()> clock) {
  // An empty function becomes a null pointer, which animationTime() reads as the steady clock.
  auto installed =
      clock ? std::make_shared<const std::function<double()>>(std::move(clock)) : nullptr;
  std::lock_guard lock(clockMutex);
  installedClock = std::move(installed);
}

double animationTime() {
  std::shared_ptr<const std::function<double()>> clock;
  {
    // Only the pointer is copied under the lock. The call runs outside it, so a clock may itself
    // install another, and a replaced one lives until its call returns.
    std::lock_guard lock(clockMutex);
    clock = installedClock;
  }
  return clock ? (*clock)() : monotonicSeconds();
}

Transaction::Transaction() {
  auto& transactions = stack();
  transactions.push_back(transactions.empty() ? Settings{} : transactions.back());
}

// Pops whatever is on top for this thread, so transactions must end in reverse order on the thread
// that began them.
Transaction::~Transaction() {
  stack().pop_back();
}

void Transaction::setAnimationDuration(double seconds) {
  if (auto& transactions = stack(); !transactions.empty()) transactions.back().duration = seconds;
}

double Transaction::animationDuration() {
  const auto& transactions = stack();
  return transactions.empty() ? 0.0 : transactions.back().duration;
}

void Transaction::setTimingFunction(TimingFunction function) {
  if (auto& transactions = stack(); !transactions.empty()) transactions.back().timing = function;
}

TimingFunction Transaction::timingFunction() {
  const auto& transactions = stack();
  return transactions.empty() ? TimingFunction::linear : transactions.back().timing;
}

}  // namespace vf::scene
