#include "platform/asset/stl_reader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/asset/detail/stl_facets.h"
#include "platform/asset/detail/unit_vector.h"
#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"

namespace vf::asset {

namespace detail {

bool isFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

glm::vec3 carefulFacetNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& stored) {
  if (auto winding = unitVector(weightedNormal(a, b, c))) return *winding;
  if (auto given = unitVector(glm::dvec3(stored))) return *given;
  return {0.0f, 0.0f, 1.0f};
}

MeshObject makeSolidObject(std::string name, ByteBuffer positions, ByteBuffer normals,
                           std::optional<Submesh> triangles) {
  MeshObject object;
  object.name = std::move(name);
  const std::size_t vertexCount = positions.size() / byteSize(VertexFormat::float3);
  if (vertexCount == 0) return object;
  Mesh mesh(vertexCount);
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, std::move(positions));
  if (!normals.empty())
    mesh.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3, std::move(normals));
  if (!triangles || triangles->indexCount() != vertexCount) {
    triangles = Submesh::sequential(GeometryType::triangles, vertexCount);
  }
  mesh.addSubmesh(std::move(*triangles));
  object.mesh = std::move(mesh);
  return object;
}

}  // namespace detail

namespace {

constexpr std::size_t headerSize = 80;
constexpr std::size_t preambleSize = 84;  // header and triangle count
constexpr std::size_t facetSize = 50;     // normal, three vertices, attribute byte count
constexpr std::size_t facetFloats = 12;

std::uint32_t readLittleEndian32(const std::byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
  }
  return value;
}

void readFacetFloats(const std::byte* facet, float (&out)[facetFloats]) {
  std::memcpy(out, facet, sizeof out);
  if constexpr (std::endian::native == std::endian::big) {
    for (float& f : out) {
      f = std::bit_cast<float>(readLittleEndian32(reinterpret_cast<const std::byte*>(&f)));
    }
  }
}

// Whether the text starts (after a byte-order mark and white space) with the keyword "solid".
bool startsWithSolidKeyword(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() &&
         std::string_view(" \t\r\n\f\v").find(text.front()) != std::string_view::npos) {
    text.remove_prefix(1);
  }
  if (text.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    const char c = text[i];
    if ((c | 0x20) != "solid"[i]) return false;
  }
  return text.size() == 5 ||
         std::string_view(" \t\r\n\f\v").find(text[5]) != std::string_view::npos;
}

// Whether the facets at the start of a damaged binary file look like STL facets: writers
// store a unit (or zero) normal with each facet, which arbitrary bytes almost never hold.
bool facetsLookGenuine(std::span<const std::byte> bytes, std::uint64_t available) {
  const std::uint64_t sample = std::min<std::uint64_t>(available, 64);
  std::uint64_t genuine = 0;
  for (std::uint64_t i = 0; i < sample; ++i) {
    float values[facetFloats];
    readFacetFloats(bytes.data() + preambleSize + i * facetSize, values);
    const glm::vec3 normal(values[0], values[1], values[2]);
    if (!detail::isFinite(normal)) continue;
    const float lengthSquared = glm::dot(normal, normal);
    if (lengthSquared == 0.0f || std::abs(lengthSquared - 1.0f) < 0.02f) ++genuine;
  }
  return sample > 0 && genuine * 2 >= sample;
}

constexpr std::size_t vertexBytes = 3 * sizeof(float);
constexpr std::size_t triangleBytes = 3 * vertexBytes;
constexpr std::uint64_t facetsPerChunk = std::uint64_t{1} << 15;
// Facets read from a file at a time, into a buffer that stays in cache while it is converted.
constexpr std::uint64_t facetsPerRead = 2048;

// The box of the positions written so far, with Mesh::PositionBounds' tie rule (`v < low`
// keeps the earlier value, as minps does).
struct FacetBounds {
  glm::vec3 low{INFINITY};
  glm::vec3 high{-INFINITY};

  void include(const FacetBounds& later) {
    for (int k = 0; k < 3; ++k) {
      low[k] = later.low[k] < low[k] ? later.low[k] : low[k];
      high[k] = high[k] < later.high[k] ? later.high[k] : high[k];
    }
  }
};

