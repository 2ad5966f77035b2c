#include "platform/scene/vertex_clustering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/concurrency/background_pool.h"

namespace vf::scene {
namespace {

constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();
// Vertices are spread over this many buckets by the hash of their cell, each bucket then
// numbered on its own; a bucket number also marks a vertex without a cell.
constexpr std::size_t kBuckets = 255;
constexpr std::uint8_t kNoBucket = 255;
constexpr std::size_t kChunk = std::size_t{1} << 16;
constexpr double kCellsPerSide = double(std::uint64_t{1} << 20);

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The block of 16 × 16 × 16 cells a cell lies in. Vertices go to buckets by block, so that a
// run of nearby vertices (meshes list them mostly in runs) lands in one bucket: its thread
// then reads their positions and writes their clusters in runs too.
std::uint64_t blockOf(std::uint64_t key) {
  constexpr std::uint64_t kHigh = ((std::uint64_t{1} << 17) - 1) << 4;
  return key & (kHigh | kHigh << 21 | kHigh << 42);
}

std::size_t chunksOf(std::size_t count) {
  return (count + kChunk - 1) / kChunk;
}

// Reads positions as floats, straight from the bytes for packed or strided float3 data.
class PositionReader {
 public:
  explicit PositionReader(const GeometrySource& source)
      : source_(source),
        direct_(source.floatComponents() && source.bytesPerComponent() == 4 &&
                source.componentsPerVector() >= 3),
        base_(source.data()->data() + source.dataOffset()),
        stride_(static_cast<std::size_t>(source.dataStride())) {}

  void read(std::size_t i, double (&out)[3]) const {
    if (direct_) {
      float v[3];
      std::memcpy(v, base_ + i * stride_, sizeof v);
      out[0] = v[0], out[1] = v[1], out[2] = v[2];
    } else {
      const Vec4 v = source_.vector(static_cast<std::int64_t>(i));
      out[0] = v.x, out[1] = v.y, out[2] = v.z;
    }
  }

 private:
  const GeometrySource& source_;
  bool direct_;
  const std::byte* base_;
  std::size_t stride_;
};

bool finite(const double (&p)[3]) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The grid: a position's cell as one 63-bit key, or none for a position outside the box (a
// non-finite one, or one that a box set by hand leaves out).
struct Grid {
  double origin[3];
  double inverseCell;
  double last[3];  // the cell of the box's far corner

  double cellOf(double p, int k) const { return std::floor((p - origin[k]) * inverseCell); }

