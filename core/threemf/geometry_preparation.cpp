/*
 * Prepares the geometry of a 3MF build in two stages. The first plans which meshes and colourings
 * the jobs need, checks them against the display budget, then fills plain byte buffers on pool
 * workers and assembles one component per displayable job. The second turns that data into scene
 * geometry through a cache. Sharing rests on buffer identity: components that use the same mesh
 * hold the same buffers, and the cache recognises them by address.
 */
#include "core/threemf/geometry_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/threemf/package/model_error.h"
#include "core/threemf/system_colors.h"
#include "core/viewer/timing.h"
#include "core/viewer/transform_helpers.h"
#include "platform/concurrency/background_pool.h"
#include "platform/scene/material.h"

namespace vf::threemf {
namespace {

// Marks a mesh without a slot and a job with nothing to show.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// A present value gives an odd number and an absent one gives 0, so the two never look alike.
// Scaling the group's part matters: without it, a group and an index of equal value would cancel
// to 0 in the XOR.
struct PropertyLookupKeyHash {
  std::size_t operator()(const PropertyLookupKey& key) const {
    const auto part = [](const std::optional<std::int64_t>& value) {
      return value ? std::hash<std::int64_t>()(*value) * 2 + 1 : 0;
    };
    return part(key.propertyGroupID) * 0x9E3779B97F4A7C15ull ^ part(key.propertyIndex);
  }
};

// The buffers every component of one mesh shares.
struct MeshBuffers {
  std::shared_ptr<const scene::ByteBuffer> vertices;
  // The indices of every triangle whose three indices lie in the mesh, in mesh order.
  std::shared_ptr<const scene::ByteBuffer> validIndices;
  // Counts triangles, not indices: validIndices holds three times as many 32-bit values.
  std::int64_t validTriangles = 0;
  scene::BoundingBox bounds;
};

// Writes 12 bytes at out, which the caller must have room for.
void putTriangle(std::byte* out, const Triangle& triangle) {
  const std::uint32_t indices[3] = {triangle.v1, triangle.v2, triangle.v3};
  std::memcpy(out, indices, sizeof indices);
}

// Relies on the bounds already stored with the mesh and does not scan the vertices. A mesh without
// valid bounds yields a default box.
scene::BoundingBox boundsOf(const Mesh& mesh) {
  scene::BoundingBox box;
  if (mesh.bounds.valid) box = {mesh.bounds.min, mesh.bounds.max, true};
  return box;
}

// Goes over the triangles twice, first to count the valid ones and then to copy them, so the
// buffer is allocated once at its exact size. With 5 triangles of which one is invalid, it holds 4
// × 12 = 48 bytes.
MeshBuffers makeMeshBuffers(const Mesh& mesh) {
  MeshBuffers buffers;
  buffers.vertices = vertexData(mesh);
  buffers.bounds = boundsOf(mesh);
  std::size_t valid = 0;
  for (const Triangle& triangle : mesh.triangles)
    valid += triangle.isValid() ? 1 : 0;
  auto indices = std::make_shared<scene::ByteBuffer>(valid * 12);
  std::byte* out = indices->data();
  for (const Triangle& triangle : mesh.triangles) {
    if (!triangle.isValid()) continue;
    putTriangle(out, triangle);
    out += 12;
  }
  buffers.validIndices = std::move(indices);
  buffers.validTriangles = static_cast<std::int64_t>(valid);
  return buffers;
}

// One future draw element: a colour and the flat indices of its triangles, three per triangle.
struct TriangleMaterialGroup {
  RGBAKey key;
  std::vector<std::uint32_t> indices;
};

std::shared_ptr<const scene::ByteBuffer> bytesOf(const std::vector<std::uint32_t>& indices) {
  auto bytes = std::make_shared<scene::ByteBuffer>(indices.size() * sizeof(std::uint32_t));
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!indices.empty()) std::memcpy(bytes->data(), indices.data(), bytes->size());
  return bytes;
}

// Groups the valid triangles by their resolved colour. `shared`, when given, is the mesh's
// buffer of all valid triangles, used when they all come out in one colour.
std::optional<PreparedGeometryData> fullColorData(const Mesh& mesh,
                                                  std::optional<std::int64_t> groupID,
                                                  std::optional<std::int64_t> index,
                                                  const Resources& resources, RGBAKey defaultColor,
                                                  std::shared_ptr<const scene::ByteBuffer> vertices,
                                                  const MeshBuffers* shared) {
  if (mesh.vertices.empty() || mesh.triangles.empty()) return std::nullopt;
  PreparedGeometryData data;
  // Reusing the caller's buffer keeps its address, which is what lets GeometryCache share one
  // source between colourings.
  data.vertexData = vertices ? std::move(vertices) : vertexData(mesh);
  data.vectorCount = static_cast<std::int64_t>(mesh.vertices.size());
  data.bounds = boundsOf(mesh);

  if (!mesh.hasTriangleProperties()) {
    // Every triangle takes the object's reference, so they share one colour.
    const RGBAKey colour = propertyColor(groupID, index, resources).value_or(defaultColor);
    // When no shared buffers are given, this local owns the ones built here; otherwise it stays
    // empty and costs nothing.
    const MeshBuffers own = shared ? MeshBuffers{} : makeMeshBuffers(mesh);
    const MeshBuffers& buffers = shared ? *shared : own;
    if (buffers.validTriangles == 0) return std::nullopt;
    data.elements.push_back({buffers.validIndices, buffers.validTriangles, colour});
    return data;
  }

  // Groups are kept in the order their colours first appear, so the elements come out the same on
  // each run even though the maps are unordered.
  std::vector<TriangleMaterialGroup> groups;
  groups.reserve(std::min<std::size_t>(mesh.triangles.size(), 1024));
  std::unordered_map<std::uint32_t, std::size_t> groupOfColour;
  // Remembers resolved references, so the resources are searched once per distinct pair and not
  // once per triangle.
  std::unordered_map<PropertyLookupKey, RGBAKey, PropertyLookupKeyHash> cache;
  // Neighbouring triangles often repeat a reference. While the key stays the same, both map
  // lookups are skipped and the triangle joins the last group.
  std::optional<PropertyLookupKey> lastKey;
  std::size_t lastGroup = 0;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Triangle& triangle = mesh.triangles[t];
    if (!triangle.isValid()) continue;
    const TriangleProperties& own = mesh.triangleProperties[t];
    // Each half falls back on its own: a triangle that gives just p1 = 3 within an object of group
    // 5 looks up (5, 3). One colour is taken for the whole triangle, from p1.
    const PropertyLookupKey key{own.pid ? own.pid : groupID, own.p1 ? own.p1 : index};
    if (!lastKey || !(*lastKey == key)) {
      auto cached = cache.find(key);
      if (cached == cache.end()) {
        const RGBAKey colour =
            propertyColor(key.propertyGroupID, key.propertyIndex, resources).value_or(defaultColor);
        cached = cache.emplace(key, colour).first;
      }
      const RGBAKey colour = cached->second;
      // Keys that differ can resolve to the same colour and then land in one group. The size
      // passed here is the index the new group gets if the colour was not seen before.
      const auto [found, added] = groupOfColour.emplace(colour.packed(), groups.size());
      if (added) {
        groups.push_back({colour, {}});
        groups.back().indices.reserve(12);
      }
      lastKey = key;
      lastGroup = found->second;
    }
    groups[lastGroup].indices.insert(groups[lastGroup].indices.end(),
                                     {triangle.v1, triangle.v2, triangle.v3});
  }
  if (groups.empty()) return std::nullopt;
  for (const TriangleMaterialGroup& group : groups) {
    const auto count = static_cast<std::int64_t>(group.indices.size() / 3);
    // A single colour covers all valid triangles, so the mesh's own index buffer serves and no
    // copy is made. It then shares its scene element with the object-colour geometry.
    if (groups.size() == 1 && shared && count == shared->validTriangles) {
      data.elements.push_back({shared->validIndices, count, group.key});
    } else {
      data.elements.push_back({bytesOf(group.indices), count, group.key});
    }
  }
  return data;
}

