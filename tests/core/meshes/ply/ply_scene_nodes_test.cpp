/*
 * Checks how parsed PLY bodies become scene nodes: the geometry sources, material, lighting model
 * and primitives of meshes and point clouds, the entry that holds both colour versions, and the
 * finished scene with its lights. Bodies come from real parsing of small ASCII files, mostly
 * through the triangle helper, so these tests also depend on the parser. A body goes to
 * makeMeshNode or makePointCloudNode for a single node, or to makePLYScene for a whole scene.
 */
#include <gtest/gtest.h>

#include "core/meshes/ply/ply_scene_nodes.h"
#include "core/viewer/scene_error.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using testing::parsePLY;
using testing::plyHeader;

// A triangle (or, without the face element, three points) with optional normals and colours.
PLYParser::ParsedBody triangle(bool mesh, bool normals, bool colors) {
  // There is no format line, so parsePLY reads the body as ASCII. The order of the blocks below
  // must match the order in which the loop writes the numbers.
  std::vector<std::string> lines = {"element vertex 3", "property float x", "property float y",
                                    "property float z"};
  if (normals)
    lines.insert(lines.end(), {"property float nx", "property float ny", "property float nz"});
  if (colors)
    lines.insert(lines.end(),
                 {"property uchar red", "property uchar green", "property uchar blue"});
  if (mesh) lines.insert(lines.end(), {"element face 1", "property list uchar int vertex_indices"});
  std::string header = "ply\n";
  for (const auto& line : lines)
    header += line + "\n";
  header += "end_header\n";
  std::string body;
  for (int i = 0; i < 3; ++i) {
    // The points are (0, 0, 0), (1, 1, 0) and (2, 0, 0): not on one line, and with a largest
    // extent of 2 along x.
    body += std::to_string(i) + " " + std::to_string(i % 2) + " 0";
    if (normals) body += " 0 0 1";
    if (colors) body += " 255 0 0";
    body += "\n";
  }
  if (mesh) body += "3 0 1 2\n";
  return parsePLY(header + body).body;
}

// Runs all 16 combinations of four switches. The label names the combination, since a failed check
// alone would not tell which one it was.
TEST(PLYSceneNodesTest, GeometriesMaterialsAndEntries) {
  using scene::LightingModel;
  for (const bool mesh : {false, true}) {
    for (const bool normals : {false, true}) {
      for (const bool colors : {false, true}) {
        for (const bool fullColor : {false, true}) {
          const std::string what = std::string(mesh ? "mesh" : "cloud") +
                                   (normals ? " +normals" : "") + (colors ? " +colours" : "") +
                                   (fullColor ? " in full colour" : " in object colour");
          const auto body = triangle(mesh, normals, colors);
          // makeMeshNode takes no colour choice, so for meshes both values of fullColor must give
          // the same result.
          const auto built = mesh ? makeMeshNode(body) : makePointCloudNode(body, fullColor);
          const auto& geometry = built.node->geometry();
          ASSERT_NE(geometry, nullptr) << what;
          // The entry for switching colours exists exactly when the body has colours, even if the
          // node starts without showing them.
          ASSERT_EQ(built.colorEntry.has_value(), colors) << what;

          // A coloured mesh always starts in its vertex colours.
          const bool showsColors = colors && (mesh || fullColor);
          EXPECT_EQ(geometry->source(scene::Semantic::color) != nullptr, showsColors) << what;
          // The bools add as 0 or 1 to the position source, which is present in each case. A cloud
          // with normals in object colour has 1 + 1 + 0 = 2 sources.
          EXPECT_EQ(geometry->sources().size(), 1u + normals + showsColors) << what;
          const auto& material = *geometry->firstMaterial();
          // A mesh is blinn with or without normals in the file; for a cloud the normals decide
          // between phong and constant.
          const auto expectedModel = mesh      ? LightingModel::blinn
                                     : normals ? LightingModel::phong
                                               : LightingModel::constant;
          EXPECT_EQ(material.lightingModel, expectedModel) << what;
          const Color diffuse = *material.diffuse.color();
          if (showsColors) {
            EXPECT_EQ(diffuse, Color::grey(1.0)) << what;
          } else if (mesh) {
            EXPECT_EQ(diffuse, Color::rgb(0.76, 0.81, 0.88)) << what;
          } else {
            EXPECT_EQ(diffuse, Color::grey(2.0 / 3.0)) << what;
          }
          const auto& element = *geometry->elements().front();
          EXPECT_EQ(element.primitiveType(),
                    mesh ? scene::PrimitiveType::triangles : scene::PrimitiveType::point)
              << what;
          // One triangle for the mesh, or one point for each of the three vertices.
          EXPECT_EQ(element.primitiveCount(), mesh ? 1 : 3) << what;

          if (!built.colorEntry) continue;
          const auto& entry = *built.colorEntry;
          // The entry refers to its node weakly, so built.node has to stay alive for lock() to
          // return it.
          EXPECT_EQ(entry.node.lock(), built.node) << what;
          // The node shows one of the two geometries in the entry itself, not a copy.
          EXPECT_EQ(geometry, showsColors ? entry.fullColorGeometry : entry.objectColorGeometry);
          // Both geometries read the same position column, normals and element.
          const auto& plain = *entry.objectColorGeometry;
          const auto& full = *entry.fullColorGeometry;
          EXPECT_EQ(plain.source(scene::Semantic::vertex), full.source(scene::Semantic::vertex));
          // Without normals neither geometry has this source, and the two null results compare
          // equal.
          EXPECT_EQ(plain.source(scene::Semantic::normal), full.source(scene::Semantic::normal));
          EXPECT_EQ(plain.elements().front(), full.elements().front()) << what;
          EXPECT_EQ(plain.source(scene::Semantic::vertex)->data(), body.positions) << what;
        }
      }
    }
  }
}