// Converts `count` facets into triangles at `positions` and `normals`, skipping facets with a
// non-finite coordinate, and grows `bounds` by the corners written; returns how many facets it
// wrote. The box is worked out here, while the corners are in registers, rather than in a
// second pass over the positions. This loop is most of a big file's work: on x86-64 it keeps a
// facet in SSE registers, with the same operations in the same order as the portable loop
// (glm's cross and dot, one division), so both give the same bits. Without `kNormals`,
// `normals` is not touched.
#if defined(__SSE2__) && !defined(VF_STL_PORTABLE_CONVERSION)
template <bool kNormals>
std::uint64_t convertFacets(const std::byte* facet, std::uint64_t count, std::byte* positions,
                            std::byte* normals, FacetBounds& bounds) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t written = 0;
  __m128 low = _mm_setr_ps(bounds.low.x, bounds.low.y, bounds.low.z, 0.0f);
  __m128 high = _mm_setr_ps(bounds.high.x, bounds.high.y, bounds.high.z, 0.0f);
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  const auto allOnes = [&](__m128 v) {
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(v), exponent), exponent);
  };
  for (std::uint64_t i = 0; i < count; ++i, facet += facetSize) {
    const std::byte* corners = facet + vertexBytes;  // after the stored normal; unaligned
    // a, b: 16 bytes each (the fourth lane is the next corner's x); c: its 12 bytes alone,
    // since the facet may end 2 bytes after it.
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(corners));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(corners + vertexBytes));
    float last[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(last, corners + 2 * vertexBytes, vertexBytes);
    const __m128 c = _mm_loadu_ps(last);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(allOnes(a), allOnes(b)), allOnes(c))) != 0) {
      continue;
    }
    std::memcpy(positions, corners, triangleBytes);
    // minps keeps its second operand unless the first is smaller: the earlier value on a tie.
    low = _mm_min_ps(c, _mm_min_ps(b, _mm_min_ps(a, low)));
    high = _mm_max_ps(c, _mm_max_ps(b, _mm_max_ps(a, high)));
    positions += triangleBytes;
    ++written;
    if constexpr (!kNormals) continue;
    const __m128 e1 = _mm_sub_ps(b, a);
    const __m128 e2 = _mm_sub_ps(c, a);
    const __m128 cross = _mm_sub_ps(_mm_mul_ps(_mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1)),
                                               _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2))),
                                    _mm_mul_ps(_mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1)),
                                               _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2))));
    const __m128 squares = _mm_mul_ps(cross, cross);
    const float lengthSquared =
        (_mm_cvtss_f32(squares) + _mm_cvtss_f32(_mm_shuffle_ps(squares, squares, 1))) +
        _mm_cvtss_f32(_mm_shuffle_ps(squares, squares, 2));
    __m128 normal;
    if (lengthSquared > 1e-30f && lengthSquared < 1e30f) [[likely]] {
      normal = _mm_mul_ps(cross, _mm_set1_ps(1.0f / std::sqrt(lengthSquared)));
    } else {
      float values[facetFloats];
      readFacetFloats(facet, values);
      const glm::vec3 careful = detail::carefulFacetNormal(
          {values[3], values[4], values[5]}, {values[6], values[7], values[8]},
          {values[9], values[10], values[11]}, {values[0], values[1], values[2]});
      normal = _mm_setr_ps(careful.x, careful.y, careful.z, 0.0f);
    }
    // Three copies of the normal, the last exactly 12 bytes so nothing past the triangle is
    // written.
    _mm_storeu_ps(reinterpret_cast<float*>(normals), normal);
    _mm_storeu_ps(reinterpret_cast<float*>(normals + vertexBytes), normal);
    _mm_storel_pi(reinterpret_cast<__m64*>(normals + 2 * vertexBytes), normal);
    _mm_store_ss(reinterpret_cast<float*>(normals + 2 * vertexBytes + 8),
                 _mm_shuffle_ps(normal, normal, 2));
    normals += triangleBytes;
  }
  float out[4];
  _mm_storeu_ps(out, low);
  bounds.low = {out[0], out[1], out[2]};
  _mm_storeu_ps(out, high);
  bounds.high = {out[0], out[1], out[2]};
  return written;
}
#else
bool coordinatesFinite(const float (&values)[facetFloats]) {
  std::uint32_t exponentsAllOnes = 0;
  for (std::size_t i = 3; i < facetFloats; ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(values[i]);
    exponentsAllOnes |= static_cast<std::uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
  }
  return exponentsAllOnes == 0;
}