  std::optional<std::uint64_t> key(const double (&p)[3]) const {
    std::uint64_t key = 0;
    for (int k = 0; k < 3; ++k) {
      const double cell = cellOf(p[k], k);
      if (!(cell >= 0 && cell <= last[k])) return std::nullopt;  // NaN too
      key = key << 21 | std::uint64_t(cell);
    }
    return key;
  }
};

std::optional<Grid> makeGrid(const BoundingBox& box, double cellSize) {
  if (!box.valid || !(cellSize > 0) || !std::isfinite(cellSize)) return std::nullopt;
  double largest = 0;
  for (int k = 0; k < 3; ++k)
    largest = std::max(largest, double(box.max[k]) - double(box.min[k]));
  if (!std::isfinite(largest)) return std::nullopt;
  const double cell = std::max(cellSize, largest / kCellsPerSide);
  Grid grid{{box.min.x, box.min.y, box.min.z}, 1.0 / cell, {}};
  for (int k = 0; k < 3; ++k)
    grid.last[k] = std::min(grid.cellOf(box.max[k], k), 2 * kCellsPerSide);
  return grid;
}

// What the averaged sources of a cluster sum up to: the vertex position first, then four
// components per other source.
struct Layout {
  std::vector<const GeometrySource*> others;
  std::size_t width() const { return 4 + 4 * others.size(); }  // position, count, others
};

// Each vertex's cluster, numbered bucket by bucket, and each cluster's sums.
struct Clusters {
  std::vector<std::uint32_t> of;  // per vertex; kNoCluster without a cell
  std::size_t count = 0;
  std::vector<double> sums;  // Layout::width() per cluster
};

struct Buckets {
  bool outsideGrid = false;          // a finite position outside the box
  std::vector<std::uint8_t> of;      // per vertex, while the order is made
  std::vector<std::uint32_t> order;  // vertex numbers, bucket after bucket
  std::array<std::size_t, kBuckets + 1> start{};
};

Buckets spreadOverBuckets(const PositionReader& positions, const Grid& grid, std::size_t n) {
  Buckets buckets;
  buckets.of.resize(n);
  const std::size_t chunks = chunksOf(n);
  std::vector<std::array<std::uint32_t, kBuckets>> counts(chunks);
  std::vector<char> outside(chunks, 0);
  concurrency::parallelFor(chunks, [&](std::size_t chunk) {
    auto& count = counts[chunk];
    count.fill(0);
    for (std::size_t i = chunk * kChunk, end = std::min(n, i + kChunk); i < end; ++i) {
      double p[3];
      positions.read(i, p);
      const auto key = grid.key(p);
      if (!key && finite(p)) outside[chunk] = 1;
      const auto bucket =
          key ? static_cast<std::uint8_t>((mix(blockOf(*key)) >> 32) % kBuckets) : kNoBucket;
      buckets.of[i] = bucket;
      if (bucket != kNoBucket) ++count[bucket];
    }
  });
  if (std::find(outside.begin(), outside.end(), 1) != outside.end()) {
    buckets.outsideGrid = true;
    return buckets;
  }
  // Offsets per chunk and bucket, so each chunk writes its own places and every bucket lists
  // its vertices in ascending order.
  std::vector<std::array<std::size_t, kBuckets>> offsets(chunks);
  std::size_t total = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    buckets.start[b] = total;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      offsets[chunk][b] = total;
      total += counts[chunk][b];
    }
  }
  buckets.start[kBuckets] = total;
  buckets.order.resize(total);
  concurrency::parallelFor(chunks, [&](std::size_t chunk) {
    auto& at = offsets[chunk];
    for (std::size_t i = chunk * kChunk, end = std::min(n, i + kChunk); i < end; ++i) {
      if (buckets.of[i] != kNoBucket)
        buckets.order[at[buckets.of[i]]++] = static_cast<std::uint32_t>(i);
    }
  });
  std::vector<std::uint8_t>().swap(buckets.of);  // not needed once the order is made
  return buckets;
}

// Numbers the cells of one bucket in the order their first vertex comes, writing each
// vertex's number within the bucket and the cells' sums.
void clusterBucket(const PositionReader& positions, const Grid& grid, const Layout& layout,
                   std::span<const std::uint32_t> vertices, std::vector<std::uint32_t>& of,
                   std::vector<double>& sums) {
  std::size_t capacity = 16;
  while (capacity < 2 * vertices.size())
    capacity *= 2;
  std::vector<std::uint64_t> keys(capacity);
  std::vector<std::uint32_t> numbers(capacity, kNoCluster);
  const std::size_t width = layout.width();
  std::uint32_t count = 0;
  for (const std::uint32_t v : vertices) {
    double p[3];
    positions.read(v, p);
    const std::uint64_t key = *grid.key(p);
    std::size_t slot = mix(key) & (capacity - 1);
    while (numbers[slot] != kNoCluster && keys[slot] != key)
      slot = (slot + 1) & (capacity - 1);
    if (numbers[slot] == kNoCluster) {
      keys[slot] = key;
      numbers[slot] = count++;
      sums.resize(sums.size() + width, 0.0);
    }
    const std::uint32_t number = numbers[slot];
    of[v] = number;
    double* sum = sums.data() + std::size_t(number) * width;
    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += 1;
    for (std::size_t s = 0; s < layout.others.size(); ++s) {
      const Vec4 value = layout.others[s]->vector(v);
      for (int k = 0; k < 4; ++k)
        sum[4 + 4 * s + std::size_t(k)] += value[k];
    }
  }
}

