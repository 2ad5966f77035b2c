/*
 * Gives each live node its geometry for the chosen colour mode and compacts the entry list in the
 * same pass.
 */
#include "core/viewer/scene_color_controller.h"

#include <string>

#include "core/viewer/timing.h"
#include "platform/concurrency/main_queue.h"

namespace vf {

void SceneColorController::applyColorMode(ColorMode mode) {
  const Timing timing("recolorOnly mode=" + std::string(toString(mode)));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    concurrency::assertMainThread("SceneColorController.applyColorMode");
    auto& entry = entries[i];
    const auto node = entry.node.lock();
    if (!node) continue;
    node->setGeometry(mode == ColorMode::fullColor ? entry.fullColorGeometry
                                                   : entry.objectColorGeometry);
    // Skips moving an entry onto itself. With entry 1 of 3 gone, entry 2 moves to slot 1 and the
    // resize leaves 2.
    if (kept != i) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.resize(kept);
  timing.end();
}

}  // namespace vf
