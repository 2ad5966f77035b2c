// Node identity, content, hierarchy, lookup, bounds and cloning. Transforms, look-at and
// implicit animation are in node_transform.cpp.

#include "platform/scene/node.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/detail/node_animation.h"
#include "platform/scene/revision.h"

namespace vf::scene {

std::shared_ptr<Node> Node::make(std::string name) {
  auto node = std::make_shared<Node>();
  node->name_ = std::move(name);
  return node;
}

std::shared_ptr<Node> Node::make(std::shared_ptr<Geometry> geometry) {
  auto node = std::make_shared<Node>();
  node->geometry_ = std::move(geometry);
  return node;
}

Node::Node() = default;

// Defined here because destroying the unique_ptr<Animation> members needs the complete type, which
// node.h only forward-declares.
Node::~Node() = default;

// Like the content setters below, stores first and then bumps the revision, even when the value is
// unchanged.
void Node::setName(std::string name) {
  name_ = std::move(name);
  bumpRevision();
}

void Node::setGeometry(std::shared_ptr<Geometry> geometry) {
  geometry_ = std::move(geometry);
  bumpRevision();
}

void Node::setLight(std::shared_ptr<Light> light) {
  light_ = std::move(light);
  bumpRevision();
}

void Node::setCamera(std::shared_ptr<Camera> camera) {
  camera_ = std::move(camera);
  bumpRevision();
}

void Node::setHidden(bool hidden) {
  hidden_ = hidden;
  bumpRevision();
}

void Node::setOpacity(double opacity) {
  opacity_ = opacity;
  bumpRevision();
}

void Node::setRenderingOrder(int order) {
  renderingOrder_ = order;
  bumpRevision();
}

// --- hierarchy

void Node::addChildNode(std::shared_ptr<Node> child) {
  // An index past the end is enough to append, since insertChildNode clamps it after detaching the
  // child.
  insertChildNode(std::move(child), children_.size() + 1);
}

void Node::insertChildNode(std::shared_ptr<Node> child, std::size_t index) {
  if (!child) throw std::invalid_argument("node: null child");
  // A node may not become its own descendant: the cycle would never be freed and every
  // traversal would loop.
  for (const Node* n = this; n != nullptr; n = n->parent_.lock().get())
    if (n == child.get()) throw std::invalid_argument("node: child is the node or its ancestor");
  // Detaching comes before clamping because the child may already be in this list, which then
  // shrinks. The index counts positions after removal: moving a to index 2 in [a, b, c] gives [b,
  // c, a].
  child->removeFromParentNode();
  // The weak link is empty unless this node is itself owned by a shared_ptr, as nodes from make()
  // are.
  child->parent_ = weak_from_this();
  const auto at = static_cast<std::ptrdiff_t>(std::min(index, children_.size()));
  children_.insert(children_.begin() + at, std::move(child));
  bumpRevision();
}

void Node::removeFromParentNode() {
  auto parent = parent_.lock();
  parent_.reset();
  if (!parent) return;
  auto& siblings = parent->children_;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const std::shared_ptr<Node>& n) { return n.get() == this; });
  // Erasing may drop the last strong reference and destroy this node, so nothing after it may
  // touch members. The local `parent` keeps the sibling list alive meanwhile.
  if (it != siblings.end()) siblings.erase(it);
  bumpRevision();
}

// Searches a child's whole subtree before its next sibling, so a deep match under the first child
// wins over a direct second child.
std::shared_ptr<Node> Node::childNode(std::string_view name, bool recursively) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child;
    if (recursively) {
      if (auto found = child->childNode(name, true)) return found;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<Node>> Node::childNodes(
    const std::function<bool(const Node&)>& test) const {
  std::vector<std::shared_ptr<Node>> result;
  // A std::function so that the lambda can call itself. A failing test does not prune the
  // descendants, and the lists walked are the live ones, so the test must not change the
  // hierarchy.
  const std::function<void(const Node&)> walk = [&](const Node& node) {
    for (const auto& child : node.children_) {
      if (test(*child)) result.push_back(child);
      walk(*child);
    }
  };
  walk(*this);
  return result;
}

namespace {

// Pre-order; false once the visitor asked to stop. Walks a copy of each child list, so a
// visitor that adds or removes nodes changes neither what nor how much is visited.
bool visitDescendants(Node& node, const std::function<void(Node&, bool&)>& visit) {
  const std::vector<std::shared_ptr<Node>> children = node.childNodes();
  for (const auto& child : children) {
    bool stop = false;
    visit(*child, stop);
    if (stop || !visitDescendants(*child, visit)) return false;
  }
  return true;
}

}  // namespace

void Node::enumerateChildNodes(const std::function<void(Node&, bool& stop)>& visit) {
  visitDescendants(*this, visit);
}

// Recurses bottom-up using model transforms, not animated ones, and counts hidden nodes too. Each
// level boxes the transformed corners again, so under rotation the result can be larger than the
// tightest box.
BoundingBox Node::boundingBox() const {
  BoundingBox box;
  if (geometry_) box.include(geometry_->boundingBox());
  for (const auto& child : children_)
    box.include(child->boundingBox().transformed(child->localTransform()));
  if (!box.valid) return BoundingBox{};
  return box;
}

// Running animations are not copied, so the copy sits at the model values, and its root has no
// parent.
std::shared_ptr<Node> Node::clone() const {
  auto copy = std::make_shared<Node>();
  copy->name_ = name_;
  copy->geometry_ = geometry_;
  copy->light_ = light_;
  copy->camera_ = camera_;
  copy->hidden_ = hidden_;
  copy->opacity_ = opacity_;
  copy->renderingOrder_ = renderingOrder_;
  copy->position_ = position_;
  copy->orientation_ = orientation_;
  copy->scale_ = scale_;
  copy->pivot_ = pivot_;
  // Copied along with the components, since position, orientation and scale alone would lose any
  // shear.
  copy->explicitTransform_ = explicitTransform_;
  copy->children_.reserve(children_.size());
  for (const auto& child : children_) {
    auto childCopy = child->clone();
    childCopy->parent_ = copy;
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

}  // namespace vf::scene
