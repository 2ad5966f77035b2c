#pragma once
// A scene: a root node and an optional background colour (transparent when unset).

#include <memory>
#include <optional>

#include "platform/base/color.h"
#include "platform/scene/node.h"

namespace vf::scene {

class Scene {
 public:
  static std::shared_ptr<Scene> make() { return std::make_shared<Scene>(); }

  const std::shared_ptr<Node>& rootNode() const { return root_; }
  std::optional<Color> background;

  // True while any node of the scene has a running implicit animation.
  bool hasActiveAnimations() const;

 private:
  std::shared_ptr<Node> root_ = Node::make();
};

}  // namespace vf::scene