// None when a finite position lies outside the grid.
std::optional<Clusters> makeClusters(const PositionReader& positions, const Grid& grid,
                                     const Layout& layout, std::size_t n) {
  const Buckets buckets = spreadOverBuckets(positions, grid, n);
  if (buckets.outsideGrid) return std::nullopt;
  Clusters clusters;
  clusters.of.assign(n, kNoCluster);
  std::vector<std::vector<double>> sums(kBuckets);
  concurrency::parallelFor(kBuckets, [&](std::size_t b) {
    const std::span<const std::uint32_t> vertices(buckets.order.data() + buckets.start[b],
                                                  buckets.start[b + 1] - buckets.start[b]);
    clusterBucket(positions, grid, layout, vertices, clusters.of, sums[b]);
  });
  const std::size_t width = layout.width();
  std::array<std::size_t, kBuckets + 1> first{};
  for (std::size_t b = 0; b < kBuckets; ++b)
    first[b + 1] = first[b] + sums[b].size() / width;
  clusters.count = first[kBuckets];
  clusters.sums.resize(clusters.count * width);
  concurrency::parallelFor(kBuckets, [&](std::size_t b) {
    std::copy(sums[b].begin(), sums[b].end(), clusters.sums.begin() + first[b] * width);
    std::vector<double>().swap(sums[b]);
    for (std::size_t at = buckets.start[b]; at < buckets.start[b + 1]; ++at)
      clusters.of[buckets.order[at]] += static_cast<std::uint32_t>(first[b]);
  });
  return clusters;
}

template <typename Index>
std::uint32_t indexAt(const std::byte* data, std::size_t i) {
  Index value;
  std::memcpy(&value, data + i * sizeof(Index), sizeof(Index));
  return value;
}

std::uint32_t indexOf(const GeometryElement& element, std::size_t i) {
  if (element.isSequential()) return static_cast<std::uint32_t>(i);
  const std::byte* data = element.data()->data();
  switch (element.bytesPerIndex()) {
    case 1:
      return indexAt<std::uint8_t>(data, i);
    case 2:
      return indexAt<std::uint16_t>(data, i);
    default:
      return indexAt<std::uint32_t>(data, i);
  }
}

// Triangle t's corners over the clusters; false when it collapsed or lost a corner. An index
// past the vertices sets `outside`.
bool clusteredCorners(const GeometryElement& element, const Clusters& clusters, std::size_t t,
                      std::uint32_t (&c)[3], bool& outside) {
  for (std::size_t k = 0; k < 3; ++k) {
    const std::uint32_t index = indexOf(element, 3 * t + k);
    if (index >= clusters.of.size()) {
      outside = true;
      return false;
    }
    c[k] = clusters.of[index];
  }
  if (c[0] == kNoCluster || c[1] == kNoCluster || c[2] == kNoCluster) return false;
  return c[0] != c[1] && c[1] != c[2] && c[0] != c[2];
}

// The element's triangles over the clusters, without the ones that collapsed or lost a
// corner; none when an index is past the vertices or no triangle is left. The triangles are
// counted first and then written straight into the element's buffer, so the indices are
// never held twice.
std::shared_ptr<GeometryElement> clusteredTriangles(const GeometryElement& element,
                                                    const Clusters& clusters) {
  const auto triangles = static_cast<std::size_t>(element.primitiveCount());
  const std::size_t chunks = chunksOf(triangles);
  std::vector<std::size_t> first(chunks + 1, 0);
  std::vector<char> outside(chunks, 0);
  concurrency::parallelFor(chunks, [&](std::size_t chunk) {
    bool past = false;
    std::size_t kept = 0;
    std::uint32_t c[3];
    for (std::size_t t = chunk * kChunk, end = std::min(triangles, t + kChunk); t < end && !past;
         ++t)
      kept += clusteredCorners(element, clusters, t, c, past) ? 1 : 0;
    first[chunk + 1] = kept;
    outside[chunk] = past ? 1 : 0;
  });
  if (std::find(outside.begin(), outside.end(), 1) != outside.end()) return nullptr;
  for (std::size_t chunk = 0; chunk < chunks; ++chunk)
    first[chunk + 1] += first[chunk];
  if (first[chunks] == 0) return nullptr;
  auto bytes = std::make_shared<ByteBuffer>(first[chunks] * sizeof(std::uint32_t[3]));
  std::byte* out = bytes->data();
  concurrency::parallelFor(chunks, [&](std::size_t chunk) {
    std::byte* at = out + first[chunk] * sizeof(std::uint32_t[3]);
    bool past = false;
    std::uint32_t c[3];
    for (std::size_t t = chunk * kChunk, end = std::min(triangles, t + kChunk); t < end; ++t) {
      if (!clusteredCorners(element, clusters, t, c, past)) continue;
      std::memcpy(at, c, sizeof c);
      at += sizeof c;
    }
  });
  return std::make_shared<GeometryElement>(std::move(bytes), PrimitiveType::triangles,
                                           static_cast<std::int64_t>(first[chunks]), 4);
}

