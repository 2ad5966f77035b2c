/*
 * Builds filled meshes of single glyphs and shares them through one process-wide map guarded by
 * one mutex. A lookup holds the lock while it searches, lets it go while it builds a missing
 * glyph, and takes it again to store the result. The statistics and the reset use the same lock,
 * so the counters and the entry count they see belong together.
 */
#include "platform/glyphs/detail/glyph_cache.h"

#include <bit>
#include <mutex>
#include <unordered_map>

#include "platform/glyphs/text.h"

namespace vf::glyphs::detail {
namespace {

// Doubles are compared by their bits, so equality and hash agree: 0.0 and -0.0 are two keys, and
// sizes differing in the last bit do not share a mesh.
struct Key {
  std::uint64_t face;
  std::uint64_t size;      // bit pattern of the double
  std::uint64_t flatness;  // bit pattern of the double
  std::uint32_t glyph;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = 1469598103934665603ULL;
    for (const std::uint64_t part : {k.face, k.size, k.flatness, std::uint64_t{k.glyph}}) {
      // The product carries differences only towards higher bits; the shift below folds them back
      // into the low ones.
      h = (h ^ part) * 1099511628211ULL;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<Key, std::shared_ptr<const GlyphMesh>, KeyHash> entries;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

Cache& cache() {
  static auto& instance = *new Cache;  // outlives every static that may still draw text
  return instance;
}

std::shared_ptr<const GlyphMesh> build(const FontFace& face, std::uint32_t glyph, double size,
                                       double flatness) {
  auto result = std::make_shared<GlyphMesh>();
  const auto outline = face.outline(glyph, size / face.metrics().unitsPerEm);
  // The empty mesh with advance 0 is cached as well, so a failed glyph is not loaded again until
  // the cache is cleared.
  if (!outline) return result;
  result->advance = outline->advance;
  const std::vector<Contour> contours = outline->path.flatten(flatness);
  // An outline without contours keeps its advance, so it still moves the pen.
  if (!contours.empty()) result->mesh = makeFlatMesh(tessellate(contours, outline->fillRule));
  return result;
}

}  // namespace

std::shared_ptr<const GlyphMesh> glyphMesh(const FontFace& face, std::uint32_t glyph, double size,
                                           double flatness) {
  const Key key{face.id(), std::bit_cast<std::uint64_t>(size),
                std::bit_cast<std::uint64_t>(flatness), glyph};
  Cache& c = cache();
  {
    const std::lock_guard lock(c.mutex);
    if (const auto found = c.entries.find(key); found != c.entries.end()) {
      ++c.hits;
      return found->second;
    }
    ++c.misses;
  }
  auto built = build(face, glyph, size, flatness);
  const std::lock_guard lock(c.mutex);
  // Checked before inserting, so the map never exceeds the capacity. Clearing drops only the map's
  // references; meshes that callers hold stay alive.
  if (c.entries.size() >= kGlyphCacheCapacity) c.entries.clear();
  // Another thread may have built the same glyph meanwhile; keep the first.
  return c.entries.emplace(key, std::move(built)).first->second;
}

}  // namespace vf::glyphs::detail

namespace vf::glyphs {

GlyphCacheStatistics glyphCacheStatistics() {
  auto& c = detail::cache();
  const std::lock_guard lock(c.mutex);
  return {c.hits, c.misses, c.entries.size()};
}

void clearGlyphCache() {
  auto& c = detail::cache();
  const std::lock_guard lock(c.mutex);
  c.entries.clear();
  c.hits = 0;
  c.misses = 0;
}

}  // namespace vf::glyphs
