// Node transforms, look-at and implicit animation of position and orientation.

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/detail/node_animation.h"
#include "platform/scene/node.h"
#include "platform/scene/revision.h"

namespace vf::scene {

namespace {

const Mat4 kIdentity{1.0f};

bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Mat4 compose(const Vec3& position, const Quat& orientation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(orientation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

Mat4 withoutPivot(const Mat4& transform, const Mat4& pivot) {
  return pivot == kIdentity ? transform : transform * glm::inverse(pivot);
}

// Translation, rotation and scale of an affine matrix (shear and projection are dropped).
// A mirroring matrix gets a negative x scale. Degenerate axes leave the rotation identity.
void decompose(const Mat4& m, Vec3& position, Quat& orientation, Vec3& scale) {
  position = Vec3(m[3]);
  glm::mat3 axes{Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  scale = Vec3(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
  if (glm::determinant(axes) < 0) scale.x = -scale.x;
  orientation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(scale[i]) > 0.0f) || !std::isfinite(scale[i])) return;
  for (int i = 0; i < 3; ++i)
    axes[i] /= scale[i];
  orientation = glm::normalize(glm::quat_cast(axes));
}

// Any unit vector perpendicular to `v` (a unit vector).
Vec3 perpendicular(const Vec3& v) {
  const Vec3 axis = std::abs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, axis));
}

// The rotation whose columns are front, up and their cross product, from two unit vectors
// with `up` perpendicular to `front`.
glm::mat3 frame(const Vec3& front, const Vec3& up) {
  return glm::mat3(front, up, glm::cross(front, up));
}

}  // namespace

// --- model values

void Node::setPosition(const Vec3& position) {
  const Vec3 from = presentationPosition();
  position_ = position;
  recompose();
  startAnimation(&from, nullptr);
}

void Node::setOrientation(const Quat& orientation) {
  const Quat from = presentationOrientation();
  const float length = glm::length(orientation);
  orientation_ = (length > 0.0f && std::isfinite(length)) ? orientation / length : orientation;
  recompose();
  startAnimation(nullptr, &from);
}

Vec3 Node::eulerAngles() const {
  // R = Rx(x) Ry(y) Rz(z): row 0 is (cy cz, -cy sz, sy); column 2 below it is (-sx cy, cx cy).
  const glm::mat3 r = glm::mat3_cast(orientation_);
  const float sy = glm::clamp(r[2][0], -1.0f, 1.0f);
  const float y = std::asin(sy);
  if (std::abs(sy) < 0.9999999f)
    return {std::atan2(-r[2][1], r[2][2]), y, std::atan2(-r[1][0], r[0][0])};
  // Gimbal lock: only x ± z is defined; put it all in x.
  return {std::atan2(r[1][2], r[1][1]), y, 0.0f};
}

void Node::setEulerAngles(const Vec3& angles) {
  const Quat qx = glm::angleAxis(angles.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(angles.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(angles.z, Vec3(0, 0, 1));
  setOrientation(qx * qy * qz);
}

void Node::setScale(const Vec3& scale) {
  scale_ = scale;
  recompose();
  bumpRevision();
}

void Node::setPivot(const Mat4& pivot) {
  pivot_ = pivot;
  bumpRevision();
}

Mat4 Node::transform() const {
  return explicitTransform_ ? *explicitTransform_ : compose(position_, orientation_, scale_);
}

void Node::setTransform(const Mat4& transform) {
  decompose(transform, position_, orientation_, scale_);
  explicitTransform_ = transform;
  bumpRevision();
}

void Node::recompose() {
  explicitTransform_.reset();
}

Mat4 Node::localTransform() const {
  return withoutPivot(transform(), pivot_);
}

Mat4 Node::worldTransform() const {
  Mat4 m = localTransform();
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    m = p->localTransform() * m;
  return m;
}

Vec3 Node::worldPosition() const {
  return Vec3(worldTransform()[3]);
}

Quat Node::worldOrientation() const {
  Vec3 position, scale;
  Quat orientation;
  decompose(worldTransform(), position, orientation, scale);
  return orientation;
}

Vec3 Node::convertPosition(const Vec3& position, const Node* to) const {
  Vec4 p = worldTransform() * Vec4(position, 1.0f);
  if (to) p = glm::inverse(to->worldTransform()) * p;
  return Vec3(p);
}

Vec3 Node::convertVector(const Vec3& vector, const Node* to) const {
  Vec4 v = worldTransform() * Vec4(vector, 0.0f);
  if (to) v = glm::inverse(to->worldTransform()) * v;
  return Vec3(v);
}

// --- look-at

void Node::lookAt(const Vec3& target) {
  lookAt(target, Vec3(0, 1, 0), Vec3(0, 0, -1));
}

void Node::lookAt(const Vec3& target, const Vec3& up, const Vec3& localFront) {
  // Work in the parent's space, where position and orientation live.
  Vec3 localTarget = target;
  Vec3 localUp = up;
  if (const auto p = parent()) {
    const Mat4 toParent = glm::inverse(p->worldTransform());
    localTarget = Vec3(toParent * Vec4(target, 1.0f));
    localUp = Vec3(toParent * Vec4(up, 0.0f));
  }
  const Vec3 direction = localTarget - position_;
  const float distance = glm::length(direction);
  const float frontLength = glm::length(localFront);
  if (!(distance > 0.0f) || !std::isfinite(distance) || !(frontLength > 0.0f) ||
      !std::isfinite(frontLength))
    return;
  const Vec3 front = direction / distance;

  // The up to aim with: the requested one, else the current up, else any perpendicular.
  Vec3 upWanted =
      isFinite(localUp) && glm::length(localUp) > 0.0f ? glm::normalize(localUp) : Vec3(0.0f);
  if (glm::length(glm::cross(front, upWanted)) < 1e-6f) {
    upWanted = orientation_ * Vec3(0, 1, 0);
    if (glm::length(glm::cross(front, upWanted)) < 1e-6f) upWanted = perpendicular(front);
  }
  const Vec3 worldUp = glm::normalize(upWanted - front * glm::dot(front, upWanted));

  // The node's own front and up (+Y, or a perpendicular when the front is along Y).
  const Vec3 ownFront = localFront / frontLength;
  Vec3 ownUp = Vec3(0, 1, 0) - ownFront * ownFront.y;
  ownUp = glm::length(ownUp) < 1e-6f ? perpendicular(ownFront) : glm::normalize(ownUp);

  const glm::mat3 rotation = frame(front, worldUp) * glm::transpose(frame(ownFront, ownUp));
  setOrientation(glm::normalize(glm::quat_cast(rotation)));
}

// --- presentation and implicit animation

Vec3 Node::presentationPosition() const {
  if (!positionAnimation_) return position_;
  const double now = animationTime();
  const auto& a = *positionAnimation_;
  if (a.finishedAt(now)) return position_;
  return glm::mix(a.fromPosition, position_, static_cast<float>(a.progressAt(now)));
}

Quat Node::presentationOrientation() const {
  if (!orientationAnimation_) return orientation_;
  const double now = animationTime();
  const auto& a = *orientationAnimation_;
  if (a.finishedAt(now)) return orientation_;
  return glm::slerp(a.fromOrientation, orientation_, static_cast<float>(a.progressAt(now)));
}

Mat4 Node::presentationLocalTransform() const {
  if (!hasActiveAnimations()) return localTransform();
  return withoutPivot(compose(presentationPosition(), presentationOrientation(), scale_), pivot_);
}

Mat4 Node::presentationWorldTransform() const {
  Mat4 m = presentationLocalTransform();
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    m = p->presentationLocalTransform() * m;
  return m;
}

Vec3 Node::presentationWorldPosition() const {
  return Vec3(presentationWorldTransform()[3]);
}

bool Node::hasActiveAnimations() const {
  if (!positionAnimation_ && !orientationAnimation_) return false;
  const double now = animationTime();
  return (positionAnimation_ && !positionAnimation_->finishedAt(now)) ||
         (orientationAnimation_ && !orientationAnimation_->finishedAt(now));
}

void Node::removeAllAnimations() {
  positionAnimation_.reset();
  orientationAnimation_.reset();
  bumpRevision();
}

void Node::startAnimation(const Vec3* fromPosition, const Quat* fromOrientation) {
  bumpRevision();
  auto& slot = fromPosition ? positionAnimation_ : orientationAnimation_;
  const double duration = Transaction::animationDuration();
  if (!(duration > 0.0) || !std::isfinite(duration)) {
    // A plain set re-targets a running animation (it aims at the model value); one that has
    // finished is dropped.
    if (slot && slot->finishedAt(animationTime())) slot.reset();
    return;
  }
  auto animation = std::make_unique<Animation>();
  if (fromPosition) animation->fromPosition = *fromPosition;
  if (fromOrientation) animation->fromOrientation = *fromOrientation;
  animation->start = animationTime();
  animation->duration = duration;
  animation->timing = Transaction::timingFunction();
  slot = std::move(animation);
}

}  // namespace vf::scene
