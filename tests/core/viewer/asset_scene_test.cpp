// Building scenes from asset trees: what each kind of submesh becomes and how it is counted.
#include "core/viewer/detail/asset_scene.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/viewer/scene_error.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {
namespace {

// The positions are copied as raw bytes, so this relies on glm::vec3 being three packed floats,
// the layout that float3 declares: the five points of kFan become 60 bytes. The mesh is returned
// without a submesh, and the tests add their own before building a scene.
asset::Mesh meshWithPositions(const std::vector<glm::vec3>& positions) {
  asset::Mesh mesh(positions.size());
  asset::ByteBuffer bytes(positions.size() * sizeof(glm::vec3));
  std::memcpy(bytes.data(), positions.data(), bytes.size());
  mesh.setVertexAttribute(asset::vertexAttributePosition, asset::VertexFormat::float3,
                          std::move(bytes));
  return mesh;
}

// Indices are passed as 32-bit values but declared as uint16, so a test must keep them below
// 65536. The two bytes per index expected further down follow from this choice.
asset::Submesh submesh(asset::GeometryType type, std::vector<std::uint32_t> indices) {
  return asset::Submesh::fromIndices(type, asset::IndexType::uint16, indices);
}

// The mesh becomes the only root object, with no transform and no children. That is why the tests
// find its geometry at the model's first child node.
asset::MeshAsset assetOf(asset::Mesh mesh, std::string name = "part") {
  asset::MeshAsset a;
  a.objects.push_back({std::move(name), std::nullopt, std::move(mesh), {}});
  return a;
}

// The first four points are a unit square in the plane z = 0, and the fifth is lifted out of it.
// Valid indices therefore run from 0 to 4.
const std::vector<glm::vec3> kFan{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}};

