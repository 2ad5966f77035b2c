#pragma once
// GPU copies of scene data for one GL context, made on first use and held weakly: a vertex
// buffer per source data buffer (sources that share or interleave one buffer upload it once),
// an index buffer per element, a texture per image and a vertex array per geometry. Entries
// whose scene objects are gone are freed by sweep(), which each frame calls first with the
// context current. A failed upload (GL_OUT_OF_MEMORY, malformed data) is logged once and
// remembered, so the draws that need it are skipped without retrying every frame.
//
// A frame may limit the bytes it uploads (beginFrame's budget): a buffer is then allocated once
// and filled over as many frames as it takes, and what needs it is reported incomplete (and not
// drawn) until all of it is there, so a big mesh never stalls one frame by its whole size.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/detail/gl_upload.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/geometry.h"

namespace vf::render::detail {

// Attribute locations shared with the shaders.
enum AttributeLocation : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kTexcoord = 3 };

// A buffer object and how much of its data is on the GPU so far.
struct BufferEntry {
  GLuint buffer = 0;  // 0 when its upload failed
  std::uint64_t size = 0;
  std::uint64_t uploaded = 0;
  bool allocated = false;  // storage is allocated when the upload starts
  bool complete() const { return allocated && uploaded >= size; }
};

struct VertexArrayEntry {
  GLuint vertexArray = 0;
  bool usable = false;    // positions have a buffer
  bool complete = false;  // every bound buffer holds all its data
  bool hasNormals = false;
  bool hasColors = false;
  bool hasTexcoords = false;
  bool colorsTranslucent = false;  // some vertex colour has alpha below 1
  std::int64_t vertexCount = 0;    // vectors that every bound source has
};

struct IndexEntry {
  GLuint buffer = 0;  // 0 for a sequential element, drawn as an array
  bool usable = false;
  bool complete = false;  // all indices are on the GPU (and maxIndex covers them)
  GLenum mode = GL_TRIANGLES;
  GLenum type = GL_UNSIGNED_INT;
  int bytesPerIndex = 4;
  std::int64_t count = 0;      // indices (or sequential vertices) to draw
  std::int64_t maxIndex = -1;  // largest index, checked against the vertex count at draw
  // The upload in progress: the element's index bytes from `dataOffset` on, or the fanned
  // triangles of a polygon element (kept until uploaded).
  std::uint64_t dataOffset = 0;
  std::uint64_t byteCount = 0;
  std::uint64_t uploaded = 0;
  bool fanned = false;
  std::vector<std::uint32_t> triangles;
};

struct TextureEntry {
  GLuint texture = 0;
  bool usable = false;
  bool translucent = false;  // some texel has alpha below 1
};

class GpuCache {
 public:
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // Start or continue the uploads of what is looked up, within the frame's budget.
  const VertexArrayEntry& vertexArray(const std::shared_ptr<scene::Geometry>& geometry);
  const IndexEntry& indices(const std::shared_ptr<scene::GeometryElement>& element);
  const TextureEntry& texture(const std::shared_ptr<const image::Image>& image);

  // Starts a frame: frees what expired (sweep) and allows `uploadBudget` bytes of buffer
  // uploads until the next frame; 0 sets no limit. Budgets under 4 KiB count as 4 KiB.
  void beginFrame(std::uint64_t uploadBudget);
  // A buffer looked up this frame still has data to upload.
  bool uploadsPending() const { return uploadsPending_; }

  void sweep();
  void releaseAll();
  CacheStatistics statistics() const;

 private:
  template <class Entry>
  struct Slot {
    std::weak_ptr<const void> owner;
    Entry entry{};
  };

  bool bindAttribute(const std::shared_ptr<const scene::GeometrySource>& source, GLuint location,
                     bool normalizeIntegers, std::int64_t& vertexCount);
  const BufferEntry& sourceBuffer(const std::shared_ptr<const scene::GeometrySource>& source);
  const BufferEntry& dataBuffer(const std::shared_ptr<const scene::GeometrySource>& source);
  const BufferEntry& convertedBuffer(const std::shared_ptr<const scene::GeometrySource>& source);
  bool continueSources(const scene::Geometry& geometry, VertexArrayEntry& entry);
  void continueUpload(BufferEntry& entry, const std::byte* bytes, const ChunkFill& fill);
  void continueIndices(IndexEntry& entry, const scene::GeometryElement& element);
  // Bytes of the `wanted` the frame may still upload, in whole multiples of `granularity`.
  std::uint64_t grant(std::uint64_t wanted, std::uint64_t granularity);

  std::unordered_map<const void*, Slot<BufferEntry>> dataBuffers_;          // by source data buffer
  std::unordered_map<std::uint64_t, Slot<BufferEntry>> convertedBuffers_;   // by source id
  std::unordered_map<std::uint64_t, Slot<IndexEntry>> indices_;             // by element id
  std::unordered_map<const void*, Slot<TextureEntry>> textures_;            // by image
  std::unordered_map<std::uint64_t, Slot<VertexArrayEntry>> vertexArrays_;  // by geometry id
  GLint maxTextureSize_ = 0;
  bool unlimited_ = true;
  std::uint64_t budgetLeft_ = 0;
  bool uploadsPending_ = false;
};

// Bytes [offset, offset + length) of the source's vectors as packed floats (components per
// vector each), for sources GL cannot read in place.
void copyAsFloats(const scene::GeometrySource& source, std::byte* destination, std::uint64_t offset,
                  std::uint64_t length);

}  // namespace vf::render::detail
