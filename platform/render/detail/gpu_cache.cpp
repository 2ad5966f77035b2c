/*
 * Creates GL buffers, vertex arrays and textures on first request and keeps them as long as the
 * scene object or data they came from is alive. beginFrame opens a frame by dropping dead entries
 * and setting the upload budget; vertexArray and indices then create what is missing and push
 * unfinished uploads forward until the budget is spent, so a big mesh fills over several frames.
 * An entry that is usable but not complete is still waiting for bytes. All of this needs the GL
 * context current, including sweep and releaseAll, which delete GL objects.
 */
#include "platform/render/detail/gpu_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/render_log.h"
#include "platform/render/detail/texture_upload.h"

namespace vf::render::detail {
namespace {

using scene::GeometryElement;
using scene::GeometrySource;
using scene::PrimitiveType;

// Two pointers share an owner when neither orders before the other, which compares control blocks,
// not addresses. The weak pointer keeps its control block allocated, so a new object at an old
// address still counts as different.
bool sameOwner(const std::weak_ptr<const void>& cached, const std::shared_ptr<const void>& owner) {
  return !cached.expired() && !cached.owner_before(owner) && !owner.owner_before(cached);
}

// Looks up `key`, replacing an entry whose owner is gone or different (an address reused).
template <class Map, class Key, class Make, class Free>
auto& lookup(Map& map, const Key& key, const std::shared_ptr<const void>& owner, Make make,
             Free free) {
  auto found = map.find(key);
  if (found != map.end()) {
    if (sameOwner(found->second.owner, owner)) return found->second.entry;
    // The stale GL object must be deleted before its entry is erased, as the entry holds the only
    // name for it here.
    free(found->second.entry);
    map.erase(found);
  }
  auto& slot = map[key];
  slot.owner = owner;
  // make() may itself fill other maps: building a vertex array looks up the buffers of its
  // sources.
  slot.entry = make();
  return slot.entry;
}

template <class Map, class Free>
void sweepMap(Map& map, Free free) {
  // erase() returns the following entry, so the iterator moves on by itself only when nothing was
  // removed. lookup replaces stale entries only when their key is asked for again; this pass finds
  // the rest.
  for (auto entry = map.begin(); entry != map.end();) {
    if (entry->second.owner.expired()) {
      free(entry->second.entry);
      entry = map.erase(entry);
    } else {
      ++entry;
    }
  }
}

template <class Map, class Free>
void clearMap(Map& map, Free free) {
  for (auto& entry : map)
    free(entry.second.entry);
  map.clear();
}

// The name is set to 0 so that a second call does nothing. For vertex data, 0 also marks an upload
// that failed, which continueUpload, bindAttribute and continueSources test for.
void freeBuffer(GLuint& buffer) {
  if (buffer) glDeleteBuffers(1, &buffer);
  buffer = 0;
}
void freeIndices(IndexEntry& entry) {
  freeBuffer(entry.buffer);
}
void freeTexture(TextureEntry& entry) {
  if (entry.texture) glDeleteTextures(1, &entry.texture);
  entry.texture = 0;
}
void freeVertexArray(VertexArrayEntry& entry) {
  if (entry.vertexArray) glDeleteVertexArrays(1, &entry.vertexArray);
  entry.vertexArray = 0;
}

// The source's vectors lie inside its data (checked in 64-bit arithmetic).
bool sourceFitsData(const GeometrySource& source) {
  const auto& data = source.data();
  if (!data) return false;
  const int components = source.componentsPerVector();
  const int width = source.bytesPerComponent();
  if (components < 1 || components > 4 || width < 1 || width > 8) return false;
  // Negative values have to be refused before the casts below, which would make them huge unsigned
  // numbers.
  if (source.dataOffset() < 0 || source.dataStride() < 0 || source.vectorCount() < 0) return false;
  if (source.vectorCount() == 0) return true;
  const auto size = static_cast<std::uint64_t>(data->size());
  const auto offset = static_cast<std::uint64_t>(source.dataOffset());
  const auto vectorBytes = static_cast<std::uint64_t>(components * width);
  // The offset is compared first so that `size - offset` cannot wrap below zero.
  if (offset > size || vectorBytes > size - offset) return false;
  const auto stride = static_cast<std::uint64_t>(source.dataStride());
  const auto last = static_cast<std::uint64_t>(source.vectorCount() - 1);
  // Dividing avoids the overflow that `last * stride` could cause. With 100 bytes, offset 4,
  // vectors of 12 bytes and stride 12, (100 - 4 - 12) / 12 = 7 is the highest index allowed: 8
  // vectors, ending exactly at byte 100. A stride of 0 rereads the first vector, which the line
  // above has already checked.
  return stride == 0 || last <= (size - offset - vectorBytes) / stride;
}

// The GL type of a source GL can read in place: naturally aligned components of a GL type,
// with a positive stride in the range drivers accept.
GLenum directType(const GeometrySource& source) {
  // GL_NONE sends the source through the float copy instead. The width must be at least 1 because
  // of the remainders below, so sourceFitsData has to pass first.
  const int width = source.bytesPerComponent();
  GLenum type = GL_NONE;
  if (source.floatComponents()) {
    type = width == 4 ? GL_FLOAT : width == 2 ? GL_HALF_FLOAT : GL_NONE;
  } else {
    type = width == 1   ? GL_UNSIGNED_BYTE
           : width == 2 ? GL_UNSIGNED_SHORT
           : width == 4 ? GL_UNSIGNED_INT
                        : GL_NONE;
  }
  const std::int64_t stride = source.dataStride();
  const bool aligned = source.dataOffset() % width == 0 && stride % width == 0;
  // GL reads a stride of 0 as tightly packed, not as one repeated vector, so such a source is
  // converted. So is one with 4-byte components and stride 14, since 14 % 4 is 2.
  if (!aligned || stride <= 0 || stride > 2048) return GL_NONE;
  return type;
}

// Stops at the first alpha below full. The source must have passed sourceFitsData, because the two
// common layouts are read straight from its bytes. Fewer than four components means no alpha,
// hence opaque.
bool anyTranslucentColor(const GeometrySource& source) {
  if (source.componentsPerVector() < 4) return false;
  const std::byte* base = source.data()->data() + source.dataOffset();
  const std::int64_t stride = source.dataStride();
  const std::int64_t count = source.vectorCount();
  if (source.floatComponents() && source.bytesPerComponent() == 4) {
    for (std::int64_t i = 0; i < count; ++i) {
      float alpha;
      // Alpha is the fourth float, 12 bytes into the vector; memcpy reads it even where the
      // address is not aligned for a float.
      std::memcpy(&alpha, base + i * stride + 12, sizeof alpha);
      if (alpha < 1.0f) return true;
    }
    return false;
  }
  if (!source.floatComponents() && source.bytesPerComponent() == 1) {
    for (std::int64_t i = 0; i < count; ++i) {
      if (std::to_integer<unsigned>(base[i * stride + 3]) < 255) return true;
    }
    return false;
  }
  for (std::int64_t i = 0; i < count; ++i) {
    if (source.vector(i).w < 1.0f) return true;
  }
  return false;
}

// Reads one unsigned index in host byte order, whatever its alignment. Any width other than 1 or 2
// reads four bytes, so the width must be checked beforehand, as makeIndexEntry does.
std::int64_t readIndex(const std::byte* at, int width) {
  switch (width) {
    case 1:
      return std::to_integer<std::int64_t>(*at);
    case 2: {
      std::uint16_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    default: {
      std::uint32_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
  }
}

GLenum drawMode(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::triangles:
    // Polygons are drawn as triangles because fanTriangulate rewrites their indices.
    case PrimitiveType::polygon:
      return GL_TRIANGLES;
    case PrimitiveType::triangleStrip:
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::line:
      return GL_LINES;
    case PrimitiveType::point:
      return GL_POINTS;
  }
  return GL_TRIANGLES;
}

// Polygons (a count prefix, then the indices) as a fan of triangles per polygon.
std::vector<std::uint32_t> fanTriangulate(const GeometryElement& element) {
  const int width = element.bytesPerIndex();
  const std::byte* data = element.data()->data();
  const std::int64_t polygons = element.primitiveCount();
  // One corner count per polygon comes first, in the same width as the indices that follow them.
  const std::byte* indices = data + polygons * width;
  const std::int64_t indexCount = element.indexCount();
  std::vector<std::uint32_t> triangles;
  std::int64_t cursor = 0;
  for (std::int64_t p = 0; p < polygons; ++p) {
    const std::int64_t corners = readIndex(data + p * width, width);
    // A count larger than the indices left ends the walk; the triangles built so far are kept.
    if (corners > indexCount - cursor) break;
    // A polygon of 5 corners gives (0,1,2), (0,2,3) and (0,3,4), relative to the cursor; one with
    // fewer than 3 corners gives nothing but still moves the cursor.
    for (std::int64_t k = 1; k + 1 < corners; ++k) {
      for (const std::int64_t corner : {std::int64_t{0}, k, k + 1}) {
        triangles.push_back(
            static_cast<std::uint32_t>(readIndex(indices + (cursor + corner) * width, width)));
      }
    }
    cursor += corners;
  }
  return triangles;
}

// The element's draw mode and index layout, and its buffer allocated; the indices are
// uploaded by GpuCache::continueIndices.
IndexEntry makeIndexEntry(const GeometryElement& element) {
  IndexEntry entry;
  entry.mode = drawMode(element.primitiveType());
  // Without an index list there is nothing to upload, so the entry is complete at once and its
  // highest index follows from the count.
  if (element.isSequential()) {
    entry.usable = entry.complete = true;
    entry.count = element.indexCount();
    entry.maxIndex = entry.count - 1;
    return entry;
  }
  const int width = element.bytesPerIndex();
  const auto& data = element.data();
  const std::int64_t prefix =
      element.primitiveType() == PrimitiveType::polygon ? element.primitiveCount() * width : 0;
  const std::int64_t count = element.indexCount();
  // The order of tests matters: the width is known to be nonzero before it divides, and the prefix
  // is known to fit before it is subtracted. A mismatch returns before the entry is marked usable,
  // so continueIndices leaves it alone.
  if ((width != 1 && width != 2 && width != 4) || count < 0 || prefix < 0 ||
      static_cast<std::uint64_t>(prefix) > data->size() ||
      static_cast<std::uint64_t>(count) >
          (data->size() - static_cast<std::uint64_t>(prefix)) / width) {
    logRenderProblem("an element's index data does not match its primitives; it is not drawn");
    return entry;
  }
  try {
    if (element.primitiveType() == PrimitiveType::polygon) {
      entry.triangles = fanTriangulate(element);
      entry.fanned = true;
      // The fan is stored as 32-bit values, so the uploaded width is 4 even when the element's own
      // indices are 1 or 2 bytes wide.
      entry.bytesPerIndex = 4;
      entry.count = static_cast<std::int64_t>(entry.triangles.size());
    } else {
      entry.dataOffset = static_cast<std::uint64_t>(prefix);
      entry.bytesPerIndex = width;
      entry.count = count;
    }
  } catch (const std::bad_alloc&) {
    logRenderProblem("out of memory triangulating polygons; the element is not drawn");
    return entry;
  }
  entry.type = entry.bytesPerIndex == 1   ? GL_UNSIGNED_BYTE
               : entry.bytesPerIndex == 2 ? GL_UNSIGNED_SHORT
                                          : GL_UNSIGNED_INT;
  entry.byteCount = static_cast<std::uint64_t>(entry.count) * entry.bytesPerIndex;
  glGenBuffers(1, &entry.buffer);
  entry.usable = true;
  return entry;
}

// A buffer object for `size` bytes; its storage is allocated when its upload starts (drivers
// without dedicated memory zero it, which for a big mesh costs as much as a copy), so the
// buffers of one mesh are allocated in the frames that fill them, not all in the first.
BufferEntry makeBufferEntry(std::uint64_t size) {
  BufferEntry entry;
  entry.size = size;
  glGenBuffers(1, &entry.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);  // makes the object a vertex array can refer to
  return entry;
}

void freeBufferEntry(BufferEntry& entry) {
  freeBuffer(entry.buffer);
}

}  // namespace

// Writes bytes [offset, offset + length) of the source as if it were one packed float array. With
// 3 components a vector takes 12 bytes: an offset of 20 starts at vector 1, byte 8, copies its
// last 4 bytes and goes on with vector 2 at byte 24.
void copyAsFloats(const GeometrySource& source, std::byte* destination, std::uint64_t offset,
                  std::uint64_t length) {
  const std::uint64_t vectorBytes =
      static_cast<std::uint64_t>(source.componentsPerVector()) * sizeof(float);
  // A chunk may start and end inside a vector.
  for (std::uint64_t at = offset, end = offset + length; at < end;) {
    const scene::Vec4 v = source.vector(static_cast<std::int64_t>(at / vectorBytes));
    const std::uint64_t within = at % vectorBytes;
    const std::uint64_t bytes = std::min(vectorBytes - within, end - at);
    std::memcpy(destination + (at - offset), reinterpret_cast<const std::byte*>(&v[0]) + within,
                static_cast<std::size_t>(bytes));
    at += bytes;
  }
}

GpuCache::GpuCache() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
}

GpuCache::~GpuCache() = default;

// Takes bytes from the frame's budget and returns how many may go up now, possibly 0. A request
// that fits is granted whole; a partial grant is rounded down to full units and flags that uploads
// remain. With 4098 bytes left, a wish for 10000 in units of 4 gets 4096 and leaves 2.
std::uint64_t GpuCache::grant(std::uint64_t wanted, std::uint64_t granularity) {
  if (unlimited_) return wanted;
  std::uint64_t granted = std::min(wanted, budgetLeft_);
  if (granted < wanted) {
    granted -= granted % granularity;
    uploadsPending_ = true;
  }
  budgetLeft_ -= granted;
  return granted;
}

// Uploads the next granted part of a vertex buffer. `bytes` or `fill` covers the whole buffer, not
// the remainder, because writeBuffer applies the offset itself.
void GpuCache::continueUpload(BufferEntry& entry, const std::byte* bytes, const ChunkFill& fill) {
  if (!entry.buffer || entry.complete()) return;
  const std::uint64_t length = grant(entry.size - entry.uploaded, 1);
  // No budget means waiting for a later frame. An empty buffer also gets 0 but continues, so that
  // it is still allocated.
  if (length == 0 && entry.size > 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
  if (!entry.allocated) {
    if (!allocateBuffer(GL_ARRAY_BUFFER, entry.size)) {
      logRenderProblem("out of memory uploading " + byteCountText(entry.size) +
                       " of vertex data; the geometry is not drawn");
      // Dropping the name makes the failure lasting: later calls return at the first check instead
      // of trying again each frame.
      freeBuffer(entry.buffer);
      return;
    }
    entry.allocated = true;
  }
  if (!writeBuffer(GL_ARRAY_BUFFER, entry.uploaded, length, bytes, fill)) {
    logRenderProblem("out of memory uploading " + byteCountText(entry.size) +
                     " of vertex data; the geometry is not drawn");
    freeBuffer(entry.buffer);
    return;
  }
  entry.uploaded += length;
}

// Keyed by the data block rather than the source, so interleaved sources sharing one block share
// one buffer and upload it once.
const BufferEntry& GpuCache::dataBuffer(const std::shared_ptr<const GeometrySource>& source) {
  const auto& data = source->data();
  BufferEntry& entry = lookup(
      dataBuffers_, static_cast<const void*>(data.get()), data,
      [&] { return makeBufferEntry(data->size()); }, freeBufferEntry);
  continueUpload(entry, data->data(), {});
  return entry;
}

// Keyed and owned by the source, because the converted floats depend on its layout and not just on
// its data. 1000 vectors of 3 components take 12000 bytes.
const BufferEntry& GpuCache::convertedBuffer(const std::shared_ptr<const GeometrySource>& source) {
  BufferEntry& entry = lookup(
      convertedBuffers_, source->id(), source,
      [&] {
        const std::uint64_t vectorBytes =
            static_cast<std::uint64_t>(source->componentsPerVector()) * sizeof(float);
        return makeBufferEntry(static_cast<std::uint64_t>(source->vectorCount()) * vectorBytes);
      },
      freeBufferEntry);
  continueUpload(entry, nullptr,
                 [&](std::byte* destination, std::uint64_t offset, std::uint64_t length) {
                   copyAsFloats(*source, destination, offset, length);
                 });
  return entry;
}

const BufferEntry& GpuCache::sourceBuffer(const std::shared_ptr<const GeometrySource>& source) {
  // This must choose the same way as bindAttribute; otherwise progress would be tracked on a
  // buffer the vertex array does not read.
  return directType(*source) != GL_NONE ? dataBuffer(source) : convertedBuffer(source);
}

// Records one attribute in the vertex array that is bound at the time. Returns false and leaves
// `vertexCount` alone when the source is absent, does not fit its data or has no buffer.
bool GpuCache::bindAttribute(const std::shared_ptr<const GeometrySource>& source, GLuint location,
                             bool normalizeIntegers, std::int64_t& vertexCount) {
  if (!source || !sourceFitsData(*source)) return false;
  const GLenum type = directType(*source);
  const GLint components = source->componentsPerVector();
  GLuint buffer = 0;
  GLintptr offset = 0;
  GLsizei stride = 0;
  GLboolean normalized = GL_FALSE;
  GLenum glType = GL_FLOAT;
  if (type != GL_NONE) {
    buffer = dataBuffer(source).buffer;
    offset = static_cast<GLintptr>(source->dataOffset());
    stride = static_cast<GLsizei>(source->dataStride());
    glType = type;
    // Normalizing maps a colour byte of 255 to 1.0; without it the shader would receive 255.0.
    normalized = (!source->floatComponents() && normalizeIntegers) ? GL_TRUE : GL_FALSE;
  } else {
    buffer = convertedBuffer(source).buffer;
    // Converted floats are packed from the buffer's start, so the offset stays 0.
    stride = static_cast<GLsizei>(components * sizeof(float));
  }
  if (!buffer) return false;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // GL stores the buffer bound to GL_ARRAY_BUFFER along with the pointer, so the binding above
  // must come first. The vertex array then refers to the buffer by name, and its contents can
  // arrive in later frames.
  glVertexAttribPointer(location, components, glType, normalized, stride,
                        reinterpret_cast<const void*>(offset));
  glEnableVertexAttribArray(location);
  // The shortest source sets the limit: 100 positions with 80 normals leave 80 vertices that have
  // both.
  vertexCount = std::min(vertexCount, source->vectorCount());
  return true;
}

// Pushes on the uploads behind a vertex array and tells whether all of them are finished. A buffer
// lost to a failed upload makes the whole entry unusable, even when only an optional attribute
// needed it.
bool GpuCache::continueSources(const scene::Geometry& geometry, VertexArrayEntry& entry) {
  bool complete = true;
  const auto advance = [&](scene::Semantic semantic, bool bound) {
    if (!bound) return;
    // Called before `complete` is looked at, so one unfinished source does not keep the next from
    // using what is left of the budget.
    const BufferEntry& buffer = sourceBuffer(geometry.source(semantic));
    if (!buffer.buffer) entry.usable = false;
    complete = complete && buffer.complete();
  };
  advance(scene::Semantic::vertex, true);
  advance(scene::Semantic::normal, entry.hasNormals);
  advance(scene::Semantic::color, entry.hasColors);
  advance(scene::Semantic::texcoord, entry.hasTexcoords);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return complete && entry.usable;
}

const VertexArrayEntry& GpuCache::vertexArray(const std::shared_ptr<scene::Geometry>& geometry) {
  VertexArrayEntry& entry = lookup(
      vertexArrays_, geometry->id(), geometry,
      [&] {
        VertexArrayEntry made;
        glGenVertexArrays(1, &made.vertexArray);
        glBindVertexArray(made.vertexArray);
        // Starting at the maximum lets the first bound source set the count through std::min.
        std::int64_t count = std::numeric_limits<std::int64_t>::max();
        made.usable =
            bindAttribute(geometry->source(scene::Semantic::vertex), kPosition, false, count);
        // Positions are required; the other attributes are optional and only set flags when they
        // bind.
        if (made.usable) {
          made.hasNormals =
              bindAttribute(geometry->source(scene::Semantic::normal), kNormal, false, count);
          const auto colors = geometry->source(scene::Semantic::color);
          made.hasColors = bindAttribute(colors, kColor, true, count);
          // The colours are scanned only once bindAttribute has accepted them, which rules out a
          // null source and reads beyond the data.
          made.colorsTranslucent = made.hasColors && anyTranslucentColor(*colors);
          made.hasTexcoords =
              bindAttribute(geometry->source(scene::Semantic::texcoord), kTexcoord, false, count);
          made.vertexCount = count;
        }
        // Unbinding keeps later attribute calls from changing this vertex array by accident.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return made;
      },
      freeVertexArray);
  // Runs on each request until everything has arrived; after that the sources are no longer
  // visited.
  if (entry.usable && !entry.complete) entry.complete = continueSources(*geometry, entry);
  return entry;
}

void GpuCache::continueIndices(IndexEntry& entry, const GeometryElement& element) {
  if (!entry.usable || entry.complete) return;
  // Either the fan built by makeIndexEntry or the element's own data; both point at the upload's
  // first byte.
  const std::byte* bytes = entry.fanned ? reinterpret_cast<const std::byte*>(entry.triangles.data())
                                        : element.data()->data() + entry.dataOffset;
  const std::uint64_t width = static_cast<std::uint64_t>(entry.bytesPerIndex);
  // Granting whole indices keeps the scan below from reading half of one.
  const std::uint64_t length = grant(entry.byteCount - entry.uploaded, width);
  if (length > 0 || entry.byteCount == 0) {
    const std::byte* chunk = bytes + entry.uploaded;
    for (std::uint64_t at = 0; at < length; at += width) {
      // The maximum grows with the uploaded part, so it covers all indices only once the entry is
      // complete. Scanning here spreads that cost over the frames too.
      entry.maxIndex = std::max(entry.maxIndex, readIndex(chunk + at, entry.bytesPerIndex));
    }
    // An element buffer binds to the current vertex array; bind none so no geometry's changes.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.buffer);
    // Nothing uploaded yet means this is the first granted part, and storage is needed before the
    // write. An element without indices comes here as well and completes with an empty buffer.
    if (entry.uploaded == 0 && !allocateBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.byteCount)) {
      logRenderProblem("out of memory uploading " + byteCountText(entry.byteCount) +
                       " of indices; the element is not drawn");
      freeIndices(entry);
      entry.usable = false;
      entry.triangles = {};
      return;
    }
    if (length > 0 && !writeBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.uploaded, length, bytes)) {
      logRenderProblem("out of memory uploading " + byteCountText(entry.byteCount) +
                       " of indices; the element is not drawn");
      freeIndices(entry);
      entry.usable = false;
      entry.triangles = {};
      return;
    }
    entry.uploaded += length;
  }
  entry.complete = entry.uploaded >= entry.byteCount;
  // GL now holds the indices, so the fan's memory can go; until then it is the source for later
  // parts.
  if (entry.complete) entry.triangles = {};
}

