#include "core/meshes/dxf/dxf_scene_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/material.h"
#include "tests/core/meshes/dxf/dxf_fixtures.h"

namespace vf {
namespace {

using Node = scene::Node;

DXFDocument documentOf(std::vector<DXFEntity> entities) {
  DXFDocument document;
  document.entities = std::move(entities);
  return document;
}

std::shared_ptr<scene::Scene> build(const DXFDocument& document,
                                    const DXFSceneBuilder::Limits& limits = {}) {
  return DXFSceneBuilder::makeDXFScene(document, DXFColors(), limits);
}

const std::vector<std::shared_ptr<Node>>& children(const scene::Scene& scene) {
  return scene.rootNode()->childNodes();
}

// What a child is, for checking the order of the root's children.
std::string kindOf(const Node& node) {
  if (node.camera()) return "camera";
  if (node.light()) return "light";
  if (!node.name().empty()) return node.name();
  return node.geometry() ? "text" : "?";
}

std::vector<std::string> kinds(const scene::Scene& scene) {
  std::vector<std::string> out;
  for (const auto& child : children(scene))
    out.push_back(kindOf(*child));
  return out;
}

std::int64_t vertexCount(const Node& node) {
  const auto source = node.geometry()->source(scene::Semantic::vertex);
  return source ? source->vectorCount() : 0;
}

std::int64_t lineCount(const Node& node) {
  const auto& elements = node.geometry()->elements();
  return elements.empty() ? 0 : elements[0]->primitiveCount();
}

DXFLine line(double x0, double y0, double x1, double y1, std::string type = "BYLAYER") {
  return DXFLine{{x0, y0, 0}, {x1, y1, 0}, std::move(type)};
}

TEST(DXFSceneBuilderTest, AnEmptyDrawingHasAnEmptyRoot) {
  EXPECT_TRUE(children(*build(DXFDocument{})).empty());
}

TEST(DXFSceneBuilderTest, RootChildrenInOrder) {
  const auto scene = build(documentOf({
      DXFText{"first", {0, 0, 0}, 1, 0},
      line(0, 0, 1, 0),
      DXFPoint{{1, 1, 0}},
      DXFCircle{{0, 0, 0}, 1, "BYLAYER"},
      DXFPoint{{2, 2, 0}},
      DXFText{"   ", {0, 0, 0}, 1, 0},  // blank: no node
      DXFText{"second", {0, 0, 0}, 1, 0},
  }));
  // The line work of the line and the circle is one node, where the line stood.
  EXPECT_EQ(kinds(*scene), (std::vector<std::string>{"DXFGeometry", "DXFPoint", "DXFPoint", "text",
                                                     "text", "camera", "light"}));
  const Node& lines = *children(*scene)[0];
  EXPECT_EQ(vertexCount(lines), 2 + 72);
  EXPECT_EQ(lineCount(lines), 1 + 72);
  EXPECT_EQ(lines.transform(), scene::Mat4(1.0f));
}

TEST(DXFSceneBuilderTest, BatchesHoldWholeEntities) {
  DXFSceneBuilder::Limits limits;
  limits.batchVertices = 5;
  const auto scene = build(
      documentOf({line(0, 0, 1, 0), line(1, 0, 2, 0),
                  DXFPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, true, "BYLAYER"),
                  DXFCircle{{0, 0, 0}, 1, "BYLAYER"}, line(0, 0, 0, 1)}),
      limits);
  std::vector<std::pair<std::int64_t, std::int64_t>> batches;
  for (const auto& child : children(*scene)) {
    if (child->name() == "DXFGeometry")
      batches.emplace_back(vertexCount(*child), lineCount(*child));
  }
  // 2 + 2 lines; the closed square (4 vertices, 4 lines); the circle alone, larger than a
  // batch; the last line.
  EXPECT_EQ(batches,
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 2}, {4, 4}, {72, 72}, {2, 1}}));
}

TEST(DXFSceneBuilderTest, LineVerticesAndIndices) {
  const auto scene =
      build(documentOf({DXFPolyline({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, true, "BYLAYER")}));
  const auto& geometry = *children(*scene)[0]->geometry();
  const auto& source = *geometry.source(scene::Semantic::vertex);
  EXPECT_EQ(source.vector(1), scene::Vec4(4, 5, 6, 0));
  const auto& element = *geometry.elements()[0];
  EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::line);
  std::vector<std::uint32_t> indices;
  for (std::int64_t i = 0; i < element.indexCount(); ++i)
    indices.push_back(element.index(i));
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 0}));
}