template <bool kNormals>
std::uint64_t convertFacets(const std::byte* facet, std::uint64_t count, std::byte* positions,
                            std::byte* normals, FacetBounds& bounds) {
  std::uint64_t written = 0;
  float low[3] = {bounds.low.x, bounds.low.y, bounds.low.z};
  float high[3] = {bounds.high.x, bounds.high.y, bounds.high.z};
  for (std::uint64_t i = 0; i < count; ++i, facet += facetSize) {
    float values[facetFloats];
    readFacetFloats(facet, values);
    if (!coordinatesFinite(values)) continue;
    std::memcpy(positions, &values[3], triangleBytes);
    for (std::size_t corner = 0; corner < 3; ++corner) {
      for (std::size_t k = 0; k < 3; ++k) {
        const float v = values[3 + corner * 3 + k];
        low[k] = v < low[k] ? v : low[k];
        high[k] = high[k] < v ? v : high[k];
      }
    }
    positions += triangleBytes;
    ++written;
    if constexpr (!kNormals) continue;
    const glm::vec3 normal =
        detail::facetNormal({values[3], values[4], values[5]}, {values[6], values[7], values[8]},
                            {values[9], values[10], values[11]}, {values[0], values[1], values[2]});
    for (std::size_t corner = 0; corner < 3; ++corner)
      std::memcpy(normals + corner * vertexBytes, &normal, vertexBytes);
    normals += triangleBytes;
  }
  bounds.low = {low[0], low[1], low[2]};
  bounds.high = {high[0], high[1], high[2]};
  return written;
}
#endif

// Reads `count` facets as one unnamed solid, in chunks on the shared pool, into `asset`.
// `load(begin, end, scratch)` answers where facets [begin, end) lie: in the bytes already in
// memory, or read into `scratch` (room for facetsPerRead facets); null when the source no
// longer holds them, which gives none here and leaves `asset` as it was. Facets with a
// non-finite coordinate are left out; returns how many.
template <typename Load>
std::optional<std::uint64_t> readBinaryFacets(std::uint64_t count, const Load& load,
                                              STLNormals withNormals, MeshAsset& asset) {
  // Fresh memory is most of the work on big files: the three buffers are made on three
  // threads, each faulted in on the pool. The indices assume every facet is kept; they are
  // made again if one is not.
  ByteBuffer positions, normals;
  std::optional<Submesh> triangles;
  const auto makeBuffer = [&](std::size_t which) {
    if (which == 0) positions = concurrency::makeZeroedBytes(count * triangleBytes);
    if (which == 1 && withNormals == STLNormals::facet)
      normals = concurrency::makeZeroedBytes(count * triangleBytes);
    if (which == 2) triangles = Submesh::sequential(GeometryType::triangles, count * 3);
  };
  if (count > facetsPerChunk) {
    concurrency::parallelFor(3, makeBuffer);
  } else {
    for (std::size_t which = 0; which < 3; ++which)
      makeBuffer(which);
  }
  const std::uint64_t chunks = (count + facetsPerChunk - 1) / facetsPerChunk;
  std::vector<std::uint64_t> written(chunks);
  std::vector<FacetBounds> bounds(chunks);
  std::atomic<bool> missing = false;
  const auto convertChunk = [&](std::size_t chunk) {
    const std::uint64_t begin = chunk * facetsPerChunk;
    const std::uint64_t end = std::min(count, begin + facetsPerChunk);
    std::byte* positionOut = positions.data() + begin * triangleBytes;
    std::byte* normalOut = normals.empty() ? nullptr : normals.data() + begin * triangleBytes;
    std::vector<std::byte> scratch;
    std::uint64_t kept = 0;
    for (std::uint64_t from = begin; from < end && !missing; from += facetsPerRead) {
      const std::uint64_t to = std::min(end, from + facetsPerRead);
      const std::byte* facets = load(from, to, scratch);
      if (facets == nullptr) {
        missing = true;
        return;
      }
      const std::uint64_t converted =
          withNormals == STLNormals::facet
              ? convertFacets<true>(facets, to - from, positionOut, normalOut, bounds[chunk])
              : convertFacets<false>(facets, to - from, positionOut, nullptr, bounds[chunk]);
      positionOut += converted * triangleBytes;
      if (normalOut != nullptr) normalOut += converted * triangleBytes;
      kept += converted;
    }
    written[chunk] = kept;
  };
  concurrency::parallelFor(chunks, convertChunk);
  if (missing) return std::nullopt;
  // Close the gaps that left-out facets left at the end of their chunks.
  std::uint64_t kept = 0;
  FacetBounds box;
  for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
    box.include(bounds[chunk]);
    const std::uint64_t begin = chunk * facetsPerChunk;
    if (kept != begin && written[chunk] > 0) {
      std::memmove(positions.data() + kept * triangleBytes,
                   positions.data() + begin * triangleBytes, written[chunk] * triangleBytes);
      if (!normals.empty()) {
        std::memmove(normals.data() + kept * triangleBytes, normals.data() + begin * triangleBytes,
                     written[chunk] * triangleBytes);
      }
    }
    kept += written[chunk];
  }
  positions.resize(kept * triangleBytes);
  if (!normals.empty()) normals.resize(kept * triangleBytes);
  asset.objects.push_back(
      detail::makeSolidObject({}, std::move(positions), std::move(normals), std::move(triangles)));
  if (auto& mesh = asset.objects.back().mesh) mesh->setPositionBounds({{box.low, box.high}});
  return count - kept;
}

