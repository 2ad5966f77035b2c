/*
 * Builds small packages in memory, loads them and compares the resulting model with what the XML
 * said. The tests go through a helper that loads with the default limits, apart from the last one,
 * which calls the part name resolution directly. They cover meshes, colours and property
 * references, names matched by namespace, and the choice of the root model part. Where several
 * spellings must mean the same, one table of texts runs through one set of checks.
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
using testing::meshXML;
using testing::modelXML;
using testing::PackageWriter;

// Errors are passed on to the caller, which the test for a package without a model uses.
Model load(const PackageWriter& package) {
  return loadModel(package.shared());
}

// A cube on base material 1 whose triangles partly carry their own colour-group references.
std::string materialsModel() {
  // The colours are written in different forms: with and without alpha, in lower case with blanks
  // around them, and one that is malformed. The malformed one stands in the middle, so dropping it
  // would shift the entry after it. The four triangles carry no reference, both pid and p1, p1
  // alone and pid alone.
  const std::string resources =
      R"(<basematerials id="1">
           <base name="Red" displaycolor="#FF0000"/>
           <base name="Green" displaycolor="#00FF00FF"/>
           <base name="Blue" displaycolor="#0000FF80"/>
         </basematerials>
         <m:colorgroup id="2">
           <m:color color="#FF000080"/>
           <m:color color="#bad"/>
           <m:color color=" #00ff00 "/>
         </m:colorgroup>)" +
      meshObjectXML(
          3,
          meshXML({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2},
                                                                 {0, 1, 3, R"(pid="2" p1="0")"},
                                                                 {1, 2, 3, R"(p1="2")"},
                                                                 {0, 2, 3, R"(pid="1")"}}),
          R"(pid="1" pindex="1" name="Tetra" partnumber="T-1")");
  return modelXML(resources,
                  R"(<item objectid="3" transform=")" + testing::translation(5, 0, 0) + R"("/>)");
}

// Follows one model through all that the reader delivers: the mesh as written, the resource groups
// by id, and the build item with its resolved component.
TEST(PackageReader, ReadsMeshMaterialsColorGroupsAndTheBuild) {
  const Model model = load(PackageWriter().model(materialsModel()));

  ASSERT_EQ(model.meshes.size(), 1u);
  const Mesh& mesh = model.meshes[0];
  // Sizes are asserted before elements are accessed, so a short list ends the test instead of
  // being read past its end.
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[3], glm::vec3(0, 0, 1));
  ASSERT_TRUE(mesh.bounds.valid);
  EXPECT_EQ(mesh.bounds.min, glm::vec3(0, 0, 0));
  EXPECT_EQ(mesh.bounds.max, glm::vec3(1, 1, 1));
  ASSERT_EQ(mesh.triangles.size(), 4u);
  EXPECT_EQ(mesh.triangles[2].v1, 1u);
  // Property references stay as written: pid alone, p1 alone, both, neither.
  ASSERT_EQ(mesh.triangleProperties.size(), 4u);
  // The table has an entry for each triangle, also for the one without references, so a triangle
  // and its properties share an index. The object's own pid is not filled in here; it appears on
  // the component below.
  EXPECT_EQ(mesh.triangleProperties[0], TriangleProperties{});
  EXPECT_EQ(mesh.triangleProperties[1], (TriangleProperties{2, 0}));
  EXPECT_EQ(mesh.triangleProperties[2], (TriangleProperties{std::nullopt, 2}));
  EXPECT_EQ(mesh.triangleProperties[3], (TriangleProperties{1, std::nullopt}));

  // get_if gives null both for an id that was not found and for a group of another type, so one
  // check covers the two.
  const auto* bases = std::get_if<BaseMaterialGroup>(model.rootResources().find(1));
  ASSERT_NE(bases, nullptr);
  ASSERT_EQ(bases->materials.size(), 3u);
  EXPECT_EQ(bases->materials[0].name, "Red");
  EXPECT_EQ(bases->materials[1].displayColor, (ColorRGBA8{0, 255, 0, 255}));
  // The alpha value comes last: hexadecimal 80 is 128.
  EXPECT_EQ(bases->materials[2].displayColor, (ColorRGBA8{0, 0, 255, 128}));
  const auto* colors = std::get_if<ColorGroup>(model.rootResources().find(2));
  ASSERT_NE(colors, nullptr);
  ASSERT_EQ(colors->colors.size(), 3u);
  EXPECT_EQ(colors->colors[0], (ColorRGBA8{255, 0, 0, 128}));
  EXPECT_EQ(colors->colors[1], std::nullopt) << "a malformed colour keeps its place";
  // The blanks are ignored, lower case digits are accepted, and the missing alpha becomes 255.
  EXPECT_EQ(colors->colors[2], (ColorRGBA8{0, 255, 0, 255}));
  EXPECT_EQ(model.rootResources().find(3), nullptr) << "objects are no property resources";

  ASSERT_EQ(model.buildItems.size(), 1u);
  const BuildItem& item = model.buildItems[0];
  EXPECT_EQ(item.objectID, 3);
  ASSERT_TRUE(item.transform);
  // The transform has four rows of three numbers, and the last row is the translation.
  EXPECT_EQ((*item.transform)[3], (std::array<double, 3>{5, 0, 0}));
  ASSERT_EQ(item.components.size(), 1u);
  const Component& component = item.components[0];
  EXPECT_EQ(component.meshIndex, 0);
  // The item names the mesh object directly, so its own transform is the only one on the way to
  // the mesh.
  ASSERT_EQ(component.transforms.size(), 1u);
  EXPECT_EQ(component.transforms[0], *item.transform);
  // These come from the pid and pindex of the object and stand beside the references of single
  // triangles.
  EXPECT_EQ(component.propertyGroupID, 1);
  EXPECT_EQ(component.propertyIndex, 1);
  EXPECT_EQ(component.name, "Tetra");
  EXPECT_EQ(component.partNumber, "T-1");
}

TEST(PackageReader, KeepsOutOfRangeVertexIndicesAsInvalidAndSkipsNoPropertyTable) {
  // Besides a good triangle there is one with an index just past the end, one with a negative
  // index and one beyond 4294967295, the largest value of 32 bits.
  const std::string mesh = meshXML({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                   {{0, 1, 2}, {0, 1, 3}, {-1, 1, 2}, {0, 99999999999, 2}});
  const Model model =
      load(PackageWriter().model(modelXML(meshObjectXML(1, mesh), R"(<item objectid="1"/>)")));
  const Mesh& read = model.meshes.at(0);
  // Triangles with a bad index are kept, so the others do not change their positions.
  ASSERT_EQ(read.triangles.size(), 4u);
  EXPECT_TRUE(read.triangles[0].isValid());
  // Index 3 equals the vertex count; -1 is negative; the third does not fit 32 bits.
  EXPECT_EQ(read.triangles[1].v3, kInvalidVertexIndex);
  EXPECT_EQ(read.triangles[2].v1, kInvalidVertexIndex);
  EXPECT_EQ(read.triangles[3].v2, kInvalidVertexIndex);
  // No triangle in this mesh refers to a property, so the reader reports no property table.
  EXPECT_FALSE(read.hasTriangleProperties());
}

// The same cube and colour group, spelled with different prefixes and declarations.
TEST(PackageReader, MatchesNamespacesByURINotByPrefix) {
  const std::string core(testing::kCoreNamespace);
  const std::string material(testing::kMaterialNamespace);
  const std::string cube = cubeMeshXML();
  struct Case {
    const char* what;
    std::string xml;
  };
  // Gives the start and end tags of the mesh the prefix c. Once "<triangles" has become
  // "<c:triangles", the shorter "<triangle" no longer matches it, so no tag gets a second prefix.
  const std::string prefixedCube = [&] {
    std::string text = cube;
    for (const std::string tag : {"mesh", "vertices", "vertex", "triangles", "triangle"}) {
      for (std::size_t at = 0; (at = text.find("<" + tag, at)) != std::string::npos;)
        text.replace(at, tag.size() + 1, "<c:" + tag), at += 3;
      for (std::size_t at = 0; (at = text.find("</" + tag + ">", at)) != std::string::npos;)
        text.replace(at, tag.size() + 2, "</c:" + tag), at += 4;
    }
    return text;
  }();
  // Each text holds the same cube as object 1 and the same colour as group 5. In the third one,
  // color declares a default namespace on itself, which already applies to its own name. The
  // fourth requires an extension the reader does not know, and that must not stop the load.
  const Case cases[] = {
      {"default namespace, m prefix",
       modelXML(R"(<m:colorgroup id="5"><m:color color="#112233"/></m:colorgroup>)" +
                    meshObjectXML(1, cube),
                R"(<item objectid="1"/>)")},
      {"core prefixed everywhere",
       R"(<c:model xmlns:c=")" + core + R"(" xmlns:mat=")" + material +
           R"("><c:resources><mat:colorgroup id="5"><mat:color color="#112233"/></mat:colorgroup>)"
           R"(<c:object id="1">)" +
           prefixedCube +
           R"(</c:object></c:resources><c:build><c:item objectid="1"/></c:build></c:model>)"},
      {"declarations on inner elements",
       R"(<model xmlns=")" + core + R"("><resources xmlns:q=")" + material +
           R"("><q:colorgroup id="5"><color xmlns=")" + material +
           R"(" color="#112233"/></q:colorgroup><object id="1">)" + cube +
           R"(</object></resources><build><item objectid="1"/></build></model>)"},
      {"unknown elements, attributes and required extensions",
       modelXML(R"(<m:colorgroup id="5"><m:color color="#112233"/></m:colorgroup>)"
                R"(<x:gadget xmlns:x="urn:other" id="9"/>)" +
                    meshObjectXML(1, cube, R"(x:flavour="sour" xmlns:x="urn:other")"),
                R"(<item objectid="1"/><x:note xmlns:x="urn:other"/>)",
                R"(requiredextensions="p x" xmlns:x="urn:other")")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Model model = load(PackageWriter().model(c.xml));
    ASSERT_EQ(model.meshes.size(), 1u);
    // An element whose name was resolved wrongly would be skipped and lower these counts.
    EXPECT_EQ(model.meshes[0].vertices.size(), 8u);
    EXPECT_EQ(model.meshes[0].triangles.size(), 12u);
    const auto* colors = std::get_if<ColorGroup>(model.rootResources().find(5));
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->colors.at(0), (ColorRGBA8{0x11, 0x22, 0x33, 255}));
    ASSERT_EQ(model.buildItems.size(), 1u);
    EXPECT_EQ(model.buildItems[0].components.size(), 1u);
  }
}

// A model declaring thousands of prefixes: every name still resolves to its innermost
// declaration, and a prefix redeclared on an element is back in force after it.
TEST(PackageReader, ResolvesNamesUnderManyDeclarationsAndRedeclarations) {
  const std::string core(testing::kCoreNamespace);
  const std::string material(testing::kMaterialNamespace);
  // The numbers multiply for a lookup that walks through all declarations: each of the 2,000
  // objects brings four elements, and each name could pass 20,000 prefixes.
  constexpr int kDeclarations = 20'000;
  constexpr int kObjects = 2'000;
  std::string xml = R"(<model xmlns=")" + core + R"(" xmlns:q=")" + material + R"(")";
  for (int i = 0; i < kDeclarations; ++i)
    xml += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
  // Group 6 redeclares q on its own start tag, which moves the group itself to another namespace,
  // so it is ignored. Group 5 follows and sees the outer q again. The foreign object with id 5
  // must be skipped too, or it would clash with that group. The p7 object is read, because p7
  // means the core namespace there.
  xml += R"(><resources>)"
         R"(<q:colorgroup id="6" xmlns:q="urn:other"><q:color color="#445566"/></q:colorgroup>)"
         R"(<q:colorgroup id="5"><q:color color="#112233"/></q:colorgroup>)"
         R"(<object id="5" xmlns="urn:other"/>)"
         R"(<p7:object id="8" xmlns:p7=")" +
         core + R"(">)" + cubeMeshXML() + "</p7:object>" + meshObjectXML(1, cubeMeshXML());
  std::string build = R"(<p7:item objectid="8"/>)";  // p7 is urn:p7 again here
  // Ids start at 10 to keep clear of 1, 5, 6 and 8, which are used above. Each object only refers
  // to the cube, so the number of meshes does not grow.
  for (int id = 10; id < 10 + kObjects; ++id) {
    xml += R"(<object id=")" + std::to_string(id) +
           R"("><components><component objectid="1"/></components></object>)";
    build += R"(<item objectid=")" + std::to_string(id) + R"("/>)";
  }
  xml += "</resources><build>" + build + "</build></model>";

  const Model model = load(PackageWriter().model(xml));
  // The meshes of objects 1 and 8. The second is read although no item places it.
  EXPECT_EQ(model.meshes.size(), 2u);
  // The p7 item is not counted, as p7 is back to its outer meaning in the build.
  ASSERT_EQ(model.buildItems.size(), static_cast<std::size_t>(kObjects));
  EXPECT_EQ(model.buildItems.back().objectID, 10 + kObjects - 1);
  const auto* colors = std::get_if<ColorGroup>(model.rootResources().find(5));
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->colors.at(0), (ColorRGBA8{0x11, 0x22, 0x33, 255}));
  EXPECT_EQ(model.rootResources().find(6), nullptr);
}

// The foreign vertex stands between the real ones. If it were taken, there would be four vertices,
// the indices after it would be off by one, and the box would reach to 9.
TEST(PackageReader, IgnoresVerticesOfAnotherNamespace) {
  const std::string mesh =
      R"(<mesh><vertices><vertex x="0" y="0" z="0"/><o:vertex xmlns:o="urn:other" x="9" y="9" z="9"/>)"
      R"(<vertex x="1" y="0" z="0"/><vertex x="0" y="1" z="0"/></vertices>)"
      R"(<triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh>)";
  const Model model =
      load(PackageWriter().model(modelXML(meshObjectXML(1, mesh), R"(<item objectid="1"/>)")));
  EXPECT_EQ(model.meshes.at(0).vertices.size(), 3u);
  EXPECT_EQ(model.meshes.at(0).bounds.max, glm::vec3(1, 1, 0));
}

// Both models stay in the package throughout, one with two build items and one with a single item.
// The number of items loaded thus tells which part was taken as the root.
TEST(PackageReader, FindsTheRootModelThroughThePackageRelationships) {
  const std::string other =
      modelXML(meshObjectXML(1, cubeMeshXML(2.0)), R"(<item objectid="1"/><item objectid="1"/>)");
  const std::string usual = modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item objectid="1"/>)");

  PackageWriter named;
  named.model(usual)
      .part("3D/Other.model", other)
      .part("_rels/.rels", testing::rootRelationships("/3D/Other.model"));
  EXPECT_EQ(load(named).buildItems.size(), 2u) << "the relationship's target is the root";
  EXPECT_EQ(load(named).parts.at(0).name, "/3D/Other.model");

  PackageWriter relative = named;
  // Without a leading slash the target is relative to the package root, and the backslash counts
  // as a separator.
  relative.part("_rels/.rels", testing::rootRelationships("3D\\Other.model"));
  EXPECT_EQ(load(relative).buildItems.size(), 2u) << "relative targets with backslashes";

  PackageWriter withoutRelationships = named;
  // The other model is still there, but without relationships nothing points to it, and the usual
  // name is used.
  withoutRelationships.remove("_rels/.rels");
  EXPECT_EQ(load(withoutRelationships).buildItems.size(), 1u) << "falls back to /3D/3dmodel.model";

  PackageWriter damagedRelationships = named;
  // The XML breaks off inside a tag. Damaged relationships are treated like missing ones and do
  // not make the load fail.
  damagedRelationships.part("_rels/.rels", "<Relationships><Relationship");
  EXPECT_EQ(load(damagedRelationships).buildItems.size(), 1u);

  PackageWriter noModel;
  // Caught by hand rather than with EXPECT_THROW, because the kind and the full text are both
  // checked.
  try {
    load(noModel);
    FAIL() << "a package without a model part loaded";
  } catch (const ModelError& error) {
    EXPECT_EQ(error.kind(), ModelError::Kind::unreadablePart);
    EXPECT_EQ(error.errorDescription(),
              "Cannot read the 3MF model: the package has no 3D model part “/3D/3dmodel.model”");
  }
}

// The source is the part that contains the reference, and a relative target starts from that
// part's folder. A source of "/" stands for the package itself.
TEST(PackageReader, ResolvesPartNames) {
  struct Case {
    const char* target;
    const char* source;
    std::optional<std::string> expected;
  };
  // For "../Metadata/plate_1.png" in /3D/3dmodel.model the walk starts in /3D, goes up to the root
  // and then down into Metadata. Repeated slashes and "." add nothing. An empty result means that
  // the target names no part inside the package.
  const Case cases[] = {
      {"/3D/3dmodel.model", "/", "/3D/3dmodel.model"},
      {"3D/3dmodel.model", "/", "/3D/3dmodel.model"},
      {"object_1.model", "/3D/3dmodel.model", "/3D/object_1.model"},
      {"../Metadata/plate_1.png", "/3D/3dmodel.model", "/Metadata/plate_1.png"},
      {"/Metadata/../Metadata/./plate_1.png", "/", "/Metadata/plate_1.png"},
      {"\\3D\\Objects\\a.model", "/", "/3D/Objects/a.model"},
      {"//3D///a.model", "/", "/3D/a.model"},
      {"../../a.model", "/3D/3dmodel.model", std::nullopt},  // leaves the package
      {"http://example.com/a.model", "/", std::nullopt},     // external
      {"", "/", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolvePartName(c.target, c.source), c.expected) << c.target << " from " << c.source;
  }
}

}  // namespace
}  // namespace vf::threemf
