#pragma once
// The loggers of the XS reading code: subsystem "com.tallowbrook.vistaform", one per category,
// made on first use.

#include "platform/log/logger.h"

namespace vf {

// Category "XSDisplayElements".
const log::Logger& xsDisplayElementsLog();

}  // namespace vf