TEST(AssetSceneTest, SubmeshKindsAndTheirCounts) {
  using G = asset::GeometryType;
  using P = scene::PrimitiveType;
  struct Case {
    const char* what;
    G type;
    std::vector<std::uint32_t> indices;
    std::optional<P> primitive;  // none: the submesh is skipped
    std::int64_t primitiveCount;
    std::int64_t countedTriangles;
  };
  // Primitive counts are whole primitives only. Five triangle indices give 5 / 3 = 1, five line
  // indices give 5 / 2 = 2, and a strip of five gives 5 - 2 = 3. The last column is separate
  // because the scene's triangle total leaves strips out, so the strip has three primitives but
  // adds 0.
  const Case cases[] = {
      {"triangles", G::triangles, {0, 1, 2, 0, 2, 3}, P::triangles, 2, 2},
      {"a trailing partial triangle is dropped", G::triangles, {0, 1, 2, 0, 2}, P::triangles, 1, 1},
      {"strip: vertices but no triangles counted",
       G::triangleStrips,
       {0, 1, 3, 2, 4},
       P::triangleStrip,
       3,
       0},
      {"lines", G::lines, {0, 1, 1, 2, 2}, P::line, 2, 0},
      {"points", G::points, {0, 4}, P::point, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new mesh is needed in each round, since the one before was moved into its asset.
    auto mesh = meshWithPositions(kFan);
    mesh.addSubmesh(submesh(c.type, c.indices));
    auto a = assetOf(std::move(mesh));
    const auto [scene, model] = detail::makeAssetScene(a, {});
    const auto& element = *model->childNodes().at(0)->geometry()->elements().at(0);
    EXPECT_EQ(element.primitiveType(), *c.primitive);
    EXPECT_EQ(element.primitiveCount(), c.primitiveCount);
    EXPECT_EQ(element.bytesPerIndex(), 2);
    // Both totals are handed to countGeometry by reference and start at zero, so they hold this
    // scene's numbers alone.
    std::int64_t vertices = 0, triangles = 0;
    countGeometry(*scene->rootNode(), vertices, triangles);
    EXPECT_GE(vertices, static_cast<std::int64_t>(kFan.size()));  // normal generation may split
    EXPECT_EQ(triangles, c.countedTriangles);
  }
}

// A sequential submesh names only how many vertices to draw, in stored order, so position i must
// read back as index i. Leftover indices that make no whole primitive are trimmed from the count
// as well: five for triangles become three, while a strip of five keeps all five.
TEST(AssetSceneTest, SequentialSubmeshesBecomeSequentialElements) {
  using G = asset::GeometryType;
  using P = scene::PrimitiveType;
  struct Case {
    G type;
    std::size_t indexCount;
    P primitive;
    std::int64_t primitiveCount;
    std::int64_t indexCountDrawn;
  };
  const Case cases[] = {{G::triangles, 3, P::triangles, 1, 3},
                        {G::triangles, 5, P::triangles, 1, 3},
                        {G::triangleStrips, 5, P::triangleStrip, 3, 5},
                        {G::points, 4, P::point, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indexCount);
    auto mesh = meshWithPositions(kFan);
    // The mesh brings its own normals, all pointing along +z. Generating them may split vertices,
    // as the first test allows for, and the plain 0, 1, 2 order checked here depends on the vertex
    // list staying as it was given.
    const std::vector<glm::vec3> up(kFan.size(), glm::vec3(0, 0, 1));
    asset::ByteBuffer normals(up.size() * sizeof(glm::vec3));
    std::memcpy(normals.data(), up.data(), normals.size());
    mesh.setVertexAttribute(asset::vertexAttributeNormal, asset::VertexFormat::float3,
                            std::move(normals));
    mesh.addSubmesh(asset::Submesh::sequential(c.type, c.indexCount));
    auto a = assetOf(std::move(mesh));
    const auto [scene, model] = detail::makeAssetScene(a, {});
    const auto& element = *model->childNodes().at(0)->geometry()->elements().at(0);
    EXPECT_TRUE(element.isSequential());
    EXPECT_EQ(element.primitiveType(), c.primitive);
    EXPECT_EQ(element.primitiveCount(), c.primitiveCount);
    EXPECT_EQ(element.indexCount(), c.indexCountDrawn);
    // The last drawn index must equal its own position. For the triangle case with five indices,
    // three are drawn and index(2) must be 2.
    EXPECT_EQ(element.index(c.indexCountDrawn - 1), c.indexCountDrawn - 1);
  }
}

// Quads and variable topology have no drawable counterpart in the scene. If nothing else remains,
// the build fails with SceneError instead of returning an empty model.
TEST(AssetSceneTest, SkippedSubmeshesLeaveNothingToDraw) {
  using G = asset::GeometryType;
  for (const auto type : {G::quads, G::variableTopology}) {
    auto mesh = meshWithPositions(kFan);
    mesh.addSubmesh(submesh(type, {0, 1, 2, 3}));
    auto a = assetOf(std::move(mesh));
    EXPECT_THROW(detail::makeAssetScene(a, {}), SceneError);
  }
  // A quad submesh beside a triangle one is left out alone; one element, one material.
  auto mesh = meshWithPositions(kFan);
  mesh.addSubmesh(submesh(G::quads, {0, 1, 2, 3}));
  mesh.addSubmesh(submesh(G::triangles, {0, 1, 2}));
  // One index gives 1 / 3 = 0 triangles, so this submesh has to vanish like the quad one. Three
  // submeshes go in, and one element with one material must come out, which keeps the two lists
  // the same length.
  mesh.addSubmesh(submesh(G::triangles, {0}));  // no whole primitive
  auto a = assetOf(std::move(mesh));
  const auto [scene, model] = detail::makeAssetScene(a, {});
  const auto& geometry = *model->childNodes().at(0)->geometry();
  EXPECT_EQ(geometry.elements().size(), 1u);
  EXPECT_EQ(geometry.materials.size(), 1u);
}

TEST(AssetSceneTest, EmptyAssetsAndMeshesWithoutVertices) {
  asset::MeshAsset empty;
  EXPECT_THROW(detail::makeAssetScene(empty, {}), SceneError);

  asset::MeshAsset hollow;  // objects, but none with a drawable mesh
  // Two kinds of emptiness are nested here: a group without a mesh, and below it a leaf whose mesh
  // has zero vertices. The error must come only after the children have been looked at, because a
  // group without a mesh may still hold something drawable, as the next test shows.
  hollow.objects.push_back(
      {"group", std::nullopt, std::nullopt, {{"leaf", std::nullopt, asset::Mesh(0), {}}}});
  EXPECT_THROW(detail::makeAssetScene(hollow, {}), SceneError);
}

// One tree is built twice, with the default options and with a material per element, to show that
// the hierarchy survives and that the option decides whether elements share a material.
TEST(AssetSceneTest, TreeNamesTransformsAndMaterials) {
  auto first = meshWithPositions(kFan);
  first.addSubmesh(submesh(asset::GeometryType::triangles, {0, 1, 2}));
  first.addSubmesh(submesh(asset::GeometryType::triangles, {0, 2, 3}));
  asset::MeshAsset a;
  glm::mat4 moved(1.0f);
  // glm matrices are stored by column, so index 3 is the translation column and this moves the
  // group by 5 along x.
  moved[3] = glm::vec4(5, 0, 0, 1);
  a.objects.push_back({"outer", moved, std::nullopt, {}});
  a.objects[0].children.push_back({"inner", std::nullopt, std::move(first), {}});
  a.objects[0].children.push_back({"empty", std::nullopt, std::nullopt, {}});  // dropped

  // Each build gets its own copy of the tree, so the second starts from the same input whatever
  // the first does with its argument.
  auto shared = a;
  const auto [scene, model] = detail::makeAssetScene(shared, {});
  ASSERT_EQ(model->childNodes().size(), 1u);
  const auto& outer = *model->childNodes()[0];
  EXPECT_EQ(outer.name(), "outer");
  EXPECT_EQ(outer.transform(), moved);
  // Two children went in and one is left, since the child without a mesh or children of its own is
  // not turned into a node.
  ASSERT_EQ(outer.childNodes().size(), 1u);
  const auto& geometry = *outer.childNodes()[0]->geometry();
  ASSERT_EQ(geometry.materials.size(), 2u);
  EXPECT_EQ(geometry.materials[0], geometry.materials[1]);  // one material listed per element

  auto own = a;
  const auto [scene2, model2] = detail::makeAssetScene(own, {.materialPerElement = true});
  const auto& separate = *model2->childNodes()[0]->childNodes()[0]->geometry();
  ASSERT_EQ(separate.materials.size(), 2u);
  // The material pointers are compared, not their contents: separate materials still start with
  // the same default colour, which the next check reads from the second one.
  EXPECT_NE(separate.materials[0], separate.materials[1]);
  EXPECT_EQ(*separate.materials[1]->diffuse.color(), Color::rgb(0.76, 0.81, 0.88));
}

// Matching is exact and case-sensitive, so "Wireframe" stays usable as an object name while
// "wireframe" does not. The empty name is not reserved either.
TEST(AssetSceneTest, ReservedNames) {
  for (const char* name : {"plateFillNode", "plateOutlineNode", "plateLabelNode", "wireframe",
                           "DXFGeometry", "DXFPoint", "baseGrid", "cameraFocalPoint"}) {
    EXPECT_TRUE(detail::isReservedNodeName(name)) << name;
  }
  EXPECT_FALSE(detail::isReservedNodeName("Wireframe"));
  EXPECT_FALSE(detail::isReservedNodeName(""));
}

}  // namespace
}  // namespace vf