TEST(DXFSceneBuilderTest, MaterialsAndPointMarkersAreShared) {
  const auto scene =
      build(documentOf({line(0, 0, 1, 0), DXFPoint{{1, 2, 3}}, DXFPoint{{4, 5, 6}}}));
  const auto& nodes = children(*scene);
  const auto& lineMaterial = nodes[0]->geometry()->firstMaterial();
  EXPECT_EQ(lineMaterial->lightingModel, scene::LightingModel::constant);
  EXPECT_EQ(*lineMaterial->diffuse.color(), DXFColors().lightWireframe);
  EXPECT_EQ(nodes[1]->geometry(), nodes[2]->geometry());
  EXPECT_EQ(nodes[1]->geometry()->firstMaterial(), lineMaterial);
  EXPECT_EQ(nodes[2]->position(), scene::Vec3(4, 5, 6));
  const auto box = nodes[1]->geometry()->boundingBox();
  EXPECT_NEAR(box.max.x, 0.12, 1e-6);
  EXPECT_NEAR(box.min.z, -0.12, 1e-6);
}

TEST(DXFSceneBuilderTest, DashedLines) {
  DXFDocument document = documentOf({line(0, 0, 1.8, 0, "MYDASH"), line(0, 0, 0, 0, "MYDASH")});
  const auto dashed = build(document);
  // [0.5, 0.25] along 1.8 gives three dashes, six vertices; the zero-length line adds none.
  ASSERT_EQ(kinds(*dashed)[0], "DXFGeometry");
  EXPECT_EQ(vertexCount(*children(*dashed)[0]), 6);
  EXPECT_EQ(lineCount(*children(*dashed)[0]), 3);

  // A dashed line with no dash at all still makes its node, empty.
  const auto empty = build(documentOf({line(3, 3, 3, 3, "DASHED")}));
  ASSERT_EQ(kinds(*empty)[0], "DXFGeometry");
  EXPECT_EQ(vertexCount(*children(*empty)[0]), 0);

  // A path that passes through its pattern too often is drawn solid (2.4 cycles here).
  DXFSceneBuilder::Limits limits;
  limits.dashCycles = 2;
  EXPECT_EQ(vertexCount(*children(*build(document, limits))[0]), 2);
  // So is a 10^9-unit line with a 2e-6 pattern, under the default limits.
  document.lineTypes["FINE"] = DXFLineType{"FINE", {2e-6, -2e-6}};
  EXPECT_EQ(vertexCount(*children(*build(documentOf({line(0, 0, 1e9, 0, "FINE")})))[0]), 2);
}

// Many curves on one line type of many elements, named in any letter case: each is cut by
// the same pattern, from its start.
TEST(DXFSceneBuilderTest, ManyCurvesShareALongDashPattern) {
  DXFDocument document;
  std::vector<double> pattern;
  for (int i = 0; i < 4000; ++i)
    pattern.push_back(i % 2 == 0 ? 0.125 : -0.125);
  document.lineTypes["LONG"] = DXFLineType{"LONG", pattern};
  const char* spellings[] = {"LONG", "long", "Long"};
  constexpr int kLines = 999;
  for (int i = 0; i < kLines; ++i)
    document.entities.push_back(line(0, i, 1, i, spellings[i % 3]));
  const auto scene = build(document);
  ASSERT_EQ(kinds(*scene)[0], "DXFGeometry");
  // A unit line walks eight elements of the pattern: four dashes, eight vertices.
  std::int64_t vertices = 0;
  for (const auto& child : children(*scene)) {
    if (child->name() == "DXFGeometry") vertices += vertexCount(*child);
  }
  EXPECT_EQ(vertices, kLines * 8);
}

TEST(DXFSceneBuilderTest, TextLabels) {
  const auto scene =
      build(documentOf({DXFText{"Label", {10, 20, 1}, 0.5, 90}, DXFText{"Label", {0, 0, 0}, 1, 0},
                        DXFText{"Label", {0, 0, 0}, 4, 0}}));
  const auto& nodes = children(*scene);
  ASSERT_EQ(kinds(*scene), (std::vector<std::string>{"text", "text", "text", "camera", "light"}));
  const Node& turned = *nodes[0];
  EXPECT_EQ(turned.position(), scene::Vec3(10, 20, 1));
  EXPECT_NEAR(turned.scale().x, 0.06, 1e-7);
  EXPECT_NEAR(turned.eulerAngles().z, std::numbers::pi / 2, 1e-6);
  // Heights below 1 use a font of size 1: the same label geometry as height 1.
  EXPECT_EQ(nodes[0]->geometry(), nodes[1]->geometry());
  const auto small = nodes[1]->geometry()->boundingBox();
  const auto large = nodes[2]->geometry()->boundingBox();
  EXPECT_GT(small.max.x, 0);
  EXPECT_NEAR(large.max.x / small.max.x, 4, 0.1);
  const auto& material = *nodes[0]->geometry()->firstMaterial();
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
  EXPECT_EQ(*material.diffuse.color(), Color::rgb(1, 0.8, 0));
}