// Multiplies the component's transforms in list order, so the last one acts on a point first. The
// plate's offset stands leftmost and therefore moves the finished placement, in x and y.
glm::mat4 nodeTransformOf(const ComponentBuildJob& job) {
  glm::mat4 accumulated(1.0f);
  for (const TransformRows& rows : job.component->transforms)
    accumulated = accumulated * makeTransformMatrix(rows);
  glm::mat4 plate(1.0f);
  // glm stores columns, so index 3 is the translation.
  plate[3] = glm::vec4(job.plateOffset.x, job.plateOffset.y, 0.0f, 1.0f);
  return plate * accumulated;
}

// Writes the line in one call and flushes, so it shows up before the long work begins.
void printJobCount(std::size_t jobs) {
  const std::string line = "geometryPrep starting " + std::to_string(jobs) + " jobs\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// What the jobs need: the meshes they show and the distinct full colourings of each.
struct PreparationPlan {
  // Both indices stay kNoSlot for a job that is skipped, and prepareComponents tests meshSlot
  // before it uses either.
  struct JobPlan {
    std::size_t meshSlot = kNoSlot;
    std::size_t variant = kNoSlot;
    RGBAKey objectBase;
  };
  struct Variant {
    std::size_t meshSlot;
    RGBAKey defaultColor;
    std::size_t firstJob;  // a job with this colouring, for the mesh object's reference
  };
  std::vector<JobPlan> jobs;
  std::vector<std::size_t> meshes;  // model mesh index per slot
  std::vector<Variant> variants;
};

// Walks the jobs once, giving each mesh a slot on first use and each new colouring a variant, and
// adds up the cost without allocating any geometry. Throws ModelError of kind tooLarge when a
// budget is exceeded; reaching a limit exactly is allowed.
PreparationPlan plan(const std::vector<ComponentBuildJob>& jobs, const Model& model,
                     const std::optional<PlateRenderData>& plateRenderData,
                     const DisplayBudget& budget) {
  PreparationPlan result;
  result.jobs.resize(jobs.size());
  // Indexed by model mesh, so finding a mesh's slot takes no search.
  std::vector<std::size_t> slotOfMesh(model.meshes.size(), kNoSlot);
  // (mesh slot, default colour, the object's reference) → variant
  std::map<std::tuple<std::size_t, std::uint32_t, std::optional<std::int64_t>,
                      std::optional<std::int64_t>>,
           std::size_t>
      variantOf;
  // Triangles and components are counted for every instance shown, buffer bytes once per distinct
  // mesh or colouring: ten copies of a mesh cost ten times the triangles but one set of buffers.
  std::uint64_t displayed = 0;
  std::uint64_t bufferBytes = 0;
  std::uint64_t components = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const ComponentBuildJob& job = jobs[i];
    const std::int64_t meshIndex = job.component->meshIndex;
    // A job with a bad mesh index or an empty mesh is passed over. It keeps its kNoSlot entry and
    // does not count towards the budget.
    if (meshIndex < 0 || static_cast<std::uint64_t>(meshIndex) >= model.meshes.size()) continue;
    const Mesh& mesh = model.meshes[static_cast<std::size_t>(meshIndex)];
    if (mesh.vertices.empty() || mesh.triangles.empty()) continue;
    // The two bases differ in mode: this one follows the plate's colours and takes part in the
    // variant key, the object base below does not.
    const RGBAKey fullBase =
        rgbaKey(baseColor(job.objectID, job.componentIndex, plateRenderData, ColorMode::fullColor));
    PreparationPlan::JobPlan& jobPlan = result.jobs[i];
    jobPlan.objectBase = rgbaKey(
        baseColor(job.objectID, job.componentIndex, plateRenderData, ColorMode::objectColor));

    std::size_t& slot = slotOfMesh[static_cast<std::size_t>(meshIndex)];
    if (slot == kNoSlot) {
      slot = result.meshes.size();
      result.meshes.push_back(static_cast<std::size_t>(meshIndex));
      // A vertex and a triangle each take 12 bytes, so 1,000 vertices and 2,000 triangles add
      // 36,000. Invalid triangles are included, which makes this an upper bound.
      bufferBytes += 12 * (mesh.vertices.size() + mesh.triangles.size());
    }
    jobPlan.meshSlot = slot;
    // The key holds everything besides the mesh that decides a full colouring, so jobs that agree
    // on it can share one result.
    const auto [variant, added] =
        variantOf.emplace(std::tuple{slot, fullBase.packed(), job.component->propertyGroupID,
                                     job.component->propertyIndex},
                          result.variants.size());
    if (added) {
      result.variants.push_back({slot, fullBase, i});
      // Without triangle properties the colouring reuses the mesh's index buffer and adds no
      // bytes.
      if (mesh.hasTriangleProperties()) bufferBytes += 12 * mesh.triangles.size();
    }
    jobPlan.variant = variant->second;
    displayed += mesh.triangles.size();
    // Checked as the jobs are planned: a build of millions of instances stops here, before
    // anything is prepared for them.
    if (++components > budget.maxDisplayedComponents) {
      throw ModelError(ModelError::Kind::tooLarge,
                       "the build shows more than " +
                           std::to_string(budget.maxDisplayedComponents) +
                           " components, more than the viewer displays");
    }
  }
  // Checked after the loop so that the message can give the full total.
  if (displayed > budget.maxDisplayedTriangles) {
    throw ModelError(ModelError::Kind::tooLarge,
                     "the build shows " + std::to_string(displayed) + " triangles, more than the " +
                         std::to_string(budget.maxDisplayedTriangles) + " the viewer displays");
  }
  if (bufferBytes > budget.maxBufferBytes) {
    throw ModelError(ModelError::Kind::tooLarge,
                     "the build's geometry needs " + std::to_string(bufferBytes >> 20) +
                         " MiB, more than the " + std::to_string(budget.maxBufferBytes >> 20) +
                         " MiB the viewer displays");
  }
  return result;
}

}  // namespace

