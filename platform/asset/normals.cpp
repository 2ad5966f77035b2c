// Normal generation by crease threshold. Faces meet at positions, not at vertex indices, so
// smoothing crosses seams where a file splits vertices for texture coordinates (and works on
// STL's unshared vertices). Each corner sums the area-weighted normals of the faces around its
// position that lie within the crease of its own face; corners of one vertex that end with
// different normals get vertices of their own.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/asset/detail/unit_vector.h"
#include "platform/asset/mesh_asset.h"
#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"

namespace vf::asset {

namespace {

static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "normals are copied as packed float3");

// Beyond this many faces at one position, faces are grouped before they are compared, so a
// hostile fan of a million faces around one vertex costs linear time, not quadratic.
constexpr std::size_t exactValenceLimit = 64;
constexpr std::size_t maximumClusters = 32;

struct Triangle {
  std::uint32_t vertex[3];
  bool writable;  // false for triangles of a strip, whose indices are shared
};

std::vector<glm::vec3> readPositions(const VertexAttributeData& data, std::size_t count) {
  std::vector<glm::vec3> positions(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(&positions[i], data.start + i * data.stride, sizeof(glm::vec3));
  }
  return positions;
}

// The indices of a submesh, widened.
std::vector<std::uint32_t> indicesOf(const Submesh& submesh) {
  std::vector<std::uint32_t> indices(submesh.indexCount());
  if (submesh.isSequential()) {
    std::iota(indices.begin(), indices.end(), std::uint32_t{0});
    return indices;
  }
  const std::byte* data = submesh.indexData().data();
  const auto widen = [&](auto index) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
      std::memcpy(&index, data + i * sizeof index, sizeof index);
      indices[i] = index;
    }
  };
  switch (submesh.indexType()) {
    case IndexType::uint8:
      widen(std::uint8_t{});
      break;
    case IndexType::uint16:
      widen(std::uint16_t{});
      break;
    case IndexType::uint32:
      widen(std::uint32_t{});
      break;
  }
  return indices;
}

// The triangles of every triangle list and strip, submesh by submesh.
std::vector<Triangle> collectTriangles(const Mesh& mesh) {
  std::vector<Triangle> triangles;
  const auto& submeshes = mesh.submeshes();
  std::size_t count = 0;
  for (const Submesh& submesh : submeshes) {
    if (submesh.geometryType() == GeometryType::triangles) count += submesh.indexCount() / 3;
    if (submesh.geometryType() == GeometryType::triangleStrips && submesh.indexCount() >= 3) {
      count += submesh.indexCount() - 2;
    }
  }
  triangles.reserve(count);
  for (const Submesh& submesh : submeshes) {
    if (submesh.geometryType() != GeometryType::triangles &&
        submesh.geometryType() != GeometryType::triangleStrips) {
      continue;
    }
    const std::vector<std::uint32_t> index = indicesOf(submesh);
    const std::size_t n = index.size();
    if (submesh.geometryType() == GeometryType::triangles) {
      for (std::size_t i = 0; i + 3 <= n; i += 3)
        triangles.push_back({{index[i], index[i + 1], index[i + 2]}, true});
    } else {
      for (std::size_t i = 0; i + 3 <= n; ++i) {
        std::uint32_t a = index[i], b = index[i + 1], c = index[i + 2];
        if (i % 2 == 1) std::swap(a, b);
        triangles.push_back({{a, b, c}, false});
      }
    }
  }
  return triangles;
}

// Runs body(begin, end) over [0, count) in blocks on the pool, or at once when small.
template <typename Body>
void inBlocks(std::size_t count, const Body& body) {
  concurrency::parallelForBlocks(count, std::size_t{1} << 15, body);
}

std::uint32_t canonicalBits(float value) {
  return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value);  // -0 and +0 meet
}

bool samePosition(const glm::vec3& a, const glm::vec3& b) {
  return canonicalBits(a.x) == canonicalBits(b.x) && canonicalBits(a.y) == canonicalBits(b.y) &&
         canonicalBits(a.z) == canonicalBits(b.z);
}

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t hashPosition(const glm::vec3& p) {
  return mix((std::uint64_t{canonicalBits(p.x)} << 32 | canonicalBits(p.y)) ^
             mix(canonicalBits(p.z) + 0x9E3779B97F4A7C15ull));
}