const IndexEntry& GpuCache::indices(const std::shared_ptr<scene::GeometryElement>& element) {
  IndexEntry& entry = lookup(
      indices_, element->id(), element, [&] { return makeIndexEntry(*element); }, freeIndices);
  continueIndices(entry, *element);
  return entry;
}

// A texture goes up whole on first request and is not charged to the frame's budget.
const TextureEntry& GpuCache::texture(const std::shared_ptr<const image::Image>& image) {
  return lookup(
      textures_, static_cast<const void*>(image.get()), image,
      [&] { return uploadTexture(*image, maxTextureSize_); }, freeTexture);
}

void GpuCache::beginFrame(std::uint64_t uploadBudget) {
  sweep();
  unlimited_ = uploadBudget == 0;
  // A budget of 0 means no limit. Any other is raised to at least 4096 bytes, so a setting of 100
  // still lets uploads advance each frame.
  budgetLeft_ = std::max<std::uint64_t>(uploadBudget, 4096);
  uploadsPending_ = false;
}

// A shared data block keeps its buffer until its last owner is gone, even after the source that
// first asked for it has been destroyed.
void GpuCache::sweep() {
  sweepMap(vertexArrays_, freeVertexArray);
  sweepMap(dataBuffers_, freeBufferEntry);
  sweepMap(convertedBuffers_, freeBufferEntry);
  sweepMap(indices_, freeIndices);
  sweepMap(textures_, freeTexture);
}

// Deletes live entries as well; a later request builds them anew and uploads from the start.
void GpuCache::releaseAll() {
  clearMap(vertexArrays_, freeVertexArray);
  clearMap(dataBuffers_, freeBufferEntry);
  clearMap(convertedBuffers_, freeBufferEntry);
  clearMap(indices_, freeIndices);
  clearMap(textures_, freeTexture);
}

CacheStatistics GpuCache::statistics() const {
  CacheStatistics statistics;
  // Counts entries, including those still uploading or whose upload failed.
  statistics.vertexBuffers = dataBuffers_.size() + convertedBuffers_.size();
  statistics.indexBuffers = indices_.size();
  statistics.textures = textures_.size();
  statistics.vertexArrays = vertexArrays_.size();
  return statistics;
}

}  // namespace vf::render::detail