TEST(PLYSceneNodesTest, PointsAreOnePixel) {
  const auto cloud = makePointCloudNode(triangle(false, false, false), false);
  const auto& points = *cloud.node->geometry()->elements().front();
  EXPECT_EQ(points.pointSize, 1);
  // Equal lower and upper limits keep the radius at 1 whatever the distance.
  EXPECT_EQ(points.minimumPointScreenSpaceRadius, 1);
  EXPECT_EQ(points.maximumPointScreenSpaceRadius, 1);
  // Points are indexed in vertex order, so the third one is vertex 2.
  EXPECT_EQ(points.index(2), 2u);
}

TEST(PLYSceneNodesTest, PartialNormalsGiveEveryVertexOne) {
  // The second line stops after its position, so only vertex 0 has a normal of its own.
  const auto body = parsePLY(plyHeader({"element vertex 2", "property float x", "property float y",
                                        "property float z", "property float nx",
                                        "property float ny", "property float nz"}) +
                             "0 0 0 1 0 0\n1 1 1\n")
                        .body;
  const auto cloud = makePointCloudNode(body, true);
  const auto normals = cloud.node->geometry()->source(scene::Semantic::normal);
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(normals->vector(0), scene::Vec4(1, 0, 0, 0));
  // A vertex without a normal gets the unit z direction, which keeps the column as long as the
  // positions.
  EXPECT_EQ(normals->vector(1), scene::Vec4(0, 0, 1, 0));
}

TEST(PLYSceneNodesTest, MeshWithoutTrianglesHasNoGeometry) {
  // The body has colours but no faces. With no geometry to switch, there is no colour entry
  // either.
  const auto built = makeMeshNode(triangle(false, false, true));
  EXPECT_EQ(built.node->geometry(), nullptr);
  EXPECT_FALSE(built.colorEntry.has_value());
}

TEST(PLYSceneNodesTest, SceneHoldsTheNormalisedModelThenTheLights) {
  for (const auto mode : {ColorMode::objectColor, ColorMode::fullColor}) {
    const auto built = makePLYScene(triangle(false, false, true), mode);
    const auto& children = built.scene->rootNode()->childNodes();
    // The model comes first and three more nodes follow. The check is fatal because the children
    // are indexed below.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_NE(children[0]->geometry(), nullptr);
    EXPECT_NE(children[1]->light(), nullptr);
    EXPECT_EQ(children[0]->scale(), scene::Vec3(0.75f));  // 1.5 over the extent 2
    // The mode only picks the geometry shown at the start; the entry checked below exists in both
    // modes.
    EXPECT_EQ(children[0]->geometry()->source(scene::Semantic::color) != nullptr,
              mode == ColorMode::fullColor);
    EXPECT_TRUE(built.colorEntry.has_value());
  }
  try {
    // A body without vertices must raise an error and not give a scene that holds only lights.
    makePLYScene(PLYParser::ParsedBody(), ColorMode::fullColor);
    ADD_FAILURE() << "an empty body made a scene";
  } catch (const SceneError& error) {
    EXPECT_EQ(error.errorCase(), SceneError::Case::noRenderableGeometry);
  }
}

}  // namespace
}  // namespace vf
