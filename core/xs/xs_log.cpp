/*
 * Hands out one shared logger whose function-local static is initialised thread-safely.
 */
#include "core/xs/xs_log.h"

namespace vf {

const log::Logger& xsDisplayElementsLog() {
  static const log::Logger logger("com.tallowbrook.vistaform", "XSDisplayElements");
  return logger;
}

}  // namespace vf
