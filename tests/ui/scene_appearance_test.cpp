/*
 * Tests how a look, light or dark, is turned into a view background and into new colours on scene
 * nodes. Recolouring goes by node name: helper nodes start with known diffuse and emission
 * colours, the recolouring runs over the tree, and the two channels are read back. The last test
 * goes through SceneViewCamera, which applies both background and node colours in one call.
 */
#include "ui/scene_appearance.h"

#include <gtest/gtest.h>

#include "camera_test_scenes.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

// Each node gets a material of its own, so painting one cannot show up on another. Diffuse and
// emission start out different, which lets a test tell which of the two channels was changed.
std::shared_ptr<scene::Node> namedNode(const std::string& name) {
  auto node = scene::Node::make(scene::makeBox(1, 1, 1));
  auto material = scene::Material::make();
  material->diffuse.contents = Color::rgb(0.1, 0.2, 0.3);
  material->emission.contents = Color::rgb(0.4, 0.5, 0.6);
  node->geometry()->materials = {material};
  node->setName(name);
  return node;
}

// Needs a node with geometry, at least one material and a plain colour as the diffuse contents,
// because nothing is checked before the dereference.
Color diffuseOf(const scene::Node& node) {
  return *node.geometry()->materials.front()->diffuse.color();
}
Color emissionOf(const scene::Node& node) {
  return *node.geometry()->materials.front()->emission.color();
}

TEST(SceneAppearanceTest, BackgroundByLookAndContrastPreference) {
  const ModelColors colors = ThreeMFColors();
  const Color window = Color::rgb(0.2, 0.2, 0.2);
  ModelCapabilities plain = STLModelFileType();
  plain.prefersContrastingBackground = false;
  ModelCapabilities contrasting = STLModelFileType();
  // The third argument is true for the dark look. The window colour is then used for both kinds of
  // file; in the light look only a file type without the contrast preference gets the lighter
  // background from its palette.
  EXPECT_EQ(sceneViewBackground(plain, colors, true, window), window);
  EXPECT_EQ(sceneViewBackground(contrasting, colors, true, window), window);
  EXPECT_EQ(sceneViewBackground(plain, colors, false, window), colors.lightBackground);
  EXPECT_EQ(sceneViewBackground(contrasting, colors, false, window), window);
}

TEST(SceneAppearanceTest, RecoloursTheReservedNamesOnly) {
  const Color original = Color::rgb(0.1, 0.2, 0.3);
  const Color originalEmission = Color::rgb(0.4, 0.5, 0.6);
  // Four distinct colours, so that a mix-up between roles cannot pass unnoticed.
  const AppearanceColors colors{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1),
                                Color::rgb(1, 1, 0)};
  struct Case {
    const char* name;
    Color diffuse;
    Color emission;
  };
  // The plate fill changes its diffuse colour and keeps its emission, while the other matching
  // names get the same colour in both channels.
  const Case cases[] = {
      {"plateFillNode", colors.plate, originalEmission},
      {"plateOutlineNode", colors.grid, colors.grid},
      {"plateLabelNode", colors.info, colors.info},
      {"wireframe", colors.wireframe, colors.wireframe},
      {"DXFGeometry", colors.wireframe, colors.wireframe},
      {"DXFPoint", colors.wireframe, colors.wireframe},
      {"Wireframe", original, originalEmission},  // exact names only
      {"", original, originalEmission},
  };
  auto scene = scene::Scene::make();
  std::vector<std::shared_ptr<scene::Node>> nodes;
  auto group = scene::Node::make("group");
  scene->rootNode()->addChildNode(group);
  for (const Case& c : cases) {
    nodes.push_back(namedNode(c.name));
    group->addChildNode(nodes.back());  // found at any depth
  }
  recolorScene(*scene->rootNode(), colors);
  // Nodes were created in table order, so index i refers to the same entry in both lists.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(diffuseOf(*nodes[i]), cases[i].diffuse);
    EXPECT_EQ(emissionOf(*nodes[i]), cases[i].emission);
  }
}

// A node below the grid is painted because of its ancestor, not its own name: neither "lines" nor
// "label" is reserved in itself.
TEST(SceneAppearanceTest, BaseGridKeepsItsOwnMaterialsAndFadesItsDescendants) {
  auto grid = namedNode("baseGrid");
  auto lines = namedNode("lines");
  auto label = namedNode("label");
  auto empty = scene::Node::make("holder");  // no geometry: nothing to paint
  grid->addChildNode(lines);
  grid->addChildNode(empty);
  // The label hangs below a holder without geometry, so the walk has to continue through nodes it
  // cannot paint.
  empty->addChildNode(label);
  const AppearanceColors colors{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1),
                                Color::rgb(1, 1, 0)};
  recolorNode(*grid, colors);
  EXPECT_EQ(diffuseOf(*grid), Color::rgb(0.1, 0.2, 0.3));
  for (const auto& node : {lines, label}) {
    // Descendants get green, the second of the colours above, at an opacity of 0.6 in both
    // channels.
    EXPECT_EQ(diffuseOf(*node), Color::rgb(0, 1, 0, 0.6));
    EXPECT_EQ(emissionOf(*node), Color::rgb(0, 1, 0, 0.6));
  }
}

TEST(SceneAppearanceTest, ViewPassPaintsWithTheLooksColours) {
  auto scene = scene::Scene::make();
  auto fill = namedNode("plateFillNode");
  scene->rootNode()->addChildNode(fill);
  SceneViewCamera view(STLModelFileType(), ThreeMFColors());
  view.scene = scene;
  view.applyAppearance({true, Color::rgb(0.2, 0.2, 0.2)});
  EXPECT_EQ(diffuseOf(*fill), ThreeMFColors().darkPlate);
  EXPECT_EQ(view.backgroundColor(), Color::rgb(0.2, 0.2, 0.2));
  // Applies the light look to the nodes the dark look has already painted. The names are
  // unchanged, so the same node is found again and the looks can be switched repeatedly.
  view.applyAppearance({false, Color::rgb(0.9, 0.9, 0.9)});
  EXPECT_EQ(diffuseOf(*fill), ThreeMFColors().lightPlate);
}

}  // namespace
}  // namespace vf