// The fallback colour is teal: in object-colour mode, without plate data, and for a component the
// plate has no colour for.
Color baseColor(std::int64_t objectID, std::int64_t componentIndex,
                const std::optional<PlateRenderData>& plateRenderData, ColorMode mode) {
  if (mode == ColorMode::objectColor || !plateRenderData) return kSystemTeal;
  return plateRenderData->colorOfComponent(objectID, componentIndex).value_or(kSystemTeal);
}

// Scales each channel to a byte, so 0.5 gives 127.5 and then 128. The range is limited before the
// cast, because converting an out-of-range double to a byte is undefined.
RGBAKey rgbaKey(const Color& color) {
  const auto channel = [](double value) {
    const double scaled = std::round(value * 255.0);  // halves away from zero
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(scaled > 0)) return std::uint8_t{0};
    return static_cast<std::uint8_t>(std::min(scaled, 255.0));
  };
  return {channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
}

// Answers none when the reference is incomplete, the group is unknown or of another kind, or the
// index is past its end. Callers then apply their own default with value_or.
std::optional<RGBAKey> propertyColor(std::optional<std::int64_t> groupID,
                                     std::optional<std::int64_t> index,
                                     const Resources& resources) {
  if (!groupID || !index || *index < 0) return std::nullopt;
  const PropertyResource* resource = resources.find(*groupID);
  if (!resource) return std::nullopt;
  // The sign was checked above, so the cast keeps the value and a comparison with size() is
  // enough.
  const auto position = static_cast<std::uint64_t>(*index);
  std::optional<ColorRGBA8> colour;
  if (const auto* group = std::get_if<ColorGroup>(resource)) {
    if (position < group->colors.size()) colour = group->colors[position];
  } else if (const auto* materials = std::get_if<BaseMaterialGroup>(resource)) {
    if (position < materials->materials.size())
      colour = materials->materials[position].displayColor;
  }
  if (!colour) return std::nullopt;
  return RGBAKey{colour->r, colour->g, colour->b, colour->a};
}

