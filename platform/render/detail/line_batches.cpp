/*
 * Turns runs of line and point draws into cached vertex buffers. Members must pass mergeable() and
 * shadeAlike(); batch() hashes them and, on a miss, copies their vertices into one buffer behind a
 * new vertex array. Each lookup stamps the batch with the current frame number, and endFrame()
 * frees those with another stamp, so it must run after the frame's lookups. The destructor frees
 * no GL objects: releaseAll() does, with the context current.
 */
#include "platform/render/detail/line_batches.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/gpu_cache.h"
#include "platform/render/detail/material_uniforms.h"
#include "platform/render/detail/render_log.h"

namespace vf::render::detail {
namespace {

const scene::GeometryElement& elementOf(const DrawItem& item) {
  return *item.node->geometry()->elements()[item.element];
}

// FNV-1a over the members' identities and placements.
class Fingerprint {
 public:
  void add(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // The order of the bytes matters, so the same members in another order give another value; the
    // product wraps modulo 2^64.
    for (std::size_t i = 0; i < size; ++i)
      hash_ = (hash_ ^ p[i]) * 1099511628211ull;
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// The element's vertices in world space, in draw order; false when an index is out of range.
bool appendWorldVertices(const DrawItem& item, const scene::Mat4& world,
                         std::vector<scene::Vec3>& out) {
  const auto& geometry = *item.node->geometry();
  const auto positions = geometry.source(scene::Semantic::vertex);
  const scene::GeometryElement& element = elementOf(item);
  const std::int64_t vertices = positions->vectorCount();
  const std::int64_t count = element.indexCount();
  const std::size_t start = out.size();
  out.reserve(start + static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t index = element.isSequential() ? i : element.index(i);
    if (index >= vertices) {
      if (element.isSequential()) break;  // draws the vertices that exist, as unmerged
      // Drops what this item already added, so that a bad index loses this item alone and the
      // earlier ones in `out` stay whole.
      out.resize(start);
      return false;
    }
    out.push_back(scene::Vec3(world * scene::Vec4(scene::Vec3(positions->vector(index)), 1.0f)));
  }
  return true;
}

}  // namespace

bool mergeable(const DrawItem& item) {
  const scene::Material& material = *item.material;
  const auto& geometry = *item.node->geometry();
  const scene::GeometryElement& element = elementOf(item);
  const auto type = element.primitiveType();
  // Equal limits pin the point size, which lets shadeAlike() compare the minimum alone.
  const bool fixedPoint =
      type == scene::PrimitiveType::point &&
      element.minimumPointScreenSpaceRadius == element.maximumPointScreenSpaceRadius;
  // The merged buffer holds positions only, so a draw that needs other vertex data is ruled out.
  // The position source must exist because appendWorldVertices() uses it unchecked. An opaque
  // material on a node of opacity 0.5 has a surface alpha of 0.5 and stays unmerged.
  return material.lightingModel == scene::LightingModel::constant && !material.diffuse.image() &&
         material.readsFromDepthBuffer && material.writesToDepthBuffer &&
         material.blendMode != scene::BlendMode::add &&
         (type == scene::PrimitiveType::line || fixedPoint) &&
         geometry.source(scene::Semantic::vertex) && !geometry.source(scene::Semantic::color) &&
         surfaceAlpha(material, item.opacity) >= 1.0f;
}

bool shadeAlike(const DrawItem& a, const DrawItem& b) {
  const scene::GeometryElement& ea = elementOf(a);
  const scene::GeometryElement& eb = elementOf(b);
  if (ea.primitiveType() != eb.primitiveType()) return false;
  if (ea.primitiveType() == scene::PrimitiveType::point &&
      ea.minimumPointScreenSpaceRadius != eb.minimumPointScreenSpaceRadius) {
    return false;
  }
  // One shared material needs no comparison; distinct ones match when their uniforms do. The
  // texture flag is false because mergeable() turns images away.
  return a.material == b.material ||
         materialUniforms(*a.material, false) == materialUniforms(*b.material, false);
}

const LineBatch& LineBatches::batch(std::span<const DrawItem* const> items, const DrawList& list) {
  Fingerprint fingerprint;
  for (const DrawItem* item : items) {
    // Materials are not hashed, since the buffer holds no colours: a recoloured material finds the
    // same batch again.
    const std::uint64_t ids[2] = {item->node->geometry()->id(), elementOf(*item).id()};
    fingerprint.add(ids, sizeof ids);
    fingerprint.add(&list.transforms[item->transform], sizeof(scene::Mat4));
  }
  // A new key gets an empty batch. References into the map survive later insertions, so the result
  // holds until endFrame() or releaseAll() erases it.
  LineBatch& batch = batches_[fingerprint.value()];
  batch.lastFrame = frame_;
  // A batch whose merge failed has a vertex array too, so it comes back unusable here, without
  // another attempt or log line, as long as frames keep asking for it.
  if (batch.vertexArray) return batch;

  const bool points = elementOf(*items.front()).primitiveType() == scene::PrimitiveType::point;
  batch.mode = points ? GL_POINTS : GL_LINES;
  glGenVertexArrays(1, &batch.vertexArray);
  try {
    std::vector<scene::Vec3> vertices;
    for (const DrawItem* item : items) {
      if (!appendWorldVertices(*item, list.transforms[item->transform], vertices)) {
        logRenderProblem("an element indexes past its vertices; it is not drawn");
      }
    }
    batch.vertexCount = static_cast<std::int64_t>(vertices.size());
    glBindVertexArray(batch.vertexArray);
    glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    const std::uint64_t bytes = vertices.size() * sizeof(scene::Vec3);
    if (uploadBuffer(GL_ARRAY_BUFFER, bytes, reinterpret_cast<const std::byte*>(vertices.data()))) {
      glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(scene::Vec3), nullptr);
      glEnableVertexAttribArray(kPosition);
      batch.usable = true;
    } else {
      logRenderProblem("out of memory uploading " + byteCountText(bytes) +
                       " of merged lines; they are not drawn");
    }
  } catch (const std::bad_alloc&) {
    logRenderProblem("out of memory merging lines; they are not drawn");
  }
  // The attribute pointer has recorded the buffer in the vertex array, so unbinding both loses
  // nothing.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return batch;
}

void LineBatches::endFrame() {
  for (auto entry = batches_.begin(); entry != batches_.end();) {
    if (entry->second.lastFrame != frame_) {
      LineBatch& batch = entry->second;
      if (batch.buffer) glDeleteBuffers(1, &batch.buffer);
      if (batch.vertexArray) glDeleteVertexArrays(1, &batch.vertexArray);
      entry = batches_.erase(entry);
    } else {
      ++entry;
    }
  }
  ++frame_;
}

void LineBatches::releaseAll() {
  // Moving on one frame first makes each stamp old, so endFrame() frees them all.
  ++frame_;
  endFrame();
}

}  // namespace vf::render::detail