// The position id of every vertex: vertices at bit-identical positions share one. The vertices
// are split by hash into groups, each welded on the pool with a table of its own; a group's ids
// follow those of the groups before it.
std::vector<std::uint32_t> weldPositions(const std::vector<glm::vec3>& positions,
                                         std::size_t& idCount) {
  const std::size_t count = positions.size();
  std::vector<std::uint64_t> hashes(count);
  inBlocks(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t v = begin; v < end; ++v)
      hashes[v] = hashPosition(positions[v]);
  });
  // Groups by the top bits of the hash, table slots by the bottom ones.
  const int groupBits = count < (std::size_t{1} << 16) ? 0 : 4;
  const auto groupOf = [&](std::size_t v) {
    return groupBits == 0 ? std::size_t{0}
                          : static_cast<std::size_t>(hashes[v] >> (64 - groupBits));
  };
  const std::size_t groups = std::size_t{1} << groupBits;
  std::vector<std::uint32_t> ids(count);
  std::vector<std::size_t> idsInGroup(groups + 1, 0);
  const auto weldGroup = [&](std::size_t group) {
    std::size_t members = 0;
    for (std::size_t v = 0; v < count; ++v)
      members += groupOf(v) == group;
    std::size_t capacity = 16;
    while (capacity < members * 2)
      capacity *= 2;
    std::vector<std::uint32_t> slots(capacity, UINT32_MAX);  // vertex holding the id
    std::uint32_t next = 0;
    for (std::uint32_t v = 0; v < count; ++v) {
      if (groupOf(v) != group) continue;
      std::size_t slot = hashes[v] & (capacity - 1);
      while (slots[slot] != UINT32_MAX && !samePosition(positions[slots[slot]], positions[v])) {
        slot = (slot + 1) & (capacity - 1);
      }
      if (slots[slot] == UINT32_MAX) {
        slots[slot] = v;
        ids[v] = next++;
      } else {
        ids[v] = ids[slots[slot]];
      }
    }
    idsInGroup[group + 1] = next;
  };
  concurrency::parallelFor(groups, weldGroup);
  for (std::size_t group = 0; group < groups; ++group)
    idsInGroup[group + 1] += idsInGroup[group];
  if (groups > 1) {
    inBlocks(count, [&](std::size_t begin, std::size_t end) {
      for (std::size_t v = begin; v < end; ++v)
        ids[v] += static_cast<std::uint32_t>(idsInGroup[groupOf(v)]);
    });
  }
  idCount = idsInGroup[groups];
  return ids;
}

struct Faces {
  std::vector<glm::dvec3> weighted;  // cross product: the normal scaled by twice the area
  std::vector<glm::vec3> unit;       // zero for degenerate faces
};

Faces faceNormals(const std::vector<Triangle>& triangles, const std::vector<glm::vec3>& positions) {
  Faces faces;
  faces.weighted.resize(triangles.size());
  faces.unit.resize(triangles.size());
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      const Triangle& t = triangles[f];
      glm::dvec3 n = detail::weightedNormal(positions[t.vertex[0]], positions[t.vertex[1]],
                                            positions[t.vertex[2]]);
      const auto unit = detail::unitVector(n);
      if (!unit) n = glm::dvec3(0.0);
      faces.weighted[f] = n;
      faces.unit[f] = unit.value_or(glm::vec3(0.0f));
    }
  });
  return faces;
}

// The faces around each position id, as ranges of one array.
struct Incidence {
  std::vector<std::size_t> offsets;
  std::vector<std::uint32_t> faces;
  std::span<const std::uint32_t> around(std::uint32_t id) const {
    return {faces.data() + offsets[id], offsets[id + 1] - offsets[id]};
  }
};

