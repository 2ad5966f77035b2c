#pragma once
// Switches a loaded scene between object colour and full colour in place by swapping node
// geometries. Entries hold their nodes weakly; entries whose node is gone are dropped.
// Used on the main thread only.

#include <memory>
#include <vector>

#include "core/viewer/color_mode.h"
#include "platform/scene/geometry.h"
#include "platform/scene/node.h"

namespace vf {

struct SceneColorEntry {
  std::weak_ptr<scene::Node> node;
  std::shared_ptr<scene::Geometry> objectColorGeometry;
  std::shared_ptr<scene::Geometry> fullColorGeometry;
};

class SceneColorController {
 public:
  SceneColorController() = default;
  explicit SceneColorController(std::vector<SceneColorEntry> initialEntries)
      : entries(std::move(initialEntries)) {}

  std::vector<SceneColorEntry> entries;

  // Sets every live entry's node to the geometry of `mode`, forgets entries whose node is gone
  // (keeping the order of the rest) and prints the "recolorOnly mode=…" stopwatch line.
  void applyColorMode(ColorMode mode);
};

}  // namespace vf
