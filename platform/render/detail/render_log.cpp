/*
 * Sends the renderer's problems as errors to one logger, built on the first call.
 */
#include "platform/render/detail/render_log.h"

#include "platform/log/logger.h"

namespace vf::render::detail {

void logRenderProblem(std::string_view message) {
  static const log::Logger logger("com.tallowbrook.vistaform", "Renderer");
  logger.error(message);
}

}  // namespace vf::render::detail