TEST(DXFSceneBuilderTest, TallTextsShareTheOutlinesOfOneSize) {
  // Up to 256 a text has outlines of its own height; taller ones scale up those of 256, so
  // their outline precision and vertex count stay those of a 256-unit text.
  const double heights[] = {100, 256, 300, 1e6};
  std::vector<DXFEntity> texts;
  for (const double height : heights)
    texts.push_back(DXFText{"Tall", {0, 0, 0}, height, 0});
  const auto scene = build(documentOf(texts));
  const auto& nodes = children(*scene);
  ASSERT_EQ(kinds(*scene),
            (std::vector<std::string>{"text", "text", "text", "text", "camera", "light"}));
  EXPECT_NE(nodes[0]->geometry(), nodes[1]->geometry());
  EXPECT_EQ(nodes[1]->geometry(), nodes[2]->geometry());
  EXPECT_EQ(nodes[1]->geometry(), nodes[3]->geometry());
  const float width256 = nodes[1]->geometry()->boundingBox().max.x;
  for (std::size_t i = 0; i < std::size(heights); ++i) {
    SCOPED_TRACE(heights[i]);
    const Node& node = *nodes[i];
    const float drawnWidth = node.geometry()->boundingBox().max.x * node.scale().x;
    EXPECT_NEAR(drawnWidth / (0.06f * width256), heights[i] / 256, 0.02 * heights[i] / 256);
  }
}

TEST(DXFSceneBuilderTest, TextOutlinesHaveAVertexBudget) {
  const auto vertices = [](const char* text) {
    return vertexCount(*children(*build(documentOf({DXFText{text, {0, 0, 0}, 1, 0}})))[0]);
  };
  DXFSceneBuilder::Limits limits;
  limits.labelVertices = static_cast<std::size_t>(vertices("first") + vertices("second") - 1);
  // The second text does not fit; after it no new outlines are made, though repeats of the
  // ones made are still drawn.
  const auto scene =
      build(documentOf({DXFText{"first", {0, 0, 0}, 1, 0}, DXFText{"second", {0, 0, 0}, 1, 0},
                        DXFText{"i", {0, 0, 0}, 1, 0}, DXFText{"first", {5, 5, 0}, 1, 0}}),
            limits);
  const auto& nodes = children(*scene);
  ASSERT_EQ(kinds(*scene), (std::vector<std::string>{"text", "text", "camera", "light"}));
  EXPECT_EQ(nodes[0]->geometry(), nodes[1]->geometry());
  EXPECT_EQ(nodes[1]->position(), scene::Vec3(5, 5, 0));
}

TEST(DXFSceneBuilderTest, SplinesShareTheDrawingsWorkBudget) {
  DXFSpline bezier;
  bezier.controlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  bezier.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  DXFSceneBuilder::Limits limits;
  limits.splineWork = 2 * 97 * 4 * 4;  // two Béziers of 97 samples
  const auto scene = build(documentOf({bezier, bezier, bezier}), limits);
  // Two rational curves, then one through the control points (3 segments of 24 samples).
  EXPECT_EQ(vertexCount(*children(*scene)[0]), 97 + 97 + 73);
}

TEST(DXFSceneBuilderTest, CameraAndLight) {
  struct Case {
    const char* name;
    std::vector<DXFEntity> entities;
    scene::Vec3 position;
    double orthographicScale, zFar;
  };
  const Case cases[] = {
      {"a single point", {DXFPoint{{3, 4, 5}}}, {3, 4, 7}, 0.7, 1000},
      {"texts only, by their insertion points",
       {DXFText{"a", {0, 0, 0}, 1, 0}, DXFText{"b", {10, 4, 0}, 1, 0}},
       {5, 2, 20},
       7,
       1000},
      {"a wide drawing", {line(-100, 0, 100, 50)}, {0, 25, 400}, 140, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = build(documentOf(c.entities));
    const auto& nodes = children(*scene);
    ASSERT_GE(nodes.size(), 2u);
    const Node& cameraNode = *nodes[nodes.size() - 2];
    ASSERT_TRUE(cameraNode.camera());
    EXPECT_EQ(cameraNode.position(), c.position);
    EXPECT_EQ(cameraNode.eulerAngles(), scene::Vec3(0.0f));
    const auto& camera = *cameraNode.camera();
    EXPECT_TRUE(camera.usesOrthographicProjection);
    EXPECT_NEAR(camera.orthographicScale, c.orthographicScale, 1e-9);
    EXPECT_EQ(camera.zNear, 0.1);
    EXPECT_EQ(camera.zFar, c.zFar);
    const auto& light = nodes.back()->light();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, scene::LightType::ambient);
    EXPECT_EQ(light->intensity, 600);
  }
}

