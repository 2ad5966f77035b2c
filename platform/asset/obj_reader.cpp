// The OBJ reader: tinyobjloader's streaming (callback) interface tokenises lines and numbers,
// in parts of the text read in parallel (detail/obj_statements.h). This file gathers the parts'
// values, resolves and checks each part's face indices in parallel (against the list counts of
// the parts and lines before), then replays the parts in order to build shapes, materials and
// meshes. The streaming interface is used rather than ObjReader because ObjReader copies the
// text twice, rejects a whole file for one face with index 0, and ear-clips polygons in
// quadratic time (a single face of a few hundred thousand corners takes minutes); here polygons
// are triangulated by glyphs::triangulatePolygon. Material libraries are never opened.
#include "platform/asset/obj_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/asset/detail/obj_statements.h"
#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"
#include "platform/glyphs/polygon_triangulation.h"

namespace vf::asset {

namespace {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool isFinite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One corner, as 0-based indices into the file's lists; -1 when absent. A part's corners are
// resolved to these in place (OBJBuilder::resolveFaces).
using Corner = detail::OBJCorner;

// What resolving a face found.
enum class FaceCheck : std::uint8_t { usable, outOfRange, nonFinite };

// How many values each list has at some point of the file.
struct ListCounts {
  std::size_t positions = 0;
  std::size_t normals = 0;
  std::size_t texcoords = 0;
};

// A raw OBJ index (1-based, or negative counting back from the end of the list so far) as a
// 0-based index. `absent` for 0 (no index written); `invalid` when outside the list.
constexpr std::int64_t absent = -1;
constexpr std::int64_t invalid = -2;

std::int64_t resolveIndex(int raw, std::size_t count) {
  if (raw == 0) return absent;
  const std::int64_t index =
      raw > 0 ? std::int64_t{raw} - 1 : static_cast<std::int64_t>(count) + raw;
  return index >= 0 && index < static_cast<std::int64_t>(count) ? index : invalid;
}

// Finds the vertex of each distinct corner; open addressing over 12-byte keys.
class CornerTable {
 public:
  explicit CornerTable(std::size_t expected) {
    std::size_t capacity = 64;
    while (capacity < expected * 2)
      capacity *= 2;
    slots_.assign(capacity, Slot{});
  }

  // The vertex of this corner, or `next` (which it then becomes) when the corner is new.
  std::uint32_t find(const Corner& key, std::uint32_t next) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = locate(key);
    if (slot.vertex == empty) {
      slot = Slot{key, next};
      ++used_;
    }
    return slot.vertex;
  }

 private:
  static constexpr std::uint32_t empty = UINT32_MAX;
  struct Slot {
    Corner key{};
    std::uint32_t vertex = empty;
  };

  static std::uint64_t hash(const Corner& c) {
    std::uint64_t x = (std::uint64_t{static_cast<std::uint32_t>(c.v)} << 32) ^
                      (std::uint64_t{static_cast<std::uint32_t>(c.t)} << 16) ^
                      static_cast<std::uint32_t>(c.n) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }

  Slot& locate(const Corner& key) {
    std::size_t at = hash(key) & (slots_.size() - 1);
    while (slots_[at].vertex != empty &&
           (slots_[at].key.v != key.v || slots_[at].key.t != key.t || slots_[at].key.n != key.n)) {
      at = (at + 1) & (slots_.size() - 1);
    }
    return slots_[at];
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.vertex != empty) locate(slot.key) = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

class OBJBuilder {
 public:
  // Takes the values (positions, normals, texture coordinates) of every part, letting the
  // parts' own copies go, and makes room for the triangles at once. Returns the list counts
  // before each part.
  std::vector<ListCounts> takeValues(std::vector<detail::OBJStatements>& parts);
  // Resolves the part's face corners in place against the lists as they stood at each face
  // (`before` as takeValues gave it) and checks each face. It only reads the builder, so parts
  // may be resolved on several threads at once.
  std::vector<FaceCheck> resolveFaces(detail::OBJStatements& part, ListCounts before) const;
  // Builds the shapes, materials and triangles of the next part of the file, in order.
  void replay(const detail::OBJStatements& part, const std::vector<FaceCheck>& checks);

  void useMaterial(std::string_view name) {
    material_ = trimmed(name);
    slotKnown_ = false;
  }

  void startShape(std::string name) {
    finishShape();
    shapeName_ = std::move(name);
  }

  MeshAsset finish();

