/*
 * Follows a parsed 3MF model on its way to drawable geometry. Colour references are first resolved
 * to byte keys, then prepareComponents turns a list of jobs into vertex and index buffers with two
 * colourings per component, and makeGeometry turns those into scene geometries through a cache.
 * The tests build small models by hand from one four-triangle mesh and check colours, grouping,
 * sharing of buffers, transforms and display limits. A GeometryCache has to be passed to all the
 * makeGeometry calls that are meant to share.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/threemf/geometry_preparation.h"
#include "core/threemf/package/model_error.h"
#include "core/threemf/system_colors.h"
#include "platform/scene/material.h"

namespace vf::threemf {
namespace {

// The colour expected wherever neither the model nor the slicer data gives one, as the key that
// the prepared elements carry.
const RGBAKey kTeal = rgbaKey(kSystemTeal);

// A component with just its mesh set; the tests add property references and transforms where they
// need them. The index isn't checked, so -1 or one past the meshes can be given on purpose.
Component onMesh(std::int64_t meshIndex) {
  Component component;
  component.meshIndex = meshIndex;
  return component;
}

// Four triangles over four vertices, plus any extra triangles given.
Mesh tetrahedron(std::vector<Triangle> extra = {}) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.triangles = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
  // Extra triangles follow the four faces, so the first of them has position 4. Triangle
  // properties are matched by that position.
  mesh.triangles.insert(mesh.triangles.end(), extra.begin(), extra.end());
  // Set by hand and not computed from the vertices; the last test expects to find this box again
  // on the finished geometry.
  mesh.bounds = {{0, 0, 0}, {1, 1, 1}, true};
  return mesh;
}

std::vector<std::uint32_t> indicesOf(const PreparedGeometryElement& element) {
  // An index takes four bytes, so one triangle gives three entries of 12 bytes together.
  std::vector<std::uint32_t> indices(element.indexData->size() / 4);
  // Copied rather than read through a cast pointer, which would need the bytes to be aligned for
  // 32-bit integers.
  std::memcpy(indices.data(), element.indexData->data(), element.indexData->size());
  return indices;
}

Resources materialResources() {
  Resources resources;
  // Group 1 has three materials, the last without a display colour, to tell a missing colour from
  // a missing index.
  resources.byID[1] = BaseMaterialGroup{{{"a", ColorRGBA8{10, 20, 30, 255}},
                                         {"b", ColorRGBA8{40, 50, 60, 255}},
                                         {"c", std::nullopt}}};
  resources.byID[2] = ColorGroup{
      {ColorRGBA8{255, 0, 0, 128}, ColorRGBA8{0, 255, 0, 255}, ColorRGBA8{0, 0, 255, 255}}};
  // A kind of resource that holds no plain colours; a reference to it must resolve to nothing.
  resources.byID[3] = OtherResource{"texture2dgroup"};
  return resources;
}

TEST(PropertyColor, ResolvesColourGroupsAndBaseMaterialsOnly) {
  const Resources resources = materialResources();
  struct Case {
    std::optional<std::int64_t> group, index;
    std::optional<RGBAKey> expected;
  };
  // A colour needs both a group and an index. A half reference, a wrong index and an unknown group
  // all end alike, without a colour, and the caller chooses what to use instead.
  const Case cases[] = {
      {1, 1, RGBAKey{40, 50, 60, 255}},  // base material display colour
      {2, 0, RGBAKey{255, 0, 0, 128}},   // colour group, alpha kept
      {2, 3, std::nullopt},              // index one past the three colours
      {2, -1, std::nullopt},
      {1, 2, std::nullopt},  // material without a display colour
      {3, 0, std::nullopt},  // another kind of resource
      {9, 0, std::nullopt},  // no such resource
      {std::nullopt, 0, std::nullopt},
      {2, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The -99 stands for a missing number in the failure message and plays no part in the check.
    EXPECT_EQ(propertyColor(c.group, c.index, resources), c.expected)
        << c.group.value_or(-99) << "/" << c.index.value_or(-99);
  }
}

TEST(RGBAKey, RoundsHalvesAwayFromZeroAndClamps) {
  // The inputs are halves of a byte step: 0.5 gives 1 and 1.5 gives 2, while 1.49 gives 1.
  // Rounding halves to even would turn the first into 0.
  EXPECT_EQ(rgbaKey(Color::rgb(0.5 / 255, 1.5 / 255, 1.49 / 255, 1)), (RGBAKey{1, 2, 1, 255}));
  // -0.2 is held at 0 and 1.7 at 255, and 0.5 × 255 = 127.5 rounds up to 128.
  EXPECT_EQ(rgbaKey(Color::rgb(-0.2, 1.7, 0.5, 0)), (RGBAKey{0, 255, 128, 0}));
  // A value that is not a number must become 0, since converting it straight to an integer is
  // undefined.
  EXPECT_EQ(rgbaKey(Color::rgb(std::nan(""), 0, 0, 1)).r, 0);
}

TEST(BaseColor, TakesTheSlicerColourOfThePartByPositionInFullColourOnly) {
  PlateRenderData data;
  const Color red = Color::rgb(1, 0, 0);
  const Color green = Color::rgb(0, 1, 0);
  const Color blue = Color::rgb(0, 0, 1);
  // Object 7's second part has the id 8, which is also another object's id.
  data.objectColorByObjectID = {{7, red}, {8, blue}};
  // The list maps positions to part ids: for object 7, position 0 is part 100 and position 1 is
  // part 8.
  data.partIDsByObjectID = {{7, {100, 8}}};
  // The key pairs object and part, so part 8 of object 7 can't be mistaken for object 8.
  data.partColorByPartKey = {{{7, 8}, green}};
  const std::optional<PlateRenderData> plates = data;
  // Part 100 has no entry of its own, so the colour falls back to that of object 7.
  EXPECT_EQ(baseColor(7, 0, plates, ColorMode::fullColor), red) << "part without its own colour";
  EXPECT_EQ(baseColor(7, 1, plates, ColorMode::fullColor), green);
  EXPECT_EQ(baseColor(7, 2, plates, ColorMode::fullColor), red) << "beyond the part list";
  EXPECT_EQ(baseColor(8, 0, plates, ColorMode::fullColor), blue)
      << "object 8 keeps its colour beside part 8 of object 7";
  // Object 9 is in none of the tables, which leaves the default colour.
  EXPECT_EQ(baseColor(9, 0, plates, ColorMode::fullColor), kSystemTeal);
  // The same part that is green in full colour: object mode ignores the slicer's colours.
  EXPECT_EQ(baseColor(7, 1, plates, ColorMode::objectColor), kSystemTeal);
  EXPECT_EQ(baseColor(7, 1, std::nullopt, ColorMode::fullColor), kSystemTeal);
}

TEST(FullColorGeometry, GroupsTrianglesByResolvedColourInOrderOfFirstAppearance) {
  // 10 valid triangles in three colours, one triangle past the vertices.
  Mesh mesh = tetrahedron({{0, 1, 2},
                           {0, 1, 3},
                           {1, 2, 3},
                           {0, 2, 3},
                           {0, 1, 2},
                           {0, 1, 3},
                           {0, 1, kInvalidVertexIndex}});
  // One entry for each triangle, in the same order: four faces, then the seven extras.
  mesh.triangleProperties = {
      {},                 // the object's reference: base material 1, index 1
      {2, 1},             // green
      {std::nullopt, 0},  // p1 alone: base material 1, index 0
      {2, 1},             // green again
      {2, 3},             // out of range: the default colour
      {1, 1},             // the same bytes as the object's reference: shares its element
      {2, 1},
      {},
      {9, 0},  // no such group: default
      {2, 1},
      {2, 0},  // the invalid triangle: left out
  };
  // The object's own reference is group 1, index 1. The default is 1, 2, 3, 4, a colour found
  // nowhere in the resources, so a fallback can't be mistaken for a resolved colour.
  const auto data = fullColorGeometryData(mesh, 1, 1, materialResources(), RGBAKey{1, 2, 3, 4});
  ASSERT_TRUE(data);
  EXPECT_EQ(data->vectorCount, 4);
  // The red of the last entry gets no element, because its one triangle is invalid.
  ASSERT_EQ(data->elements.size(), 4u);
  EXPECT_EQ(data->elements[0].colorKey, (RGBAKey{40, 50, 60, 255}));
  EXPECT_EQ(data->elements[1].colorKey, (RGBAKey{0, 255, 0, 255}));
  EXPECT_EQ(data->elements[2].colorKey, (RGBAKey{10, 20, 30, 255}));
  EXPECT_EQ(data->elements[3].colorKey, (RGBAKey{1, 2, 3, 4}));
  // Triangles 0, 5 and 7 share the object's colour, 1, 3, 6 and 9 are green, 2 stands alone, and 4
  // and 8 take the default. That is 3 + 4 + 1 + 2 = 10 valid triangles.
  EXPECT_EQ(data->elements[0].primitiveCount, 3);
  EXPECT_EQ(data->elements[1].primitiveCount, 4);
  EXPECT_EQ(data->elements[2].primitiveCount, 1);
  EXPECT_EQ(data->elements[3].primitiveCount, 2);
  // Triangle 2 of the mesh, with its vertex indices unchanged by the grouping.
  EXPECT_EQ(indicesOf(data->elements[2]), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(FullColorGeometry, IsNothingWithoutAValidTriangle) {
  Mesh mesh = tetrahedron();
  // One bad corner is enough to drop a triangle, so nothing is left of this mesh.
  for (Triangle& t : mesh.triangles)
    t.v3 = kInvalidVertexIndex;
  EXPECT_FALSE(fullColorGeometryData(mesh, std::nullopt, std::nullopt, {}, kTeal));
  EXPECT_FALSE(fullColorGeometryData(Mesh{}, std::nullopt, std::nullopt, {}, kTeal));
}

// Holds a model together with the jobs made from it. The jobs point at components inside the
// model, so its build items mustn't change between filling the list and using it.
struct Preparation {
  Model model;
  std::vector<ComponentBuildJob> jobs;

  std::vector<PreparedComponent> prepare(const std::optional<PlateRenderData>& plates = {},
                                         const DisplayBudget& budget = {}) {
    // Lets a test call prepare twice on one model, as the budget tests do, without the first jobs
    // being counted again.
    jobs.clear();
    for (const BuildItem& item : model.buildItems) {
      for (std::size_t c = 0; c < item.components.size(); ++c) {
        // The sequence runs on across the build items, while the component index starts again at 0
        // in each one. The final pair is the plate offset, zero here.
        jobs.push_back({static_cast<std::int64_t>(jobs.size()),
                        item.objectID,
                        static_cast<std::int64_t>(c),
                        &item.components[c],
                        {0, 0}});
      }
    }
    return prepareComponents(jobs, model, plates, budget);
  }
};

TEST(PrepareComponents, PlainMeshIsTealInBothGeometriesOverSharedBuffers) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron({{0, 1, 4}})};  // index 4 is past the vertices
  // The marker takes the place of the 4 given above, so preparation meets the invalid index and
  // not a number past the vertices.
  p.model.meshes[0].triangles.back().v3 = kInvalidVertexIndex;
  p.model.buildItems = {{1, std::nullopt, "", {onMesh(0), onMesh(0)}}};

  ::testing::internal::CaptureStdout();
  const auto prepared = p.prepare();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // Finding the text at position 0 makes this a test of how the output begins; the measured
  // seconds after it vary from run to run.
  EXPECT_EQ(printed.rfind("geometryPrep starting 2 jobs\nprepareComponents: seconds=", 0), 0u)
      << printed;

  ASSERT_EQ(prepared.size(), 2u);
  for (const PreparedComponent& component : prepared) {
    const auto& object = component.objectColorGeometryData;
    const auto& full = component.fullColorGeometryData;
    ASSERT_EQ(object.elements.size(), 1u);
    EXPECT_EQ(object.elements[0].colorKey, kTeal);
    EXPECT_EQ(object.elements[0].primitiveCount, 4) << "the triangle past the vertices is left out";
    ASSERT_EQ(full.elements.size(), 1u);
    EXPECT_EQ(full.elements[0].colorKey, kTeal);
    // One vertex buffer and one index buffer for both geometries of both components.
    EXPECT_EQ(full.vertexData, prepared[0].objectColorGeometryData.vertexData);
    EXPECT_EQ(full.elements[0].indexData,
              prepared[0].objectColorGeometryData.elements[0].indexData);
    // Four vertices of three 4-byte floats, 48 bytes.
    EXPECT_EQ(object.vertexData->size(), 4u * 12);
  }
}

TEST(PrepareComponents, ObjectColourComesFromTheObjectsOwnReference) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", materialResources()}};
  p.model.meshes = {tetrahedron()};
  // Triangle 0 has its own colour, group 2 index 0, and the other three follow the object's
  // reference.
  p.model.meshes[0].triangleProperties = {{2, 0}, {}, {}, {}};
  Component onMaterial = onMesh(0);
  onMaterial.propertyGroupID = 1;
  onMaterial.propertyIndex = 1;
  Component outOfRange = onMesh(0);
  outOfRange.propertyGroupID = 2;
  outOfRange.propertyIndex = 3;
  p.model.buildItems = {{1, std::nullopt, "", {onMaterial}}, {2, std::nullopt, "", {outOfRange}}};
  const auto prepared = p.prepare();
  ASSERT_EQ(prepared.size(), 2u);
  // The triangle's own red has no effect on the object colour, which comes from group 1, index 1.
  EXPECT_EQ(prepared[0].objectColorGeometryData.elements[0].colorKey, (RGBAKey{40, 50, 60, 255}));
  // Red comes first because triangle 0 does; the other three triangles share the material's
  // colour.
  ASSERT_EQ(prepared[0].fullColorGeometryData.elements.size(), 2u);
  EXPECT_EQ(prepared[0].fullColorGeometryData.elements[0].colorKey, (RGBAKey{255, 0, 0, 128}));
  EXPECT_EQ(prepared[0].fullColorGeometryData.elements[1].colorKey, (RGBAKey{40, 50, 60, 255}));
  // pindex 3 of three colours: teal for the object, the default for unresolved triangles.
  EXPECT_EQ(prepared[1].objectColorGeometryData.elements[0].colorKey, kTeal);
  ASSERT_EQ(prepared[1].fullColorGeometryData.elements.size(), 2u);
  EXPECT_EQ(prepared[1].fullColorGeometryData.elements[1].colorKey, kTeal);
}

TEST(PrepareComponents, ResolvesPropertiesAgainstTheResourcesOfTheMeshsPart) {
  Preparation p;
  Resources root;
  root.byID[5] = ColorGroup{{ColorRGBA8{255, 0, 0, 255}}};
  Resources sub;
  sub.byID[5] = ColorGroup{{ColorRGBA8{0, 0, 255, 255}}};
  // Both parts define a group 5, red in the root and blue in the other, so the colour shows which
  // part was consulted.
  p.model.parts = {{"/3D/3dmodel.model", root}, {"/3D/Objects/object_1.model", sub}};
  p.model.meshes = {tetrahedron()};
  // Points the mesh at the second part; the expected blue depends on this line.
  p.model.meshes[0].partIndex = 1;
  Component component = onMesh(0);
  component.propertyGroupID = 5;
  component.propertyIndex = 0;
  p.model.buildItems = {{1, std::nullopt, "", {component}}};
  const auto prepared = p.prepare();
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared[0].objectColorGeometryData.elements[0].colorKey, (RGBAKey{0, 0, 255, 255}));
  EXPECT_EQ(prepared[0].fullColorGeometryData.elements[0].colorKey, (RGBAKey{0, 0, 255, 255}));
}

TEST(PrepareComponents, SlicerColoursGiveOneFullColouringPerPartColour) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron(), tetrahedron()};
  p.model.buildItems = {{7, std::nullopt, "", {onMesh(0), onMesh(1)}}};
  PlateRenderData plates;
  // Components are matched to parts by position: the first is part 1, red, and the second part 2,
  // green.
  plates.partIDsByObjectID = {{7, {1, 2}}};
  plates.partColorByPartKey = {{{7, 1}, Color::rgb(1, 0, 0)}, {{7, 2}, Color::rgb(0, 1, 0)}};
  const auto prepared = p.prepare(plates);
  ASSERT_EQ(prepared.size(), 2u);
  EXPECT_EQ(prepared[0].fullColorGeometryData.elements[0].colorKey, (RGBAKey{255, 0, 0, 255}));
  EXPECT_EQ(prepared[1].fullColorGeometryData.elements[0].colorKey, (RGBAKey{0, 255, 0, 255}));
  // The slicer's colours belong to the full colouring, so the object geometry stays at the
  // default.
  EXPECT_EQ(prepared[0].objectColorGeometryData.elements[0].colorKey, kTeal);
  EXPECT_EQ(prepared[1].objectColorGeometryData.elements[0].colorKey, kTeal);
}

TEST(PrepareComponents, LeavesOutComponentsWithoutGeometry) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  // The meshes cover different ways to have nothing to show: vertices without triangles, triangles
  // that are all invalid, and no data at all.
  Mesh noTriangles = tetrahedron();
  noTriangles.triangles.clear();
  Mesh allInvalid = tetrahedron();
  for (Triangle& t : allInvalid.triangles)
    t.v1 = kInvalidVertexIndex;
  p.model.meshes = {tetrahedron(), noTriangles, allInvalid, Mesh{}};
  // There are four meshes, 0 to 3, so the first item also tries an index below the range and one
  // past it.
  p.model.buildItems = {
      {1, std::nullopt, "", {onMesh(-1), onMesh(1), onMesh(2), onMesh(3), onMesh(4)}},
      {2, std::nullopt, "", {onMesh(0)}}};
  const auto prepared = p.prepare();
  ASSERT_EQ(prepared.size(), 1u);
  // The five components left out were numbers 0 to 4. The one kept has its original number 5, so
  // the numbers may have gaps.
  EXPECT_EQ(prepared[0].sequence, 5);
  EXPECT_EQ(prepared[0].objectID, 2);
}

TEST(PrepareComponents, ZeroJobsPrintOnlyTheTiming) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(p.prepare().empty());
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("prepareComponents: seconds=", 0), 0u) << printed;
  // The line that announces the jobs must be missing altogether, not print a count of zero.
  EXPECT_EQ(printed.find("geometryPrep"), std::string::npos);
}

TEST(PrepareComponents, ComposesTransformsOutermostFirstThenThePlateOffset) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron()};
  Component component = onMesh(0);
  // The first transform moves by 10 along x, and the second is a quarter turn that takes x to y.
  // The last one in the list acts on the point first.
  component.transforms = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}}},
                          {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}}};
  p.model.buildItems = {{1, std::nullopt, "", {component}}};
  // The job is written out by hand, because the helper always passes a zero plate offset.
  p.jobs = {{0, 1, 0, &p.model.buildItems[0].components[0], {100, 200}}};
  const auto prepared = prepareComponents(p.jobs, p.model, std::nullopt);
  ASSERT_EQ(prepared.size(), 1u);
  // The turn takes (1, 0, 0) to (0, 1, 0), the move makes it (10, 1, 0) and the plate offset (110,
  // 201, 0). With the two transforms swapped the result would be (100, 211, 0).
  const glm::vec4 moved = prepared[0].nodeTransform * glm::vec4(1, 0, 0, 1);
  EXPECT_NEAR(moved.x, 110, 1e-5);
  EXPECT_NEAR(moved.y, 201, 1e-5);
  EXPECT_NEAR(moved.z, 0, 1e-5);
}

TEST(PrepareComponents, RefusesABuildPastTheDisplayBudget) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron()};
  p.model.buildItems = {{1, std::nullopt, "", std::vector<Component>(300, onMesh(0))}};
  DisplayBudget budget;
  // Each instance counts, although all 300 use one mesh: 300 × 4 = 1200, one more than allowed.
  budget.maxDisplayedTriangles = 1199;  // 300 components of 4 triangles
  try {
    p.prepare(std::nullopt, budget);
    // Reached only if nothing was thrown; without it a missing limit would pass unnoticed.
    FAIL() << "prepared past the budget";
  } catch (const ModelError& error) {
    EXPECT_EQ(error.kind(), ModelError::Kind::tooLarge);
    EXPECT_EQ(error.detail(),
              "the build shows 1200 triangles, more than the 1199 the viewer displays");
  }
  // The limit itself is still allowed, so the same model passes once the budget equals its count.
  budget.maxDisplayedTriangles = 1200;
  EXPECT_EQ(p.prepare(std::nullopt, budget).size(), 300u);
}

TEST(PrepareComponents, RefusesMoreInstancesThanTheBudgetBeforePreparingThem) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron()};
  p.model.buildItems = {{1, std::nullopt, "", std::vector<Component>(300, onMesh(0))}};
  DisplayBudget budget;
  // Just the component limit is lowered, so the refusal can't come from the triangle count.
  budget.maxDisplayedComponents = 299;
  try {
    p.prepare(std::nullopt, budget);
    FAIL() << "prepared past the budget";
  } catch (const ModelError& error) {
    EXPECT_EQ(error.kind(), ModelError::Kind::tooLarge);
    // The message names the limit and, unlike the one for triangles, no total.
    EXPECT_EQ(error.detail(),
              "the build shows more than 299 components, more than the viewer displays");
  }
  budget.maxDisplayedComponents = 300;
  // Exactly as many components as the limit must still be prepared in full.
  EXPECT_EQ(p.prepare(std::nullopt, budget).size(), 300u);
}

TEST(MakeGeometry, InstancesOfOneMeshShareOneGeometry) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron(), tetrahedron()};
  // Two instances of the first mesh and one of a second mesh with identical contents.
  p.model.buildItems = {{1, std::nullopt, "", {onMesh(0), onMesh(0), onMesh(1)}}};
  const auto prepared = p.prepare();
  ASSERT_EQ(prepared.size(), 3u);
  GeometryCache cache;
  const auto first = makeGeometry(prepared[0].objectColorGeometryData, cache);
  // Sharing goes by the mesh's buffers, not by equal values: the same buffers give the same
  // geometry back.
  EXPECT_EQ(makeGeometry(prepared[1].objectColorGeometryData, cache), first);
  EXPECT_EQ(makeGeometry(prepared[0].fullColorGeometryData, cache),
            makeGeometry(prepared[1].fullColorGeometryData, cache));
  // Another mesh of the same shape is another geometry.
  EXPECT_NE(makeGeometry(prepared[2].objectColorGeometryData, cache), first);
}

TEST(MakeGeometry, SharesSourcesAndElementsThroughTheCacheAndKeepsTheMeshBounds) {
  Preparation p;
  p.model.parts = {{"/3D/3dmodel.model", {}}};
  p.model.meshes = {tetrahedron()};
  p.model.buildItems = {{1, std::nullopt, "", {onMesh(0), onMesh(0)}}};
  const auto prepared = p.prepare();
  GeometryCache cache;
  const auto first = makeGeometry(prepared[0].objectColorGeometryData, cache);
  // Takes the full colouring of the other instance, so sharing is checked across colour modes as
  // well as across components.
  const auto second = makeGeometry(prepared[1].fullColorGeometryData, cache);
  // Both are the mesh's one index buffer in teal: one geometry serves both.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->sources().at(0), second->sources().at(0));
  EXPECT_EQ(first->elements().at(0), second->elements().at(0));

  const auto& source = *first->sources()[0];
  EXPECT_EQ(source.semantic(), scene::Semantic::vertex);
  EXPECT_EQ(source.vectorCount(), 4);
  EXPECT_EQ(source.componentsPerVector(), 3);
  // Three floats of four bytes each, with no gap between vertices.
  EXPECT_EQ(source.dataStride(), 12);
  // The fourth vertex; the component that the source doesn't hold reads as 0.
  EXPECT_EQ(source.vector(3), scene::Vec4(0, 0, 1, 0));
  const auto& element = *first->elements()[0];
  EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::triangles);
  EXPECT_EQ(element.primitiveCount(), 4);
  EXPECT_EQ(element.bytesPerIndex(), 4);
  const auto& material = *first->materials[0];
  EXPECT_EQ(material.lightingModel, scene::LightingModel::blinn);
  EXPECT_TRUE(material.isDoubleSided);
  // The colour is rebuilt from the key's bytes divided by 255, so the material is compared with
  // the rounded teal and not with the original constant.
  EXPECT_EQ(*material.diffuse.color(),
            Color::rgb(kTeal.r / 255.0, kTeal.g / 255.0, kTeal.b / 255.0));
  // This is the box set by hand on the mesh, carried through preparation to the geometry.
  EXPECT_EQ(first->boundingBox().max, scene::Vec3(1, 1, 1));
}

}  // namespace
}  // namespace vf::threemf