void addDroppedFacetsWarning(std::uint64_t dropped, std::uint64_t count, MeshAsset& asset) {
  if (dropped > 0) {
    asset.warnings.push_back(std::to_string(dropped) + " of " + std::to_string(count) +
                             " STL facets have non-finite coordinates and were left out.");
  }
}

void readBinary(std::span<const std::byte> bytes, std::uint64_t count, STLNormals normals,
                MeshAsset& asset) {
  const std::byte* facets = bytes.data() + preambleSize;
  const auto inMemory = [facets](std::uint64_t begin, std::uint64_t, std::vector<std::byte>&) {
    return facets + begin * facetSize;
  };
  addDroppedFacetsWarning(*readBinaryFacets(count, inMemory, normals, asset), count, asset);
}

bool hasTriangles(const MeshAsset& asset) {
  for (const auto& object : asset.objects) {
    if (object.mesh && object.mesh->vertexCount() > 0) return true;
  }
  return false;
}

// A binary file whose declared count disagrees with its size: extra bytes after the declared
// facets are ignored; a count beyond the data is a truncated file, read up to its last whole
// facet when what is there looks like facets. Returns false when the bytes are no STL.
bool readMismatchedBinary(std::span<const std::byte> bytes, std::uint32_t declared,
                          STLNormals normals, MeshAsset& asset) {
  const std::uint64_t available = (bytes.size() - preambleSize) / facetSize;
  if (declared <= available) {
    asset.warnings.push_back(
        "The STL file has " + std::to_string(bytes.size() - preambleSize - declared * facetSize) +
        " bytes after its " + std::to_string(declared) + " facets; they were ignored.");
    readBinary(bytes, declared, normals, asset);
    return true;
  }
  if (available > 0 && !facetsLookGenuine(bytes, available)) return false;
  asset.warnings.push_back("The STL file declares " + std::to_string(declared) +
                           " facets but holds " + std::to_string(available) +
                           " whole ones; it is truncated and only those were read.");
  readBinary(bytes, available, normals, asset);
  return true;
}

}  // namespace

namespace detail {

std::optional<MeshAsset> readExactBinarySTLFile(const io::RegularFile& file, STLNormals normals) {
  std::byte preamble[preambleSize];
  if (file.size() < preambleSize || file.readAt(0, preamble) < preambleSize) return std::nullopt;
  const std::uint32_t count = readLittleEndian32(preamble + headerSize);
  if (preambleSize + facetSize * std::uint64_t{count} != file.size()) return std::nullopt;
  const auto fromFile = [&file](std::uint64_t begin, std::uint64_t end,
                                std::vector<std::byte>& scratch) -> const std::byte* {
    const std::size_t wanted = (end - begin) * facetSize;
    scratch.resize(facetsPerRead * facetSize);
    const std::size_t got =
        file.readAt(preambleSize + begin * facetSize, std::span(scratch).first(wanted));
    return got == wanted ? scratch.data() : nullptr;
  };
  MeshAsset asset;
  const auto dropped = readBinaryFacets(count, fromFile, normals, asset);
  if (!dropped) return std::nullopt;
  addDroppedFacetsWarning(*dropped, count, asset);
  return asset;
}

}  // namespace detail

MeshAsset readSTL(std::span<const std::byte> bytes, STLNormals normals) {
  MeshAsset asset;
  const std::uint64_t size = bytes.size();
  const std::uint32_t declared =
      size >= preambleSize ? readLittleEndian32(bytes.data() + headerSize) : 0;
  if (size >= preambleSize && preambleSize + facetSize * std::uint64_t{declared} == size) {
    readBinary(bytes, declared, normals, asset);
    return asset;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (startsWithSolidKeyword(text)) {
    detail::readASCIISTL(text, asset, normals);
    if (hasTriangles(asset) || size < preambleSize + facetSize) return asset;
    // A binary file whose header starts with "solid" and whose count is off.
    MeshAsset binary;
    if (readMismatchedBinary(bytes, declared, normals, binary) && hasTriangles(binary)) {
      return binary;
    }
    return asset;
  }
  if (size == 0) {
    asset.warnings.push_back("The STL file is empty.");
  } else if (size < preambleSize) {
    asset.warnings.push_back("The STL file has " + std::to_string(size) +
                             " bytes, too few for a binary STL header, and is not ASCII STL.");
  } else if (!readMismatchedBinary(bytes, declared, normals, asset)) {
    asset.warnings.push_back("The file is neither binary nor ASCII STL.");
  }
  return asset;
}

}  // namespace vf::asset