// Counted and filled on the pool; each position's faces are then sorted, so they are in face
// order as a pass in order would leave them.
Incidence incidence(const std::vector<Triangle>& triangles, const std::vector<std::uint32_t>& ids,
                    std::size_t idCount) {
  Incidence result;
  result.offsets.assign(idCount + 1, 0);
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      for (std::uint32_t v : triangles[f].vertex)
        std::atomic_ref<std::size_t>(result.offsets[ids[v] + 1])
            .fetch_add(1, std::memory_order_relaxed);
    }
  });
  for (std::size_t i = 0; i < idCount; ++i)
    result.offsets[i + 1] += result.offsets[i];
  result.faces.resize(result.offsets[idCount]);
  std::vector<std::size_t> next(result.offsets.begin(), result.offsets.end() - 1);
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      for (std::uint32_t v : triangles[f].vertex) {
        const std::size_t at =
            std::atomic_ref<std::size_t>(next[ids[v]]).fetch_add(1, std::memory_order_relaxed);
        result.faces[at] = static_cast<std::uint32_t>(f);
      }
    }
  });
  inBlocks(idCount, [&](std::size_t begin, std::size_t end) {
    for (std::size_t id = begin; id < end; ++id) {
      std::sort(result.faces.begin() + static_cast<std::ptrdiff_t>(result.offsets[id]),
                result.faces.begin() + static_cast<std::ptrdiff_t>(result.offsets[id + 1]));
    }
  });
  return result;
}

// Faces around one busy position, grouped by the first face they lie within the crease of.
struct Clusters {
  std::vector<glm::vec3> leader;
  std::vector<glm::dvec3> sum;
  std::unordered_map<std::uint32_t, std::size_t> ofFace;
};

Clusters cluster(std::span<const std::uint32_t> around, const Faces& faces, float threshold) {
  Clusters clusters;
  for (std::uint32_t f : around) {
    const glm::vec3& unit = faces.unit[f];
    if (unit == glm::vec3(0.0f)) continue;  // adds nothing, leads nothing
    std::size_t chosen = clusters.leader.size();
    float best = -2.0f;
    std::size_t bestIndex = 0;
    for (std::size_t c = 0; c < clusters.leader.size(); ++c) {
      const float d = glm::dot(unit, clusters.leader[c]);
      if (d > threshold) {
        chosen = c;
        break;
      }
      if (d > best) best = d, bestIndex = c;
    }
    if (chosen == clusters.leader.size()) {
      if (clusters.leader.size() < maximumClusters) {
        clusters.leader.push_back(unit);
        clusters.sum.push_back(glm::dvec3(0.0));
      } else {
        chosen = bestIndex;
      }
    }
    clusters.sum[chosen] += faces.weighted[f];
    clusters.ofFace.emplace(f, chosen);
  }
  return clusters;
}

// The normal of any corner, from faces, incidence and what is worked out once per position:
// the groups of faces around busy positions and the sum of all faces around each position (for
// degenerate faces). Read-only once made, so corners can be computed on any thread.
class CornerNormals {
 public:
  CornerNormals(const Faces& faces, const Incidence& incidence, std::size_t idCount,
                float threshold)
      : faces_(faces), incidence_(incidence), threshold_(threshold) {
    aroundSums_.resize(idCount);
    clusterOf_.assign(idCount, UINT32_MAX);
    std::vector<std::uint32_t> busy;
    for (std::uint32_t id = 0; id < idCount; ++id) {
      if (incidence.around(id).size() > exactValenceLimit) {
        clusterOf_[id] = static_cast<std::uint32_t>(busy.size());
        busy.push_back(id);
      }
    }
    clusters_.resize(busy.size());
    concurrency::parallelFor(busy.size(), [&](std::size_t i) {
      clusters_[i] = cluster(incidence.around(busy[i]), faces, threshold);
    });
    inBlocks(idCount, [&](std::size_t begin, std::size_t end) {
      for (std::size_t id = begin; id < end; ++id) {
        glm::dvec3 sum(0.0);
        for (std::uint32_t other : incidence.around(static_cast<std::uint32_t>(id)))
          sum += faces.weighted[other];
        aroundSums_[id] = sum;
      }
    });
  }

  glm::vec3 operator()(std::uint32_t face, std::uint32_t positionId) const {
    const auto around = incidence_.around(positionId);
    const glm::vec3& own = faces_.unit[face];
    glm::dvec3 sum(0.0);
    if (around.size() <= exactValenceLimit) {
      for (std::uint32_t other : around) {
        if (other == face || glm::dot(own, faces_.unit[other]) > threshold_) {
          sum += faces_.weighted[other];
        }
      }
    } else {
      const Clusters& clusters = clusters_[clusterOf_[positionId]];
      const auto found = clusters.ofFace.find(face);
      const std::size_t home = found != clusters.ofFace.end() ? found->second : SIZE_MAX;
      for (std::size_t c = 0; c < clusters.leader.size(); ++c) {
        if (c == home || glm::dot(own, clusters.leader[c]) > threshold_) sum += clusters.sum[c];
      }
    }
    if (auto unit = detail::unitVector(sum)) return *unit;
    // A degenerate face: take its surroundings, then anything usable.
    if (auto unit = detail::unitVector(aroundSums_[positionId])) return *unit;
    if (own != glm::vec3(0.0f)) return own;
    return {0.0f, 0.0f, 1.0f};
  }

