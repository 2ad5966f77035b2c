#include "ui/stall_trace.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/log/logger.h"
#include "platform/text/number_formatting.h"

namespace vf {

void traceEventLoopStalls(QObject& owner, std::chrono::milliseconds threshold) {
  if (!log::tracingEnabled()) return;
  // A short timer fires as soon as the loop is free; a gap between firings is a stall.
  auto* timer = new QTimer(&owner);
  timer->setInterval(2);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [clock, threshold] {
    static const log::Logger logger("com.tallowbrook.vistaform", "EventLoop");
    const double gap = static_cast<double>(clock->nsecsElapsed()) / 1e6;
    clock->restart();
    if (gap > static_cast<double>(threshold.count())) {
      logger.notice("event loop stalled " + text::formatFixed(gap, 1) + " ms");
    }
  });
  timer->start();
}

}  // namespace vf