// Copies the vertices as they lie in memory, three packed floats each. GeometryCache::source
// describes the same layout with a stride of 12, so the two must change together.
std::shared_ptr<const scene::ByteBuffer> vertexData(const Mesh& mesh) {
  static_assert(sizeof(glm::vec3) == 12);
  auto bytes = std::make_shared<scene::ByteBuffer>(mesh.vertices.size() * 12);
  if (!mesh.vertices.empty()) std::memcpy(bytes->data(), mesh.vertices.data(), bytes->size());
  return bytes;
}

std::optional<PreparedGeometryData> fullColorGeometryData(
    const Mesh& mesh, std::optional<std::int64_t> groupID, std::optional<std::int64_t> index,
    const Resources& resources, RGBAKey defaultColor,
    std::shared_ptr<const scene::ByteBuffer> vertices) {
  // With no shared mesh buffers, index buffers are made for this call alone.
  return fullColorData(mesh, groupID, index, resources, defaultColor, std::move(vertices), nullptr);
}

// Plans first, so a build over budget throws before any buffer exists. The result can be shorter
// than the job list, since jobs without a valid triangle are dropped.
std::vector<PreparedComponent> prepareComponents(
    const std::vector<ComponentBuildJob>& jobs, const Model& model,
    const std::optional<PlateRenderData>& plateRenderData, const DisplayBudget& budget) {
  const Timing timing("prepareComponents");
  if (jobs.empty()) {
    timing.end();
    return {};
  }
  printJobCount(jobs.size());
  const PreparationPlan preparation = plan(jobs, model, plateRenderData, budget);

  // Each mesh's shared buffers, then each distinct full colouring, on the pool's workers.
  std::vector<MeshBuffers> buffers(preparation.meshes.size());
  // The vector has its final size and each worker writes only its own slot, so no lock is needed.
  // The next pass reads these buffers and has to come after this one.
  concurrency::parallelFor(buffers.size(), [&](std::size_t slot) {
    buffers[slot] = makeMeshBuffers(model.meshes[preparation.meshes[slot]]);
  });
  std::vector<std::optional<PreparedGeometryData>> fullColor(preparation.variants.size());
  concurrency::parallelFor(fullColor.size(), [&](std::size_t v) {
    const PreparationPlan::Variant& variant = preparation.variants[v];
    const Mesh& mesh = model.meshes[preparation.meshes[variant.meshSlot]];
    // Any job of the variant would do: the references are part of the variant key and so are equal
    // in all of them.
    const Component* component = jobs[variant.firstJob].component;
    const MeshBuffers& shared = buffers[variant.meshSlot];
    fullColor[v] =
        fullColorData(mesh, component->propertyGroupID, component->propertyIndex,
                      model.resourcesOf(mesh), variant.defaultColor, shared.vertices, &shared);
  });

  std::vector<PreparedComponent> prepared;
  prepared.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const PreparationPlan::JobPlan& jobPlan = preparation.jobs[i];
    if (jobPlan.meshSlot == kNoSlot) continue;
    const MeshBuffers& shared = buffers[jobPlan.meshSlot];
    const std::optional<PreparedGeometryData>& full = fullColor[jobPlan.variant];
    // Covers meshes that have triangles, none of them valid. They got a slot in the plan but yield
    // nothing to draw.
    if (shared.validTriangles == 0 || !full) continue;
    const ComponentBuildJob& job = jobs[i];
    const Mesh& mesh = model.meshes[static_cast<std::size_t>(job.component->meshIndex)];
    // The object's own reference wins over the base colour. Properties of single triangles play no
    // part here, so this geometry has one element.
    const RGBAKey objectColour =
        propertyColor(job.component->propertyGroupID, job.component->propertyIndex,
                      model.resourcesOf(mesh))
            .value_or(jobPlan.objectBase);
    PreparedComponent component;
    component.sequence = job.sequence;
    component.objectID = job.objectID;
    component.nodeTransform = nodeTransformOf(job);
    component.objectColorGeometryData = {
        shared.vertices,
        static_cast<std::int64_t>(mesh.vertices.size()),
        {{shared.validIndices, shared.validTriangles, objectColour}},
        shared.bounds};
    // The copy duplicates pointers, counts and colours; the vertex and index bytes stay shared
    // between instances.
    component.fullColorGeometryData = *full;
    prepared.push_back(std::move(component));
  }
  // Being stable, the sort keeps jobs of equal sequence in their original order.
  std::stable_sort(prepared.begin(), prepared.end(),
                   [](const PreparedComponent& a, const PreparedComponent& b) {
                     return a.sequence < b.sequence;
                   });
  timing.end();
  return prepared;
}

