#pragma once
// GPU copies of scene data for one GL context, made on first use and held weakly: a vertex
// buffer per source data buffer (sources that share or interleave one buffer upload it once),
// an index buffer per element, a texture per image and a vertex array per geometry. Entries
// whose scene objects are gone are freed by sweep(), which each frame calls first with the
// context current. A failed upload (GL_OUT_OF_MEMORY, malformed data) is logged once and
// remembered, so the draws that need it are skipped without retrying every frame.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/image/image.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/geometry.h"

namespace vf::render::detail {

// Attribute locations shared with the shaders.
enum AttributeLocation : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kTexcoord = 3 };

struct VertexArrayEntry {
  GLuint vertexArray = 0;
  bool usable = false;  // positions are on the GPU
  bool hasNormals = false;
  bool hasColors = false;
  bool hasTexcoords = false;
  bool colorsTranslucent = false;  // some vertex colour has alpha below 1
  std::int64_t vertexCount = 0;    // vectors that every bound source has
};

struct IndexEntry {
  GLuint buffer = 0;  // 0 for a sequential element, drawn as an array
  bool usable = false;
  GLenum mode = GL_TRIANGLES;
  GLenum type = GL_UNSIGNED_INT;
  int bytesPerIndex = 4;
  std::int64_t count = 0;      // indices (or sequential vertices) to draw
  std::int64_t maxIndex = -1;  // largest index, checked against the vertex count at draw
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

  const VertexArrayEntry& vertexArray(const std::shared_ptr<scene::Geometry>& geometry);
  const IndexEntry& indices(const std::shared_ptr<scene::GeometryElement>& element);
  const TextureEntry& texture(const std::shared_ptr<const image::Image>& image);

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
  GLuint dataBuffer(const std::shared_ptr<const scene::GeometrySource>& source);
  GLuint convertedBuffer(const std::shared_ptr<const scene::GeometrySource>& source);

  std::unordered_map<const void*, Slot<GLuint>> dataBuffers_;               // by source data buffer
  std::unordered_map<std::uint64_t, Slot<GLuint>> convertedBuffers_;        // by source id
  std::unordered_map<std::uint64_t, Slot<IndexEntry>> indices_;             // by element id
  std::unordered_map<const void*, Slot<TextureEntry>> textures_;            // by image
  std::unordered_map<std::uint64_t, Slot<VertexArrayEntry>> vertexArrays_;  // by geometry id
  GLint maxTextureSize_ = 0;
};

// Bytes [offset, offset + length) of the source's vectors as packed floats (components per
// vector each), for sources GL cannot read in place.
void copyAsFloats(const scene::GeometrySource& source, std::byte* destination, std::uint64_t offset,
                  std::uint64_t length);

}  // namespace vf::render::detail