 private:
  std::uint32_t materialSlot();
  void finishShape();
  FaceCheck resolveFace(Corner* corners, std::uint32_t count, const ListCounts& soFar) const;
  void addFace(const Corner* corners, std::uint32_t count);
  Mesh buildMesh(bool withTexcoords, bool withNormals) const;
  // The vertex of every corner, numbering vertices by first use; `firstCorner` gets the corner
  // that introduced each vertex.
  std::vector<std::uint32_t> numberVertices(bool withTexcoords, bool withNormals,
                                            std::vector<std::size_t>& firstCorner) const;

  std::vector<glm::vec3> positions_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec2> texcoords_;

  // The shape being read: its triangles' corners (3 each) and their material slots.
  std::string shapeName_;
  std::vector<Corner> corners_;
  std::vector<std::uint32_t> triangleSlots_;
  std::vector<std::string> slotNames_;
  std::unordered_map<std::string, std::uint32_t> slotOfName_;
  std::string material_;
  bool slotKnown_ = false;
  std::uint32_t slot_ = 0;

  std::vector<glm::vec3> polygonPositions_;
  std::vector<std::uint32_t> triangulated_;
  glyphs::TriangulationBudget budget_;

  std::size_t outOfRangeFaces_ = 0;
  std::size_t nonFiniteFaces_ = 0;
  MeshAsset asset_;
};

std::vector<ListCounts> OBJBuilder::takeValues(std::vector<detail::OBJStatements>& parts) {
  ListCounts total;
  std::size_t triangles = 0;
  for (const auto& part : parts) {
    total.positions += part.positions.size();
    total.normals += part.normals.size();
    total.texcoords += part.texcoords.size();
    for (const std::uint32_t size : part.faceSizes)
      triangles += size >= 3 ? size - 2 : 0;
  }
  positions_.reserve(total.positions);
  normals_.reserve(total.normals);
  texcoords_.reserve(total.texcoords);
  // The first shape usually holds them all; later shapes reuse what it leaves.
  corners_.reserve(triangles * 3);
  triangleSlots_.reserve(triangles);
  concurrency::faultIn(corners_.data(), corners_.capacity() * sizeof(Corner));
  concurrency::faultIn(triangleSlots_.data(), triangleSlots_.capacity() * sizeof(std::uint32_t));
  std::vector<ListCounts> before;
  for (auto& part : parts) {
    before.push_back({positions_.size(), normals_.size(), texcoords_.size()});
    positions_.insert(positions_.end(), part.positions.begin(), part.positions.end());
    normals_.insert(normals_.end(), part.normals.begin(), part.normals.end());
    texcoords_.insert(texcoords_.end(), part.texcoords.begin(), part.texcoords.end());
    part.positions = {};
    part.normals = {};
    part.texcoords = {};
  }
  return before;
}

std::vector<FaceCheck> OBJBuilder::resolveFaces(detail::OBJStatements& part,
                                                ListCounts before) const {
  using Kind = detail::OBJStatements::Kind;
  std::vector<FaceCheck> checks(part.faceSizes.size());
  ListCounts soFar = before;
  std::size_t faces = 0, corners = 0;
  for (const auto& run : part.runs) {
    switch (run.kind) {
      case Kind::position:
        soFar.positions += run.count;
        break;
      case Kind::normal:
        soFar.normals += run.count;
        break;
      case Kind::texcoord:
        soFar.texcoords += run.count;
        break;
      case Kind::face:
        for (std::uint32_t i = 0; i < run.count; ++i, ++faces) {
          const std::uint32_t size = part.faceSizes[faces];
          checks[faces] = resolveFace(part.corners.data() + corners, size, soFar);
          corners += size;
        }
        break;
      case Kind::object:
      case Kind::group:
      case Kind::material:
        break;
    }
  }
  return checks;
}

FaceCheck OBJBuilder::resolveFace(Corner* corners, std::uint32_t count,
                                  const ListCounts& soFar) const {
  for (std::uint32_t i = 0; i < count; ++i) {
    Corner& corner = corners[i];
    const std::int64_t v = resolveIndex(corner.v, soFar.positions);
    std::int64_t t = resolveIndex(corner.t, soFar.texcoords);
    std::int64_t n = resolveIndex(corner.n, soFar.normals);
    if (v < 0 || t == invalid || n == invalid) return FaceCheck::outOfRange;
    if (!isFinite(positions_[v])) return FaceCheck::nonFinite;
    // A corner whose normal or texture coordinate is unusable lacks it; the shape then gets
    // generated normals, or no texture coordinates.
    if (n >= 0 && !isFinite(normals_[n])) n = absent;
    if (t >= 0 && !(std::isfinite(texcoords_[t].x) && std::isfinite(texcoords_[t].y))) t = absent;
    corner = {static_cast<std::int32_t>(v), static_cast<std::int32_t>(t),
              static_cast<std::int32_t>(n)};
  }
  return FaceCheck::usable;
}

void OBJBuilder::replay(const detail::OBJStatements& part, const std::vector<FaceCheck>& checks) {
  using Kind = detail::OBJStatements::Kind;
  std::size_t faces = 0, corners = 0;
  for (const auto& run : part.runs) {
    switch (run.kind) {
      case Kind::position:
      case Kind::normal:
      case Kind::texcoord:
        break;  // taken by takeValues
      case Kind::face:
        for (std::uint32_t i = 0; i < run.count; ++i, ++faces) {
          const std::uint32_t size = part.faceSizes[faces];
          switch (checks[faces]) {
            case FaceCheck::usable:
              addFace(part.corners.data() + corners, size);
              break;
            case FaceCheck::outOfRange:
              ++outOfRangeFaces_;
              break;
            case FaceCheck::nonFinite:
              ++nonFiniteFaces_;
              break;
          }
          corners += size;
        }
        break;
      case Kind::object:
        startShape(trimmed(part.names[run.count]));
        break;
      case Kind::group:
        startShape(part.names[run.count]);
        break;
      case Kind::material:
        useMaterial(part.names[run.count]);
        break;
    }
  }
}

void OBJBuilder::addFace(const Corner* corners, std::uint32_t count) {
  if (count == 3) {
    // Nearly every face of a big file: the triangulator keeps a triangle as it is and only
    // counts its corners against the budget, so this does the same without gathering them.
    budget_.work += glyphs::TriangulationBudget::workPerCorner * 3;
    corners_.insert(corners_.end(), corners, corners + 3);
    triangleSlots_.push_back(materialSlot());
    return;
  }
  polygonPositions_.clear();
  for (std::uint32_t i = 0; i < count; ++i)
    polygonPositions_.push_back(positions_[static_cast<std::size_t>(corners[i].v)]);
  triangulated_.clear();
  glyphs::triangulatePolygon(polygonPositions_, budget_, triangulated_);
  if (triangulated_.empty()) return;
  const std::uint32_t slot = materialSlot();
  for (std::size_t i = 0; i < triangulated_.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k)
      corners_.push_back(corners[triangulated_[i + k]]);
    triangleSlots_.push_back(slot);
  }
}

std::uint32_t OBJBuilder::materialSlot() {
  if (!slotKnown_) {
    auto [at, inserted] =
        slotOfName_.emplace(material_, static_cast<std::uint32_t>(slotNames_.size()));
    if (inserted) slotNames_.push_back(material_);
    slot_ = at->second;
    slotKnown_ = true;
  }
  return slot_;
}

std::vector<std::uint32_t> OBJBuilder::numberVertices(bool withTexcoords, bool withNormals,
                                                      std::vector<std::size_t>& firstCorner) const {
  std::vector<std::uint32_t> vertexOf;
  vertexOf.reserve(corners_.size());
  concurrency::faultIn(vertexOf.data(), corners_.size() * sizeof(std::uint32_t));
  vertexOf.resize(corners_.size());
  if (!withTexcoords && !withNormals) {
    // A vertex per position: a plain lookup table beats hashing.
    std::vector<std::uint32_t> vertexOfPosition(positions_.size(), UINT32_MAX);
    for (std::size_t i = 0; i < corners_.size(); ++i) {
      std::uint32_t& vertex = vertexOfPosition[static_cast<std::size_t>(corners_[i].v)];
      if (vertex == UINT32_MAX) {
        vertex = static_cast<std::uint32_t>(firstCorner.size());
        firstCorner.push_back(i);
      }
      vertexOf[i] = vertex;
    }
    return vertexOf;
  }
  CornerTable table(std::min(corners_.size(), positions_.size()));
  for (std::size_t i = 0; i < corners_.size(); ++i) {
    const Corner& c = corners_[i];
    const Corner key{c.v, withTexcoords ? c.t : -1, withNormals ? c.n : -1};
    const auto next = static_cast<std::uint32_t>(firstCorner.size());
    vertexOf[i] = table.find(key, next);
    if (vertexOf[i] == next) firstCorner.push_back(i);
  }
  return vertexOf;
}

template <typename Value>
ByteBuffer gatherValues(const std::vector<Value>& values, const std::vector<Corner>& corners,
                        const std::vector<std::size_t>& firstCorner, std::int32_t Corner::*index) {
  ByteBuffer bytes(firstCorner.size() * sizeof(Value));
  std::byte* out = bytes.data();
  for (std::size_t corner : firstCorner) {
    std::memcpy(out, &values[static_cast<std::size_t>(corners[corner].*index)], sizeof(Value));
    out += sizeof(Value);
  }
  return bytes;
}

Mesh OBJBuilder::buildMesh(bool withTexcoords, bool withNormals) const {
  std::vector<std::size_t> firstCorner;
  const std::vector<std::uint32_t> vertexOf =
      numberVertices(withTexcoords, withNormals, firstCorner);
  Mesh mesh(firstCorner.size());
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3,
                          gatherValues(positions_, corners_, firstCorner, &Corner::v));
  if (withNormals) {
    mesh.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3,
                            gatherValues(normals_, corners_, firstCorner, &Corner::n));
  }
  if (withTexcoords) {
    mesh.setVertexAttribute(vertexAttributeTexcoord, VertexFormat::float2,
                            gatherValues(texcoords_, corners_, firstCorner, &Corner::t));
  }
  const IndexType indexType = smallestIndexType(firstCorner.size());
  if (slotNames_.size() == 1) {
    mesh.addSubmesh(
        Submesh::fromIndices(GeometryType::triangles, indexType, vertexOf, slotNames_[0]));
    return mesh;
  }
  std::vector<std::vector<std::uint32_t>> bySlot(slotNames_.size());
  for (std::size_t triangle = 0; triangle < triangleSlots_.size(); ++triangle) {
    auto& list = bySlot[triangleSlots_[triangle]];
    list.insert(list.end(), vertexOf.begin() + static_cast<std::ptrdiff_t>(triangle * 3),
                vertexOf.begin() + static_cast<std::ptrdiff_t>(triangle * 3 + 3));
  }
  for (std::size_t slot = 0; slot < bySlot.size(); ++slot) {
    if (bySlot[slot].empty()) continue;
    mesh.addSubmesh(
        Submesh::fromIndices(GeometryType::triangles, indexType, bySlot[slot], slotNames_[slot]));
  }
  return mesh;
}