 private:
  const Faces& faces_;
  const Incidence& incidence_;
  float threshold_;
  std::vector<Clusters> clusters_;
  std::vector<std::uint32_t> clusterOf_;  // per position id, UINT32_MAX when not busy
  std::vector<glm::dvec3> aroundSums_;
};

struct SplitKey {
  std::uint32_t vertex;
  std::uint32_t x, y, z;
  bool operator==(const SplitKey&) const = default;
};

struct SplitKeyHash {
  std::size_t operator()(const SplitKey& k) const {
    return static_cast<std::size_t>(
        mix((std::uint64_t{k.x} << 32 | k.y) ^ mix((std::uint64_t{k.vertex} << 32 | k.z))));
  }
};

// Vertex normals after splitting: `normals` has one entry per vertex of the new mesh, the
// vertices past the old count copy `sourceOf` their original, and each writable triangle's
// corners get `newIndex`.
struct Split {
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> sourceOf;
  std::unique_ptr<std::uint32_t[]> newIndex;  // 3 per triangle
};

// A vertex takes the normal of its first corner (in triangle order). A later corner of a
// writable triangle whose normal differs goes to a copy of the vertex with that normal, the
// copies numbered in order of first need. Only numbering the copies goes in order; the rest
// runs on the pool.
Split splitVertices(std::size_t vertexCount, const std::vector<Triangle>& triangles,
                    const std::vector<std::uint32_t>& ids, const CornerNormals& cornerNormal) {
  // Left uninitialised: the pool's threads write, and so first touch, every entry.
  std::unique_ptr<glm::vec3[]> corners(new glm::vec3[triangles.size() * 3]);
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      for (int k = 0; k < 3; ++k) {
        corners[f * 3 + k] =
            cornerNormal(static_cast<std::uint32_t>(f), ids[triangles[f].vertex[k]]);
      }
    }
  });
  // The first corner of each vertex: the smallest corner number naming it.
  constexpr std::uint64_t none = UINT64_MAX;
  std::vector<std::uint64_t> firstCorner(vertexCount, none);
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      for (std::size_t k = 0; k < 3; ++k) {
        std::atomic_ref<std::uint64_t> first(firstCorner[triangles[f].vertex[k]]);
        const std::uint64_t corner = f * 3 + k;
        std::uint64_t seen = first.load(std::memory_order_relaxed);
        while (corner < seen &&
               !first.compare_exchange_weak(seen, corner, std::memory_order_relaxed)) {
        }
      }
    }
  });
  Split split;
  split.normals.resize(vertexCount);
  inBlocks(vertexCount, [&](std::size_t begin, std::size_t end) {
    for (std::size_t v = begin; v < end; ++v) {
      split.normals[v] =
          firstCorner[v] == none ? glm::vec3(0.0f, 0.0f, 1.0f) : corners[firstCorner[v]];
    }
  });
  constexpr std::uint32_t needsCopy = UINT32_MAX;
  split.newIndex.reset(new std::uint32_t[triangles.size() * 3]);
  inBlocks(triangles.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = triangles[f].vertex[k];
        const bool differs =
            triangles[f].writable && !samePosition(split.normals[v], corners[f * 3 + k]);
        split.newIndex[f * 3 + k] = differs ? needsCopy : v;
      }
    }
  });
  std::unordered_map<SplitKey, std::uint32_t, SplitKeyHash> copies;
  for (std::size_t corner = 0; corner < triangles.size() * 3; ++corner) {
    if (split.newIndex[corner] != needsCopy) continue;
    const std::uint32_t v = triangles[corner / 3].vertex[corner % 3];
    const glm::vec3& normal = corners[corner];
    const SplitKey key{v, std::bit_cast<std::uint32_t>(normal.x),
                       std::bit_cast<std::uint32_t>(normal.y),
                       std::bit_cast<std::uint32_t>(normal.z)};
    auto [at, inserted] = copies.emplace(key, static_cast<std::uint32_t>(split.normals.size()));
    if (inserted) {
      split.normals.push_back(normal);
      split.sourceOf.push_back(v);
    }
    split.newIndex[corner] = at->second;
  }
  return split;
}

