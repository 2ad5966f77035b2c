/*
 * Packs vertices that arrive one by one into byte columns of floats, all in the same vertex order.
 * Appending counts how many vertices really bring a normal or a colour; finishing uses those
 * counts to drop unfilled columns and to decide whether per-vertex flags are needed. Both paths
 * end in one function that assembles the body from ready columns.
 */
#include "core/meshes/ply/detail/body_columns.h"

#include <cstring>

namespace vf::meshes::detail {
namespace {

void appendFloats(scene::ByteBuffer& buffer, const float* values, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::byte*>(values);
  buffer.insert(buffer.end(), bytes, bytes + count * sizeof(float));
}

void reserveFloats(const std::shared_ptr<scene::ByteBuffer>& buffer, std::int64_t vectors,
                   std::size_t components) {
  if (buffer) buffer->reserve(static_cast<std::size_t>(vectors) * components * sizeof(float));
}

// Storage reserved from a generous hint is given back when far too much was reserved.
void trim(const std::shared_ptr<scene::ByteBuffer>& buffer) {
  // With 1000 bytes in use, a capacity up to 6096 is kept; the constant spares small buffers a
  // reallocation.
  if (buffer && buffer->capacity() > 2 * buffer->size() + 4096) buffer->shrink_to_fit();
}

}  // namespace

BodyAppender::BodyAppender(bool mayHaveNormals, bool mayHaveColors, std::int64_t capacityHint)
    : positions_(std::make_shared<scene::ByteBuffer>()),
      normals_(mayHaveNormals ? std::make_shared<scene::ByteBuffer>() : nullptr),
      colors_(mayHaveColors ? std::make_shared<scene::ByteBuffer>() : nullptr) {
  // A negative hint would become a huge size in the cast to size_t.
  const std::int64_t hint = std::max<std::int64_t>(capacityHint, 0);
  reserveFloats(positions_, hint, 3);
  reserveFloats(normals_, hint, 3);
  reserveFloats(colors_, hint, 4);
  if (mayHaveNormals || mayHaveColors) flags_.reserve(static_cast<std::size_t>(hint));
}

void BodyAppender::append(const PLYVertex& v) {
  const float position[3] = {v.x, v.y, v.z};
  appendFloats(*positions_, position, 3);
  // A vertex without a normal still takes its 12 bytes, so vertex i stays at byte 12 * i.
  if (normals_) {
    const float normal[3] = {v.nx, v.ny, v.nz};
    appendFloats(*normals_, normal, 3);
    withNormal_ += v.hasNormal ? 1 : 0;
  }
  if (colors_) {
    const float color[4] = {v.r, v.g, v.b, 1.0f};
    appendFloats(*colors_, color, 4);
    withColor_ += v.hasColor ? 1 : 0;
  }
  if (normals_ || colors_) {
    flags_.push_back(
        static_cast<std::uint8_t>((v.hasNormal ? kHasNormal : 0) | (v.hasColor ? kHasColor : 0)));
  }
  bounds_.include(v.x, v.y, v.z);
  ++count_;
}

// The body shares the column buffers with this appender, so appending afterwards would change a
// body already handed out.
PLYParser::ParsedBody BodyAppender::finish(std::vector<std::int32_t> faceIndices) {
  const bool hasNormals = withNormal_ > 0;
  const bool hasColor = withColor_ > 0;
  trim(positions_);
  if (hasNormals) trim(normals_);
  if (hasColor) trim(colors_);
  auto body = makeBody(count_, positions_, hasNormals ? normals_ : nullptr,
                       hasColor ? colors_ : nullptr, bounds_, std::move(faceIndices));
  // If 4 of 10 vertices have a colour, the flags tell real colours from filler; with 0 or 10 the
  // column's presence says enough.
  const bool uniform =
      (withNormal_ == 0 || withNormal_ == count_) && (withColor_ == 0 || withColor_ == count_);
  if (!uniform) body.vertexFlags = std::move(flags_);
  return body;
}

PLYParser::ParsedBody makeBody(std::int64_t vertexCount,
                               std::shared_ptr<scene::ByteBuffer> positions,
                               std::shared_ptr<scene::ByteBuffer> normals,
                               std::shared_ptr<scene::ByteBuffer> colors, const Bounds& bounds,
                               std::vector<std::int32_t> faceIndices) {
  PLYParser::ParsedBody body;
  body.vertexCount = vertexCount;
  body.hasNormals = normals != nullptr && vertexCount > 0;
  body.hasColor = colors != nullptr && vertexCount > 0;
  body.positions = std::move(positions);
  if (body.hasNormals) body.normals = std::move(normals);
  if (body.hasColor) body.colors = std::move(colors);
  body.faceIndices = std::move(faceIndices);
  // With no vertices the bounds stay inverted: min at +infinity, max at -infinity.
  body.boundsMin = bounds.min;
  body.boundsMax = bounds.max;
  return body;
}

}  // namespace vf::meshes::detail