// Keyed by the buffer's address and not its contents. The buffers must outlive their use in the
// cache, since an address freed and reused would find the wrong entry.
std::shared_ptr<const scene::GeometrySource> GeometryCache::source(
    const PreparedGeometryData& data) {
  auto& source = sources_[data.vertexData.get()];
  if (!source) {
    source = std::make_shared<scene::GeometrySource>(data.vertexData, scene::Semantic::vertex,
                                                     data.vectorCount, true, 3, 4, 0, 12);
  }
  return source;
}

// The colour is no part of this key, so geometries that draw the same indices in different colours
// share one element.
std::shared_ptr<scene::GeometryElement> GeometryCache::element(
    const PreparedGeometryElement& element) {
  auto& made = elements_[element.indexData.get()];
  if (!made) {
    made = std::make_shared<scene::GeometryElement>(
        element.indexData, scene::PrimitiveType::triangles, element.primitiveCount, 4);
  }
  return made;
}

// Answers the slot for this combination, null on first request, for the caller to fill. The key is
// the vertex buffer's address followed by an address and a colour per element, so two elements
// give five numbers. Their order counts.
std::shared_ptr<scene::Geometry>& GeometryCache::geometry(const PreparedGeometryData& data) {
  std::vector<std::uintptr_t> key;
  key.reserve(1 + 2 * data.elements.size());
  key.push_back(reinterpret_cast<std::uintptr_t>(data.vertexData.get()));
  for (const PreparedGeometryElement& element : data.elements) {
    key.push_back(reinterpret_cast<std::uintptr_t>(element.indexData.get()));
    key.push_back(element.colorKey.packed());
  }
  return geometries_[std::move(key)];
}