TEST(DXFSceneBuilderTest, LimitsBoundTheScene) {
  DXFSceneBuilder::Limits limits;
  limits.sceneVertices = 80;
  limits.pointMarkers = 1;
  limits.textLabels = 1;
  const auto scene =
      build(documentOf({DXFCircle{{0, 0, 0}, 1, "BYLAYER"}, line(0, 0, 1, 1),
                        DXFCircle{{5, 0, 0}, 1, "BYLAYER"}, line(0, 0, 2, 2), DXFPoint{{0, 0, 0}},
                        DXFPoint{{1, 0, 0}}, DXFText{"a", {0, 0, 0}, 1, 0},
                        DXFText{"b", {0, 0, 0}, 1, 0}}),
            limits);
  // The first circle and both lines fit in 80 vertices; the second circle does not.
  EXPECT_EQ(kinds(*scene),
            (std::vector<std::string>{"DXFGeometry", "DXFPoint", "text", "camera", "light"}));
  EXPECT_EQ(vertexCount(*children(*scene)[0]), 72 + 2 + 2);
}

TEST(DXFSceneBuilderTest, HugeCoordinatesStayBounded) {
  const auto scene = build(
      documentOf({line(-1e300, 0, 1e300, 1e300, "DASHED"), DXFCircle{{0, 0, 0}, 1e308, "BYLAYER"},
                  DXFArc{{1e300, 0, 0}, 1, 0, 1e300, "BYLAYER"},
                  DXFText{"far", {1e300, 1e300, 0}, 1e300, 1e300}}));
  const auto& nodes = children(*scene);
  ASSERT_EQ(kinds(*scene), (std::vector<std::string>{"DXFGeometry", "text", "camera", "light"}));
  // The dashed line has infinite length and is drawn solid; at this radius the circle's last
  // point no longer meets its first, and the arc is one full turn.
  EXPECT_EQ(vertexCount(*nodes[0]), 2 + 73 + 73);
  const auto box = scene->rootNode()->boundingBox();
  EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.max.y));
}

TEST(DXFSceneBuilderTest, HugeDrawingsAreScaledIntoTheFloatRange) {
  struct Case {
    const char* name;
    std::vector<DXFEntity> entities;
    double scale;  // scene units per drawing unit
  };
  const Case cases[] = {
      {"within 2^60 of the origin", {line(0, 0, 0x1p60, 0x1p59)}, 1},
      {"a line across the doubles", {line(-1e308, -1e308, 1e308, 1e308)}, 0x1p-964},
      {"a circle of radius 1e308", {DXFCircle{{0, 0, 0}, 1e308, "BYLAYER"}}, 0x1p-964},
      {"far from the origin, with a point and a text",
       {line(1e30, 1e30, 2e30, 1.5e30), DXFPoint{{1.5e30, 1.2e30, 0}},
        DXFText{"far", {1e30, 1e30, 0}, 2, 0}},
       0x1p-41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = build(documentOf(c.entities));
    const auto& nodes = children(*scene);
    ASSERT_GE(nodes.size(), 3u);
    const auto lines = nodes[0]->geometry()->boundingBox();
    ASSERT_TRUE(lines.valid);
    const Node& cameraNode = *nodes[nodes.size() - 2];
    ASSERT_TRUE(cameraNode.camera());
    const auto& camera = *cameraNode.camera();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_TRUE(std::isfinite(lines.min[axis]) && std::isfinite(lines.max[axis]));
      EXPECT_TRUE(std::isfinite(cameraNode.position()[axis]));
    }
    EXPECT_TRUE(std::isfinite(camera.orthographicScale) && std::isfinite(camera.zFar));
    // The camera frames the line work as it would at any size: centred, showing 1 / 0.7 of
    // the larger side.
    const auto extent = lines.extent();
    const double side = std::max(extent.x, extent.y);
    EXPECT_NEAR(side * 0.7 / camera.orthographicScale, 1, 1e-6);
    EXPECT_NEAR(cameraNode.position().x, lines.center().x, 1e-6 * side);
    EXPECT_NEAR(cameraNode.position().y, lines.center().y, 1e-6 * side);
    for (std::size_t i = 1; i + 2 < nodes.size(); ++i) {
      const bool isText = nodes[i]->name().empty();
      EXPECT_FLOAT_EQ(nodes[i]->scale().x, static_cast<float>((isText ? 0.06 : 1) * c.scale));
    }
  }
}

}  // namespace
}  // namespace vf
