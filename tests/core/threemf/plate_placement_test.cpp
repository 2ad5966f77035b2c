/*
 * Checks how slicer plates are laid out around a model's objects and then drawn. Build items give
 * weighted anchor points per object id, placePlates turns these into one offset per object and one
 * moved outline per plate, and makePlatesNode makes fills, outlines and labels from that
 * placement. The models are built in memory with little more than bounds, ids and transforms, so
 * no package is read. The expected numbers follow from the 256 wide square that the helpers use
 * unless told otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/threemf/plate_placement.h"
#include "core/viewer/model_colors.h"
#include "platform/scene/material.h"

namespace vf::threemf {
namespace {

// A model whose object ids each have one build item with a mesh spanning the given XY box.
struct Footprint {
  std::int64_t objectID;
  float minX, minY, maxX, maxY;
};

// Gives every footprint its own mesh and build item, so an id that occurs twice becomes two build
// items of one object. The meshes have two opposite corners and no triangles, which is enough for
// a footprint.
Model modelOf(const std::vector<Footprint>& footprints) {
  Model model;
  model.parts = {{"/3D/3dmodel.model", {}}};
  for (const Footprint& f : footprints) {
    Mesh mesh;
    mesh.vertices = {{f.minX, f.minY, 0}, {f.maxX, f.maxY, 5}};
    // Nothing in this helper computes bounds, so they are filled in by hand from the two corners.
    mesh.bounds = {mesh.vertices[0], mesh.vertices[1], true};
    Component component;
    // Taken before the mesh is added, so the current size is the index the mesh is about to get.
    component.meshIndex = static_cast<std::int64_t>(model.meshes.size());
    model.meshes.push_back(mesh);
    BuildItem item;
    item.objectID = f.objectID;
    item.components = {component};
    model.buildItems.push_back(item);
  }
  return model;
}

// The corners run around the square from the origin, so corners 0 and 2 are opposite. The tests
// average these two to get the centre of a moved area.
std::vector<glm::vec2> square(float side) {
  return {{0, 0}, {side, 0}, {side, side}, {0, side}};
}

PlateRenderData platesOf(std::vector<PlateInfo> plates, float side = 256) {
  PlateRenderData data;
  data.plates = std::move(plates);
  data.printableArea = square(side);
  return data;
}

glm::vec2 xy(const glm::vec3& p) {
  return {p.x, p.y};
}

TEST(PlatePlacement, OnePlateCentresThePrintableAreaOnItsObjects) {
  // The box runs from (10, 40) to (30, 80): its centre is (20, 60) and its weight the area 20 × 40
  // = 800.
  const Model model = modelOf({{5, 10, 40, 30, 80}});
  const auto anchors = weightedAnchorsByObjectID(model);
  ASSERT_EQ(anchors.at(5).size(), 1u);
  EXPECT_EQ(anchors.at(5)[0].point, glm::vec2(20, 60));
  EXPECT_EQ(anchors.at(5)[0].weight, 800);

  const auto placement = placePlates(model, platesOf({{1, "Plate A", {5, 5}}}));
  ASSERT_TRUE(placement);
  ASSERT_EQ(placement->placedPlates.size(), 1u);
  const auto& polygon = placement->placedPlates[0].polygon;
  ASSERT_EQ(polygon.size(), 4u);
  // The area's centre (128, 128) moves to the anchor (20, 60), a shift of (-108, -68). That takes
  // corner (0, 0) to (-108, -68) and corner (256, 256) to (148, 188).
  EXPECT_EQ(polygon[0], glm::vec3(-108, -68, 0));
  EXPECT_EQ(polygon[2], glm::vec3(148, 188, 0));
  // With a single plate the area goes to the objects and the objects stay where they are, hence
  // the zero offset.
  EXPECT_EQ(placement->offsetsByObjectID, (std::map<std::int64_t, glm::vec2>{{5, {0, 0}}}))
      << "an id listed twice gives one entry";
  EXPECT_EQ(placement->plateIDsByObjectID.at(5), 1);

  const auto labels = makePlateLabels(1, "Plate A", polygon, ThreeMFColors());
  ASSERT_EQ(labels.size(), 2u);
  // A label's node sits at its position; its pivot moves the text's box corner there.
  EXPECT_EQ(labels[0]->position(), glm::vec3(-104, 196, 0.2f));
  EXPECT_EQ(labels[1]->position(), glm::vec3(152, -64, 0.2f));
}

TEST(PlatePlacement, SeveralPlatesFormACentredGridInIdOrder) {
  struct Case {
    int plates;
    std::vector<glm::vec2> cells;  // in id order
  };
  // The distance between neighbouring cells is the side of the area plus a fifth: 307.2.
  const float p = 256 * 1.2f;
  // The columns in these cases are the square root of the count rounded up: 2 for two or three
  // plates, 3 for five. A row that is not full starts at the left and is not centred.
  const Case cases[] = {
      {2, {{-p / 2, 0}, {p / 2, 0}}},
      {3, {{-p / 2, p / 2}, {p / 2, p / 2}, {-p / 2, -p / 2}}},  // 2 × 2, top row first
      {5, {{-p, p / 2}, {0, p / 2}, {p, p / 2}, {-p, -p / 2}, {0, -p / 2}}},  // 3 × 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plates);
    std::vector<Footprint> footprints;
    std::vector<PlateInfo> plates;
    // Documents list plates in reverse id order; each object sits at (100 k, 0)–(100 k + 10, 10).
    for (int k = c.plates; k >= 1; --k) {
      // Object ids are ten times the plate ids, so mixing up the two kinds of id cannot pass
      // unnoticed.
      footprints.push_back({k * 10, 100.0f * k, 0, 100.0f * k + 10, 10});
      plates.push_back({k, std::nullopt, {k * 10}});
    }
    const auto placement = placePlates(modelOf(footprints), platesOf(plates));
    ASSERT_TRUE(placement);
    ASSERT_EQ(placement->placedPlates.size(), static_cast<std::size_t>(c.plates));
    for (int k = 1; k <= c.plates; ++k) {
      const auto& placed = placement->placedPlates[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(placed.plate.id, k);
      const glm::vec2 centre(100.0f * k + 5, 5);
      const glm::vec2 offset = placement->offsetsByObjectID.at(k * 10);
      // For the first of two plates the footprint centre is (105, 5) and the cell (-153.6, 0), so
      // the offset is (-258.6, -5).
      EXPECT_NEAR((centre + offset).x, c.cells[k - 1].x, 1e-3);
      EXPECT_NEAR((centre + offset).y, c.cells[k - 1].y, 1e-3);
      // The printable area moves with its plate: its centre lands on the cell.
      const glm::vec2 areaCentre = (xy(placed.polygon[0]) + xy(placed.polygon[2])) / 2.0f;
      EXPECT_NEAR(areaCentre.x, c.cells[k - 1].x, 1e-3);
      EXPECT_NEAR(areaCentre.y, c.cells[k - 1].y, 1e-3);
    }
  }
}

TEST(PlatePlacement, LeavesOutPlatesWithoutBuildItemsAndLetsLaterPlatesWin) {
  const Model model = modelOf({{1, 0, 0, 10, 10}, {2, 50, 0, 60, 10}});
  // Object 99 has no build item, which leaves plate 2 with nothing to stand around. Object 1 is
  // listed on two plates and can have just one offset, so the later plate takes it.
  const auto placement =
      placePlates(model, platesOf({{1, "", {1}}, {2, "", {99}}, {3, "", {2, 1}}}));
  ASSERT_TRUE(placement);
  ASSERT_EQ(placement->placedPlates.size(), 2u) << "plate 2's only object has no build item";
  EXPECT_EQ(placement->placedPlates[1].plate.id, 3);
  EXPECT_EQ(placement->plateIDsByObjectID.at(1), 3) << "object 1 is on plates 1 and 3";
  EXPECT_FALSE(placement->plateIDsByObjectID.contains(99));

  EXPECT_FALSE(placePlates(model, std::nullopt));
  // When every plate is left out the result is empty, the same as without plate data, and not a
  // placement with no plates.
  EXPECT_FALSE(placePlates(model, platesOf({{1, "", {42}}})));
}

TEST(PlatePlacement, AnchorsWeighFootprintsAndFallBackToTheItemPosition) {
  // Two build items of one object: a large footprint far left, a small one far right.
  Model model = modelOf({{1, 0, 0, 100, 100}, {1, 1000, 0, 1001, 1}});
  BuildItem empty;
  empty.objectID = 2;
  // The fourth row is the translation. With no vertices to span a box, the anchor falls back to
  // its x and y, (7, 8), with weight 1.
  empty.transform = TransformRows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 8, 9}}};
  Mesh noVertices;
  model.meshes.push_back(noVertices);
  Component component;
  component.meshIndex = static_cast<std::int64_t>(model.meshes.size() - 1);
  empty.components = {component};
  model.buildItems.push_back(empty);

  const auto anchors = weightedAnchorsByObjectID(model);
  ASSERT_EQ(anchors.at(1).size(), 2u);
  EXPECT_EQ(anchors.at(1)[1].weight, 1) << "a footprint under 1 weighs 1";
  ASSERT_EQ(anchors.at(2).size(), 1u);
  EXPECT_EQ(anchors.at(2)[0].point, glm::vec2(7, 8));
  EXPECT_EQ(anchors.at(2)[0].weight, 1);

  const auto placement = placePlates(model, platesOf({{1, "", {1}}}));
  const glm::vec2 centre =
      (xy(placement->placedPlates[0].polygon[0]) + xy(placement->placedPlates[0].polygon[2])) /
      2.0f;
  // The weights are 10000 and 1, so the centre is 501000.5 / 10001, about 50.1. A plain mean of 50
  // and 1000.5 would give 525.25.
  EXPECT_NEAR(centre.x, (50.0f * 10000 + 1000.5f) / 10001, 1e-2);
}

TEST(PlatePlacement, TransformsMoveTheFootprint) {
  Model model = modelOf({{1, 0, 0, 10, 10}});
  // Points are multiplied as rows, so (x, y) becomes (100 - y, x). The box then covers x 90 to 100
  // and y 0 to 10, with its centre at (95, 5).
  model.buildItems[0].components[0].transforms = {
      {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {100, 0, 0}}}};  // rotate a quarter turn, then move
  const auto anchors = weightedAnchorsByObjectID(model);
  EXPECT_EQ(anchors.at(1)[0].point, glm::vec2(95, 5));
}

TEST(PlatesNode, DrawsFillOutlineAndLabelsPerPlate) {
  PlatePlacement placement;
  std::vector<glm::vec3> polygon = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  // The first plate has an empty name and gets a number label alone, the second gets name and
  // number. The third has two points and draws nothing, not even its labels.
  placement.placedPlates = {{{7, "", {1}}, polygon},
                            {{8, "Second", {2}}, polygon},
                            {{9, "Line", {3}}, {{0, 0, 0}, {1, 1, 0}}}};  // too few points
  const ModelColors colors = ThreeMFColors();
  const auto group = makePlatesNode(placement, colors);
  ASSERT_TRUE(group);
  std::vector<std::string> names;
  for (const auto& child : group->childNodes())
    names.push_back(child->name());
  EXPECT_EQ(names, (std::vector<std::string>{"plateFillNode", "plateOutlineNode", "plateLabelNode",
                                             "plateFillNode", "plateOutlineNode", "plateLabelNode",
                                             "plateLabelNode"}));
  // Children 0 and 1 are the fill and outline of the first plate, in the order checked above.
  const auto& outlineMaterial = *group->childNodes()[1]->geometry()->firstMaterial();
  EXPECT_EQ(*outlineMaterial.diffuse.color(), colors.lightPlateGrid);
  EXPECT_EQ(*group->childNodes()[0]->geometry()->firstMaterial()->diffuse.color(),
            colors.lightPlate);

  EXPECT_FALSE(makePlatesNode(std::nullopt, colors));
  PlatePlacement undrawable;
  // A placement whose plates cannot be drawn gives no node at all, so a caller does not get an
  // empty group.
  undrawable.placedPlates = {{{1, "", {1}}, {{0, 0, 0}, {1, 0, 0}}}};
  EXPECT_FALSE(makePlatesNode(undrawable, colors));
}

// Whether the fill is the fan from the first corner, which a concave outline gets once the
// tessellator's allowance is spent.
bool isFan(const scene::GeometryElement& element) {
  // Triangle t of a fan has the corners 0, t + 1 and t + 2. Index 4, for example, is the second
  // corner of triangle 1 and must be 2.
  for (std::int64_t i = 0; i < element.indexCount(); ++i) {
    const auto t = static_cast<std::uint32_t>(i / 3);
    const std::uint32_t expected = i % 3 == 0 ? 0 : t + static_cast<std::uint32_t>(i % 3);
    if (element.index(i) != expected) return false;
  }
  return true;
}

// Every plate repeats the printable area. A concave area of thousands of corners is
// tessellated from one allowance for all the plates, not a full one each: the first plate is
// filled inside its outline, later ones as fans once the allowance is spent, and each still
// gets its fill.
TEST(PlatesNode, PlatesShareOneTessellationAllowance) {
  constexpr int kTeeth = 1500;
  std::vector<glm::vec3> comb = {{0, 0, 0}, {2 * kTeeth, 0, 0}};
  // The teeth run back from right to left, so the outline does not cross itself. Heights alternate
  // between 10 and 20, and with the two base corners this makes 3001 + 2 = 3003 points.
  for (int i = 2 * kTeeth; i >= 0; --i)
    comb.emplace_back(static_cast<float>(i), i % 2 == 0 ? 10.0f : 20.0f, 0.0f);
  PlatePlacement placement;
  for (std::int64_t id = 1; id <= 4; ++id)
    placement.placedPlates.push_back({{id, "", {id}}, comb});

  const auto group = makePlatesNode(placement, ThreeMFColors());
  ASSERT_TRUE(group);
  std::vector<bool> fans;
  for (const auto& child : group->childNodes()) {
    if (child->name() != "plateFillNode") continue;
    const auto& element = *child->geometry()->elements()[0];
    // An outline of n corners is filled with n - 2 triangles, here 3001, whether it is tessellated
    // or fanned. The count therefore holds for all four plates.
    EXPECT_EQ(element.primitiveCount(), static_cast<std::int64_t>(comb.size() - 2));
    fans.push_back(isFan(element));
  }
  EXPECT_EQ(fans, (std::vector<bool>{false, true, true, true}));
}

// Thousands of plates over an area of thousands of corners: the plates past the outline limit
// are placed, their objects moved, but hold no outline and draw nothing.
TEST(PlatePlacement, PlatesPastTheOutlineLimitArePlacedWithoutAnOutline) {
  constexpr std::size_t kCorners = 100'000;
  // Whole division gives the number of complete outlines that fit the limit. The loop below makes
  // three plates more than that.
  constexpr std::size_t kDrawn = kMaxPlacedPlateOutlinePoints / kCorners;
  std::vector<Footprint> footprints;
  std::vector<PlateInfo> plates;
  for (std::int64_t id = 1; id <= static_cast<std::int64_t>(kDrawn) + 3; ++id) {
    footprints.push_back({id, 0, 0, 10, 10});
    plates.push_back({id, "", {id}});
  }
  PlateRenderData data = platesOf(plates);
  // The square from platesOf is replaced by a circle of radius 100 with many corners.
  data.printableArea.clear();
  for (std::size_t i = 0; i < kCorners; ++i) {
    const double angle = 2 * M_PI * static_cast<double>(i) / kCorners;
    data.printableArea.emplace_back(100 * std::cos(angle), 100 * std::sin(angle));
  }
  const auto placement = placePlates(modelOf(footprints), data);
  ASSERT_TRUE(placement);
  ASSERT_EQ(placement->placedPlates.size(), plates.size());
  std::vector<std::size_t> sizes;
  for (const PlacedPlate& placed : placement->placedPlates)
    sizes.push_back(placed.polygon.size());
  std::vector<std::size_t> expected(kDrawn, kCorners);
  // The first plates keep the full outline, and the resize appends zeros for the three past the
  // limit.
  expected.resize(plates.size(), 0);
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(placement->offsetsByObjectID.size(), plates.size());
  const auto group = makePlatesNode(placement, ThreeMFColors());
  ASSERT_TRUE(group);
  std::size_t outlines = 0;
  for (const auto& child : group->childNodes())
    outlines += child->name() == "plateOutlineNode" ? 1 : 0;
  EXPECT_EQ(outlines, kDrawn);
}

TEST(PlateLabels, NumberTextHasAtLeastTwoDigits) {
  EXPECT_EQ(plateNumberText(1), "01");
  EXPECT_EQ(plateNumberText(7), "07");
  EXPECT_EQ(plateNumberText(12), "12");
  EXPECT_EQ(plateNumberText(123), "123");
  EXPECT_EQ(plateNumberText(0), "00");
  // The sign does not count as a digit, so -1 is padded like 1. The smallest 64-bit value has no
  // positive counterpart, so code that negates the number first would overflow on it.
  EXPECT_EQ(plateNumberText(-1), "-01");
  EXPECT_EQ(plateNumberText(INT64_MIN), "-9223372036854775808");
}

TEST(PlateLabels, CutsHugeNamesBeforeMakingText) {
  // 1 << 20 makes a name of 1,048,576 letters.
  const std::string huge(1 << 20, 'W');
  const std::vector<glm::vec3> polygon = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  const auto labels = makePlateLabels(1, huge, polygon, ThreeMFColors());
  ASSERT_EQ(labels.size(), 2u);
  const auto cut = makePlateLabels(1, std::string(kMaxPlateLabelCharacters, 'W') + "…", polygon,
                                   ThreeMFColors());
  // The text itself is not compared. Equal box corners show that the huge name takes the same
  // space as one cut to the limit with an ellipsis.
  EXPECT_EQ(labels[0]->geometry()->boundingBox().max, cut[0]->geometry()->boundingBox().max);
}

}  // namespace
}  // namespace vf::threemf