void OBJBuilder::finishShape() {
  if (!corners_.empty()) {
    bool withTexcoords = true, withNormals = true;
    for (const Corner& c : corners_) {
      withTexcoords = withTexcoords && c.t >= 0;
      withNormals = withNormals && c.n >= 0;
    }
    MeshObject object;
    object.name = shapeName_;
    object.mesh = buildMesh(withTexcoords, withNormals);
    asset_.objects.push_back(std::move(object));
  }
  corners_.clear();
  triangleSlots_.clear();
  slotNames_.clear();
  slotOfName_.clear();
  slotKnown_ = false;
}

MeshAsset OBJBuilder::finish() {
  finishShape();
  if (outOfRangeFaces_ > 0) {
    asset_.warnings.push_back(std::to_string(outOfRangeFaces_) +
                              " OBJ faces refer to vertices, texture coordinates or normals "
                              "the file does not have and were left out.");
  }
  if (nonFiniteFaces_ > 0) {
    asset_.warnings.push_back(std::to_string(nonFiniteFaces_) +
                              " OBJ faces have non-finite coordinates and were left out.");
  }
  return std::move(asset_);
}

}  // namespace

MeshAsset readOBJ(std::string_view text) {
  std::vector<detail::OBJStatements> parts = detail::parseOBJStatements(text);
  OBJBuilder builder;
  const std::vector<ListCounts> before = builder.takeValues(parts);
  std::vector<std::vector<FaceCheck>> checks(parts.size());
  const auto resolve = [&](std::size_t i) {
    checks[i] = builder.resolveFaces(parts[i], before[i]);
  };
  concurrency::parallelFor(parts.size(), resolve);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    builder.replay(parts[i], checks[i]);
    parts[i] = {};  // what has been replayed is let go at once
    checks[i] = {};
  }
  return builder.finish();
}

MeshAsset readOBJ(std::span<const std::byte> bytes) {
  return readOBJ(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vf::asset