// Returns the cached geometry for equal data, so a change made to it shows in each component that
// uses it.
std::shared_ptr<scene::Geometry> makeGeometry(const PreparedGeometryData& data,
                                              GeometryCache& cache) {
  // The reference remains good during the calls below, as they add to the cache's other maps and
  // not to this one.
  std::shared_ptr<scene::Geometry>& shared = cache.geometry(data);
  if (shared) return shared;
  std::vector<std::shared_ptr<scene::GeometryElement>> elements;
  std::vector<std::shared_ptr<scene::Material>> materials;
  elements.reserve(data.elements.size());
  materials.reserve(data.elements.size());
  for (const PreparedGeometryElement& element : data.elements) {
    elements.push_back(cache.element(element));
    // Materials are added in step with the elements, so position i in one list belongs to position
    // i in the other.
    auto material = scene::Material::make();
    material->diffuse.contents = Color::rgb(element.colorKey.r / 255.0, element.colorKey.g / 255.0,
                                            element.colorKey.b / 255.0, element.colorKey.a / 255.0);
    material->lightingModel = scene::LightingModel::blinn;
    material->isDoubleSided = true;
    materials.push_back(std::move(material));
  }
  auto geometry = scene::Geometry::make({cache.source(data)}, std::move(elements));
  geometry->materials = std::move(materials);
  if (data.bounds.valid) geometry->setBoundingBox(data.bounds);
  // Fills the cache slot through the reference, once the geometry is complete.
  shared = geometry;
  return geometry;
}

}  // namespace vf::threemf
