#pragma once
// A node of the scene graph: a transform, optional geometry, light and camera, and ordered
// children. Nodes are shared by reference (children strongly, the parent weakly).
//
// Transform model: the local transform is T * R * S (position, orientation, scale) unless an
// explicit matrix was set with setTransform(); the matrix that places the node's content in
// its parent is transform() * inverse(pivot()). Setting position, orientation, euler angles or
// scale after setTransform() recomposes the matrix from those components (shear is dropped).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/geometry.h"
#include "platform/scene/light.h"
#include "platform/scene/math.h"
#include "platform/scene/transaction.h"

namespace vf::scene {

class Node : public std::enable_shared_from_this<Node> {
 public:
  static std::shared_ptr<Node> make(std::string name = {});
  static std::shared_ptr<Node> make(std::shared_ptr<Geometry> geometry);

  Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  // --- identity and content
  const std::string& name() const { return name_; }
  void setName(std::string name);

  const std::shared_ptr<Geometry>& geometry() const { return geometry_; }
  void setGeometry(std::shared_ptr<Geometry> geometry);
  const std::shared_ptr<Light>& light() const { return light_; }
  void setLight(std::shared_ptr<Light> light);
  const std::shared_ptr<Camera>& camera() const { return camera_; }
  void setCamera(std::shared_ptr<Camera> camera);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // Multiplies down the tree with the children's opacity.
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  // Larger values draw later among transparent geometry.
  int renderingOrder() const { return renderingOrder_; }
  void setRenderingOrder(int order);

  // --- transform (model values)
  Vec3 position() const { return position_; }
  void setPosition(const Vec3& position);
  Quat orientation() const { return orientation_; }
  void setOrientation(const Quat& orientation);
  // Radians: pitch (x), yaw (y), roll (z); the rotation is Rx(x) * Ry(y) * Rz(z).
  Vec3 eulerAngles() const;
  void setEulerAngles(const Vec3& angles);
  Vec3 scale() const { return scale_; }
  void setScale(const Vec3& scale);
  const Mat4& pivot() const { return pivot_; }
  void setPivot(const Mat4& pivot);
  Mat4 transform() const;
  void setTransform(const Mat4& transform);

  // transform() * inverse(pivot()): places the node's content in its parent.
  Mat4 localTransform() const;
  Mat4 worldTransform() const;
  Vec3 worldPosition() const;
  Quat worldOrientation() const;
  // A point or direction of this node's space in `to`'s space (null: world space).
  Vec3 convertPosition(const Vec3& position, const Node* to) const;
  Vec3 convertVector(const Vec3& vector, const Node* to) const;

  // Orients the node so that its local front (-Z by default) points at `target` with its
  // local +Y toward `up` (world +Y by default); target and up are in world space (the
  // parent's space for a node at the root). When the direction is parallel to up, the current
  // orientation's up is used instead (or any perpendicular); a zero or non-finite direction
  // keeps the orientation. Animates like setOrientation().
  void lookAt(const Vec3& target);
  void lookAt(const Vec3& target, const Vec3& up, const Vec3& localFront);

  // --- presentation (what is on screen while implicit animations run, at animationTime())
  Vec3 presentationPosition() const;
  Quat presentationOrientation() const;
  Mat4 presentationLocalTransform() const;
  Mat4 presentationWorldTransform() const;
  Vec3 presentationWorldPosition() const;
  bool hasActiveAnimations() const;  // this node only
  void removeAllAnimations();

  // --- hierarchy
  const std::vector<std::shared_ptr<Node>>& childNodes() const { return children_; }
  // Appends (removing the child from any previous parent first).
  void addChildNode(std::shared_ptr<Node> child);
  void insertChildNode(std::shared_ptr<Node> child, std::size_t index);
  void removeFromParentNode();
  std::shared_ptr<Node> parent() const { return parent_.lock(); }

  // The first child (pre-order when recursive) with exactly this name, or null.
  std::shared_ptr<Node> childNode(std::string_view name, bool recursively) const;
  // Every descendant (pre-order, the node itself excluded) passing the test.
  std::vector<std::shared_ptr<Node>> childNodes(const std::function<bool(const Node&)>& test) const;
  // Visits every descendant in pre-order (the node itself excluded); set `stop` to end early.
  void enumerateChildNodes(const std::function<void(Node&, bool& stop)>& visit);

  // Box in this node's own coordinates (its transform and pivot not applied) covering its
  // geometry and its descendants placed by their local transforms. Non-finite vertex
  // components are skipped; the empty box is (0,0,0)-(0,0,0).
  BoundingBox boundingBox() const;

  // A copy of this subtree sharing geometry, lights and cameras (as the platform's clone does).
  std::shared_ptr<Node> clone() const;

 private:
  struct Animation;

  void recompose();
  void startAnimation(const Vec3* fromPosition, const Quat* fromOrientation);

  std::string name_;
  std::shared_ptr<Geometry> geometry_;
  std::shared_ptr<Light> light_;
  std::shared_ptr<Camera> camera_;
  bool hidden_ = false;
  double opacity_ = 1.0;
  int renderingOrder_ = 0;

  Vec3 position_{0.0f};
  Quat orientation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale_{1.0f};
  Mat4 pivot_{1.0f};
  std::optional<Mat4> explicitTransform_;

  std::unique_ptr<Animation> positionAnimation_;
  std::unique_ptr<Animation> orientationAnimation_;

  std::vector<std::shared_ptr<Node>> children_;
  std::weak_ptr<Node> parent_;
};

}  // namespace vf::scene
