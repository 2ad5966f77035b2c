#pragma once
// With tracing on (VISTAFORM_TRACE=1): a line for every stretch the GUI thread's event loop
// could not answer for longer than the threshold, "event loop stalled 123.4 ms", so a user's
// wait for a click on a heavy file can be read off the log. Off, it does nothing.

#include <chrono>

class QObject;

namespace vf {

// Watches the calling thread's event loop for as long as `owner` lives.
void traceEventLoopStalls(QObject& owner,
                          std::chrono::milliseconds threshold = std::chrono::milliseconds(50));

}  // namespace vf