ByteBuffer gather(const VertexAttribute& attribute, std::size_t vertexCount,
                  const std::vector<std::uint32_t>& sourceOf) {
  const std::size_t width = byteSize(attribute.format);
  ByteBuffer packed = concurrency::makeZeroedBytes((vertexCount + sourceOf.size()) * width);
  const std::byte* start = attribute.buffer->data() + attribute.offset;
  inBlocks(vertexCount, [&](std::size_t begin, std::size_t end) {
    for (std::size_t v = begin; v < end; ++v)
      std::memcpy(packed.data() + v * width, start + v * attribute.stride, width);
  });
  for (std::size_t i = 0; i < sourceOf.size(); ++i) {
    std::memcpy(packed.data() + (vertexCount + i) * width, start + sourceOf[i] * attribute.stride,
                width);
  }
  return packed;
}

// Triangle lists take their triangles' new indices, which follow one another in `split` as
// collectTriangles listed them; strips (whose vertices keep their normals) and other
// geometry stay as they were.
std::vector<Submesh> rewriteSubmeshes(const Mesh& mesh, const Split& split,
                                      std::size_t newVertexCount) {
  std::vector<Submesh> result;
  std::size_t firstTriangle = 0;
  for (const Submesh& old : mesh.submeshes()) {
    const std::size_t count = old.indexCount();
    if (old.geometryType() == GeometryType::triangleStrips) {
      firstTriangle += count >= 3 ? count - 2 : 0;
    }
    if (old.geometryType() != GeometryType::triangles) {
      result.push_back(old);
      continue;
    }
    IndexType type = old.indexType();
    if (bytesPerIndex(type) < bytesPerIndex(smallestIndexType(newVertexCount))) {
      type = smallestIndexType(newVertexCount);
    }
    const std::span<const std::uint32_t> rewritten(split.newIndex.get() + firstTriangle * 3,
                                                   count / 3 * 3);
    firstTriangle += count / 3;
    if (count % 3 == 0) {
      result.push_back(
          Submesh::fromIndices(old.geometryType(), type, rewritten, old.materialName()));
      continue;
    }
    // Indices past the last whole triangle stay.
    std::vector<std::uint32_t> indices(rewritten.begin(), rewritten.end());
    for (std::size_t i = indices.size(); i < count; ++i)
      indices.push_back(old.index(i));
    result.push_back(Submesh::fromIndices(old.geometryType(), type, indices, old.materialName()));
  }
  return result;
}

}  // namespace

void addNormals(Mesh& mesh, float creaseThreshold) {
  const auto positionData = mesh.vertexAttributeData(vertexAttributePosition, VertexFormat::float3);
  if (!positionData) return;
  const std::size_t vertexCount = mesh.vertexCount();
  const std::vector<glm::vec3> positions = readPositions(*positionData, vertexCount);
  const std::vector<Triangle> triangles = collectTriangles(mesh);
  std::size_t idCount = 0;
  const std::vector<std::uint32_t> ids = weldPositions(positions, idCount);
  const Faces faces = faceNormals(triangles, positions);
  const Incidence around = incidence(triangles, ids, idCount);
  const CornerNormals cornerNormal(faces, around, idCount, creaseThreshold);
  const Split split = splitVertices(vertexCount, triangles, ids, cornerNormal);

  const std::size_t newVertexCount = split.normals.size();
  Mesh rebuilt(newVertexCount);
  for (const auto& attribute : mesh.vertexAttributes()) {
    if (attribute.name == vertexAttributeNormal) continue;
    rebuilt.setVertexAttribute(attribute.name, attribute.format,
                               gather(attribute, vertexCount, split.sourceOf));
  }
  ByteBuffer normalBytes(newVertexCount * sizeof(glm::vec3));
  std::memcpy(normalBytes.data(), split.normals.data(), normalBytes.size());
  rebuilt.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3, std::move(normalBytes));
  for (auto& submesh : rewriteSubmeshes(mesh, split, newVertexCount)) {
    rebuilt.addSubmesh(std::move(submesh));
  }
  mesh = std::move(rebuilt);
}

}  // namespace vf::asset
