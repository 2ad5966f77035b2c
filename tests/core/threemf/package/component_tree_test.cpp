/*
 * Checks how loadModel turns the objects and components of a 3MF package into a flat list of mesh
 * components for each build item. The tests write model XML, pack it in memory with PackageWriter
 * and inspect the loaded Model. A component refers to its mesh by index, a mesh to its part by
 * index, and the transforms on the way down are kept as a list instead of being multiplied.
 * Further tests follow paths from part to part, with each part read once and its resource ids kept
 * apart from those of other parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/threemf/package/package_reader.h"
#include "tests/core/threemf/test_package_writer.h"

namespace vf::threemf {
namespace {

using testing::cubeMeshXML;
using testing::meshObjectXML;
using testing::modelXML;
using testing::PackageWriter;
using testing::translation;

// Rows as the loader stores them: three for the axes, then the translation.
TransformRows translationRows(double x, double y, double z) {
  return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, y, z}}};
}

// The first three numbers are the image of the x axis, here (0, 1, 0), which the test below uses
// to recognise the rotation.
constexpr const char* kRotateZ90 = "0 1 0 -1 0 0 0 0 1 0 0 0";

TEST(ComponentTree, FlattensDepthFirstWithTransformsFromTheItemInward) {
  // 10 → 11 (translated by 10) → 1 (rotated), and 10 → 2 without a transform.
  const std::string resources =
      meshObjectXML(1, cubeMeshXML()) + meshObjectXML(2, cubeMeshXML(3)) +
      R"(<object id="11"><components><component objectid="1" transform=")" + kRotateZ90 +
      R"("/></components></object>
         <object id="10"><components>
           <component objectid="11" transform=")" +
      translation(10, 0, 0) + R"("/>
           <component objectid="2"/>
         </components></object>)";
  // The items cover three cases: an assembly with a transform, the same assembly without one, and
  // a mesh object named directly.
  const std::string build = R"(<item objectid="10" transform=")" + translation(0, 0, 7) +
                            R"(" partnumber="A"/><item objectid="10"/><item objectid="2"/>)";
  const Model model = loadModel(PackageWriter().model(modelXML(resources, build)).shared());

  ASSERT_EQ(model.buildItems.size(), 3u);
  // Object 10 flattens to two components and is built twice, and object 2 adds one: 2 + 2 + 1 = 5.
  EXPECT_EQ(model.componentCount(), 5u);
  const BuildItem& first = model.buildItems[0];
  EXPECT_EQ(first.partNumber, "A");
  ASSERT_EQ(first.components.size(), 2u);
  EXPECT_EQ(first.components[0].meshIndex, 0);
  // The list runs from the outside in: the item's move by 7, the move by 10 from object 10, then
  // the rotation from object 11. Reversing it would place the mesh elsewhere, since a rotation and
  // a translation do not commute.
  ASSERT_EQ(first.components[0].transforms.size(), 3u);
  EXPECT_EQ(first.components[0].transforms[0], translationRows(0, 0, 7));
  EXPECT_EQ(first.components[0].transforms[1], translationRows(10, 0, 0));
  EXPECT_EQ(first.components[0].transforms[2][0], (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(first.components[1].meshIndex, 1);
  // A component without a transform adds no entry, not an identity, so only the item's own is
  // left.
  EXPECT_EQ(first.components[1].transforms, std::vector{translationRows(0, 0, 7)});

  // Without an item transform the list starts at the first component level.
  const BuildItem& second = model.buildItems[1];
  EXPECT_FALSE(second.transform);
  ASSERT_EQ(second.components.size(), 2u);
  EXPECT_EQ(second.components[0].transforms.size(), 2u);
  EXPECT_TRUE(second.components[1].transforms.empty());
  // A mesh object named directly by an item is one component.
  ASSERT_EQ(model.buildItems[2].components.size(), 1u);
  EXPECT_EQ(model.buildItems[2].components[0].meshIndex, 1);
}

// The split layout slicers write: the root holds assemblies whose parts live in other model
// parts, each with its own resources.
PackageWriter splitProject() {
  // Object ids 1 and 2 and colour group 5 are local to this part; the shared part reuses id 1 and
  // the root reuses group 5. Looking up an id in the wrong part would therefore find something,
  // but the wrong thing.
  const std::string objectPart = modelXML(
      R"(<m:colorgroup id="5"><m:color color="#00FF00"/></m:colorgroup>)" +
          meshObjectXML(1, cubeMeshXML(), R"(pid="5" pindex="0")") +
          meshObjectXML(2, cubeMeshXML(2)) +
          R"(<object id="3"><components><component p:path="/3D/Objects/shared.model" objectid="1"/></components></object>)",
      "");
  // The side lengths 1, 2 and 4 tell the three meshes apart by their bounds.
  const std::string sharedPart = modelXML(meshObjectXML(1, cubeMeshXML(4)), "");
  const std::string root = modelXML(
      R"(<m:colorgroup id="5"><m:color color="#FF0000"/></m:colorgroup>
         <object id="7"><components>
           <component p:path="/3D/Objects/object_1.model" objectid="1" transform=")" +
          translation(1, 0, 0) + R"("/>
           <component p:path="/3D/Objects/object_1.model" objectid="2"/>
           <component p:path="/3D/Objects/object_1.model" objectid="3"/>
         </components></object>)",
      R"(<item objectid="7"/><item p:path="/3D/Objects/object_1.model" objectid="2"/>)");
  PackageWriter package;
  package.model(root)
      .part("3D/Objects/object_1.model", objectPart)
      .part("3D/Objects/shared.model", sharedPart)
      .part("3D/Objects/unused.model", "this part is never read");
  return package;
}

TEST(ComponentTree, FollowsProductionPathsAcrossParts) {
  const Model model = loadModel(splitProject().shared());

  // The root, object_1 and shared make three. The fourth model part holds text that is no XML and
  // is named by no component.
  ASSERT_EQ(model.parts.size(), 3u) << "unreached parts are not read";
  EXPECT_EQ(model.parts[0].name, "/3D/3dmodel.model");
  EXPECT_EQ(model.parts[1].name, "/3D/Objects/object_1.model");
  EXPECT_EQ(model.parts[2].name, "/3D/Objects/shared.model");
  ASSERT_EQ(model.meshes.size(), 3u);
  // Meshes 0 and 1 are the two cubes of object_1, and mesh 2 is the cube of the shared part.
  EXPECT_EQ(model.meshes[0].partIndex, 1u);
  EXPECT_EQ(model.meshes[2].partIndex, 2u);
  EXPECT_EQ(model.meshes[2].bounds.max, glm::vec3(4, 4, 4));

  ASSERT_EQ(model.buildItems.size(), 2u);
  const auto& components = model.buildItems[0].components;
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(components[0].meshIndex, 0);
  EXPECT_EQ(components[0].transforms, std::vector{translationRows(1, 0, 0)});
  EXPECT_EQ(components[1].meshIndex, 1);
  EXPECT_EQ(components[2].meshIndex, 2) << "a path inside a sub-part leads on to a third part";
  ASSERT_EQ(model.buildItems[1].components.size(), 1u);
  EXPECT_EQ(model.buildItems[1].components[0].meshIndex, 1) << "an item may name another part";

  // The sub-part's pid 5 names its own colour group, not the root's group of the same id.
  const Mesh& mesh = model.meshes[components[0].meshIndex];
  // get_if gives null both for a missing resource and for one of another kind, so the pointer is
  // checked before it is used.
  const auto* colors = std::get_if<ColorGroup>(model.resourcesOf(mesh).find(5));
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->colors.at(0), (ColorRGBA8{0, 255, 0, 255}));
  EXPECT_EQ(components[0].propertyGroupID, 5);
}

// Hundreds of parts, read in parallel through archives the reads share, in a package of as
// many other members: each part keeps its own mesh.
TEST(ComponentTree, ReadsManyPartsEachIntoItsOwnMesh) {
  // With the root this makes 301 model parts.
  constexpr int kParts = 300;
  PackageWriter package;
  std::string resources;
  std::string build;
  for (int i = 0; i < kParts; ++i) {
    // Each part calls its mesh object 1, so the path alone tells them apart. Part i holds a cube
    // of side i + 1 and is reached through root object i + 1, so part 0 has side 1 and part 299
    // has side 300.
    const std::string name = "/3D/Objects/part_" + std::to_string(i) + ".model";
    package.part(name, modelXML(meshObjectXML(1, cubeMeshXML(i + 1)), ""));
    package.part("Metadata/picture_" + std::to_string(i) + ".png", "not read");
    resources += "<object id=\"" + std::to_string(i + 1) + "\"><components><component p:path=\"" +
                 name + "\" objectid=\"1\"/></components></object>";
    build += "<item objectid=\"" + std::to_string(i + 1) + "\"/>";
  }
  package.model(modelXML(resources, build));
  const Model model = loadModel(package.shared());

  ASSERT_EQ(model.parts.size(), static_cast<std::size_t>(kParts + 1));
  ASSERT_EQ(model.buildItems.size(), static_cast<std::size_t>(kParts));
  for (int i = 0; i < kParts; ++i) {
    const auto& components = model.buildItems[static_cast<std::size_t>(i)].components;
    ASSERT_EQ(components.size(), 1u);
    // The lookup with at() throws on an index out of range, so a component without a valid mesh
    // fails the test instead of reading past the list.
    const Mesh& mesh = model.meshes.at(static_cast<std::size_t>(components[0].meshIndex));
    EXPECT_EQ(model.parts[mesh.partIndex].name, "/3D/Objects/part_" + std::to_string(i) + ".model");
    const auto side = static_cast<float>(i + 1);
    // The part name and the size are checked separately: a mesh filed under the right part but
    // filled from another one would show here.
    EXPECT_EQ(mesh.bounds.max, glm::vec3(side, side, side)) << "part " << i;
  }
}

// The second path differs in letter case alone. The third is relative to the folder of the root
// model, /3D, and becomes /3D/Objects/object_1.model once the ".." is resolved.
TEST(ComponentTree, ReadsEachPartOnceWhateverTheSpellingOfItsPath) {
  const std::string objectPart = modelXML(meshObjectXML(1, cubeMeshXML()), "");
  const std::string root = modelXML(
      R"(<object id="7"><components>
           <component p:path="/3D/Objects/object_1.model" objectid="1"/>
           <component p:path="/3D/objects/OBJECT_1.model" objectid="1"/>
           <component p:path="Objects/../Objects/object_1.model" objectid="1"/>
         </components></object>)",
      R"(<item objectid="7"/>)");
  const Model model =
      loadModel(PackageWriter().model(root).part("3D/Objects/object_1.model", objectPart).shared());
  // The root and one object part. Reading a spelling as a part of its own would give more parts
  // and a second mesh.
  EXPECT_EQ(model.parts.size(), 2u);
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.buildItems.at(0).components.size(), 3u);
  for (const Component& component : model.buildItems[0].components)
    EXPECT_EQ(component.meshIndex, 0);
}

}  // namespace
}  // namespace vf::threemf