std::shared_ptr<const GeometrySource> averagedSource(const Clusters& clusters, const Layout& layout,
                                                     std::size_t which) {
  const GeometrySource* source = which == 0 ? nullptr : layout.others[which - 1];
  const int components = source ? source->componentsPerVector() : 3;
  const bool normal = source && source->semantic() == Semantic::normal;
  const std::size_t width = layout.width();
  const std::size_t offset = which == 0 ? 0 : 4 * which;
  auto bytes = std::make_shared<ByteBuffer>(clusters.count * std::size_t(components) * 4);
  auto* out = reinterpret_cast<float*>(bytes->data());
  concurrency::parallelFor(chunksOf(clusters.count), [&](std::size_t chunk) {
    for (std::size_t c = chunk * kChunk, end = std::min(clusters.count, c + kChunk); c < end; ++c) {
      const double* sum = clusters.sums.data() + c * width;
      double value[4];
      for (int k = 0; k < 4; ++k)
        value[k] = sum[offset + std::size_t(k)] / sum[3];
      if (normal) {
        const double length =
            std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2]);
        for (int k = 0; k < 3 && length > 0; ++k)
          value[k] /= length;
      }
      for (int k = 0; k < components; ++k)
        out[c * std::size_t(components) + std::size_t(k)] = static_cast<float>(value[k]);
    }
  });
  return std::make_shared<GeometrySource>(
      std::move(bytes), which == 0 ? Semantic::vertex : source->semantic(),
      static_cast<std::int64_t>(clusters.count), true, components, 4, 0, 0);
}

std::optional<Layout> layoutOf(const Geometry& geometry, std::int64_t n) {
  Layout layout;
  const auto positions = geometry.source(Semantic::vertex);
  for (const auto& source : geometry.sources()) {
    if (source == positions) continue;
    if (source->semantic() == Semantic::texcoord || source->vectorCount() < n) return std::nullopt;
    if (source->componentsPerVector() < 1 || source->componentsPerVector() > 4) return std::nullopt;
    layout.others.push_back(source.get());
  }
  for (const auto& element : geometry.elements()) {
    if (element->primitiveType() != PrimitiveType::triangles) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::shared_ptr<Geometry> clusteredGeometry(const Geometry& geometry, double cellSize) {
  const auto positions = geometry.source(Semantic::vertex);
  if (!positions || positions->vectorCount() <= 0 ||
      positions->vectorCount() >= std::int64_t{kNoCluster})
    return nullptr;
  const auto n = static_cast<std::size_t>(positions->vectorCount());
  const auto layout = layoutOf(geometry, positions->vectorCount());
  const auto grid = makeGrid(geometry.boundingBox(), cellSize);
  if (!layout || !grid) return nullptr;

  const PositionReader reader(*positions);
  auto made = makeClusters(reader, *grid, *layout, n);
  if (!made || made->count == 0) return nullptr;
  Clusters& clusters = *made;

  std::vector<std::shared_ptr<GeometryElement>> elements;
  std::vector<std::shared_ptr<Material>> materials;
  const auto& originals = geometry.elements();
  for (std::size_t e = 0; e < originals.size(); ++e) {
    auto triangles = clusteredTriangles(*originals[e], clusters);
    if (!triangles) continue;
    elements.push_back(std::move(triangles));
    if (!geometry.materials.empty())
      materials.push_back(geometry.materials[e % geometry.materials.size()]);
  }
  std::vector<std::uint32_t>().swap(clusters.of);

  std::vector<std::shared_ptr<const GeometrySource>> sources;
  for (std::size_t which = 0; which <= layout->others.size(); ++which)
    sources.push_back(averagedSource(clusters, *layout, which));
  auto copy = Geometry::make(std::move(sources), std::move(elements));
  copy->name = geometry.name;
  copy->materials = std::move(materials);
  copy->setBoundingBox(geometry.boundingBox());
  return copy;
}

}  // namespace vf::scene
