// Damaged and hostile packages: each ends with a clear error, quickly and in bounded memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/threemf/package/package_reader.h"
#include "tests/core/threemf/test_package_writer.h"
#include "tests/platform/zip/raw_zip.h"

namespace vf::threemf {
namespace {

using testing::cubeMeshXML;
using testing::meshObjectXML;
using testing::modelXML;
using testing::PackageWriter;

// Writes one component per entry, in the given order. Entries may repeat, and objectChain uses
// that to refer to one child several times.
std::string componentsObject(long long id, const std::vector<long long>& children) {
  std::string xml = "<object id=\"" + std::to_string(id) + "\"><components>";
  for (const long long child : children)
    xml += "<component objectid=\"" + std::to_string(child) + "\"/>";
  return xml + "</components></object>\n";
}

// Objects 1..levels, each using the next one `fanOut` times; the last one is a cube.
std::string objectChain(int levels, int fanOut) {
  // The cube takes the highest id, so the references run upwards and end there. With one level the
  // loop below does not run, and object 1 is the cube itself.
  std::string resources = meshObjectXML(levels, cubeMeshXML());
  // The vector holds `fanOut` copies of the next id; with braces it would be the two-element list
  // {fanOut, id + 1}. Each level multiplies the paths, while the XML grows by one short object:
  // objectChain(40, 2) has 39 component objects but 2^39 paths to the cube. Its depth stays below
  // 64, so only the reference limit can stop it.
  for (int id = levels - 1; id >= 1; --id)
    resources += componentsObject(id, std::vector<long long>(fanOut, id + 1));
  return modelXML(resources, R"(<item objectid="1"/>)");
}

std::string cubeWith(std::string_view vertexAttributes, std::string_view triangleAttributes,
                     std::string_view itemAttributes = "") {
  // The first literal is made a std::string because two plain literals cannot be joined with +.
  const std::string mesh = std::string("<mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/>") +
                           "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex " +
                           std::string(vertexAttributes) + "/></vertices><triangles><triangle " +
                           std::string(triangleAttributes) + "/></triangles></mesh>";
  return modelXML(meshObjectXML(1, mesh),
                  "<item objectid=\"1\" " + std::string(itemAttributes) + "/>");
}

// One row of the table. The package is a function, not finished bytes, so each archive is built
// only when its case runs and the large ones are never all in memory together.
struct HostileCase {
  const char* what;
  std::function<std::vector<std::byte>()> package;
  // Compared exactly, while the message only has to occur somewhere in the description.
  ModelError::Kind kind;
  std::string message;  // a part of the error description
  // The default limits apply unless a case lowers one, so that a small package can reach a cap.
  ReaderLimits limits = {};
};

// Puts the XML in as the root model part and leaves the rest of the package as the writer makes
// it, so the XML is the only thing wrong.
std::vector<std::byte> modelPackage(const std::string& xml) {
  return PackageWriter().model(xml).bytes();
}

// A package whose root model part is `count` copies of `fill` after a model start tag, deflated
// as a stream and declaring `declaredSize` (its true size when none).
std::vector<std::byte> bombPackage(char fill, std::uint64_t count,
                                   std::optional<std::uint32_t> declaredSize = std::nullopt) {
  using zip::testing::storedMember;
  // The package is put together member by member, because the fill can be gigabytes long and is
  // passed on as a character and a count, not as a string.
  std::vector<zip::testing::RawMember> members;
  PackageWriter conventional;
  // Takes over what the writer puts into a package by default, except a root model, whose name the
  // repeated member takes below.
  for (const testing::ZipMember& member : conventional.members()) {
    if (member.name != "3D/3dmodel.model")
      members.push_back(storedMember(member.name, member.content));
  }
  // The model start tag is never closed. A reader that got to the end would report malformed XML,
  // so the size errors expected by the cases show that it stopped before that.
  auto model = zip::testing::repeatedDeflatedMember(
      "3D/3dmodel.model", "<model xmlns=\"" + std::string(testing::kCoreNamespace) + "\">", fill,
      count);
  // Only the declared size changes; the data stays as long as before. With 1024 declared for 3 GiB
  // of spaces, the reader has to notice the difference while it inflates.
  if (declaredSize) model.declaredSize = *declaredSize;
  members.push_back(std::move(model));
  return zip::testing::writeRawZip(members);
}

// Together with the two fixed vertices of cubeWith this gives a proper triangle, so a case that
// uses it fails only through the attribute it damages.
const std::string kGoodVertex = R"(x="0" y="1" z="0")";
const std::string kGoodTriangle = R"(v1="0" v2="1" v3="2")";

// The rows go roughly in the order in which a load can fail: archive, unpacked size, XML, missing
// parts, component tree, then single attributes and ids. When two rows share an error kind, the
// message tells which check has to answer.
std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases = {
      {"not a ZIP archive",
       [] {
         // Plain text without any ZIP record, so the error must name the archive and not a part
         // inside it.
         const std::string text = "solid cube\nendsolid cube\n";
         std::vector<std::byte> bytes;
         for (const char c : text)
           bytes.push_back(static_cast<std::byte>(c));
         return bytes;
       },
       ModelError::Kind::notAPackage, "not a 3MF package (it is not a ZIP archive)"},
      {"truncated archive",
       [] {
         auto bytes =
             modelPackage(modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item objectid="1"/>)"));
         // A ZIP archive keeps its central directory at the end. Cutting off the second half
         // removes it, although the first member's header is still intact.
         bytes.resize(bytes.size() / 2);
         return bytes;
       },
       ModelError::Kind::notAPackage, "not a 3MF package"},
      {"model part with a wrong checksum",
       [] {
         // The wrong checksum goes to the last member, so this relies on model() adding the model
         // part last. The expected message names that part.
         PackageWriter package;
         package.model(modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item objectid="1"/>)"));
         package.members().back().declaredCrc = 0x12345678;
         return package.bytes();
       },
       ModelError::Kind::unreadablePart, "/3D/3dmodel.model: "},
      {"model part inflating past the cap",
       [] {
         // 8 MiB of spaces against a cap of 1 MiB. They deflate to very little, so only the
         // unpacked size can trigger the error.
         const std::string padding(8 << 20, ' ');
         return modelPackage(
             modelXML(meshObjectXML(1, cubeMeshXML()) + padding, R"(<item objectid="1"/>)"));
       },
       ModelError::Kind::tooLarge, "the part unpacks to more than 1 MiB",
       ReaderLimits{.maxPartBytes = 1 << 20}},
      {"model parts inflating past the total cap",
       [] {
         // One part holds a little over 600 KiB and fits under 1 MiB; two come to more than 1200
         // KiB and do not. The error can therefore only come from the sum.
         const std::string part =
             modelXML(meshObjectXML(1, cubeMeshXML()) + std::string(600 << 10, ' '), "");
         return PackageWriter()
             .model(modelXML(R"(<object id="2"><components>)"
                             R"(<component p:path="/3D/a.model" objectid="1"/>)"
                             R"(<component p:path="/3D/b.model" objectid="1"/>)"
                             R"(</components></object>)",
                             R"(<item objectid="2"/>)"))
             .part("3D/a.model", part)
             .part("3D/b.model", part)
             .bytes();
       },
       ModelError::Kind::tooLarge, "unpack to more than 1 MiB together",
       ReaderLimits{.maxTotalPartBytes = 1 << 20}},
      {"3 GiB of spaces", [] { return bombPackage(' ', 3ull << 30); }, ModelError::Kind::tooLarge,
       "/3D/3dmodel.model: the part unpacks to more than 2 GiB"},
      {"1.9 GB of line ends", [] { return bombPackage('\n', 1'900'000'000); },
       ModelError::Kind::tooLarge, "far more than its compressed size (a deflate bomb)"},
      {"3 GiB of spaces declaring a kilobyte", [] { return bombPackage(' ', 3ull << 30, 1024); },
       ModelError::Kind::unreadablePart, "inflates past its declared size of 1024 bytes"},
      {"second x on a vertex",
       [] { return modelPackage(cubeWith(R"(x="0" y="1" z="0" x="5")", kGoodTriangle)); },
       ModelError::Kind::malformedXML, "not well-formed (duplicate attribute “x”)"},
      {"two transforms on an item",
       [] {
         // Each transform is valid by itself, so a reader that kept the first or the last one
         // would load the package without complaint.
         return modelPackage(cubeWith(
             kGoodVertex, kGoodTriangle,
             R"(transform="1 0 0 0 1 0 0 0 1 0 0 0" transform="2 0 0 0 2 0 0 0 2 0 0 0")"));
       },
       ModelError::Kind::malformedXML, "duplicate attribute “transform”"},
      {"three units",
       [] {
         return modelPackage(modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item objectid="1"/>)",
                                      R"(unit="inch" unit="mm" unit="micron")"));
       },
       ModelError::Kind::malformedXML, "duplicate attribute “unit”"},
      {"duplicate attribute in a large vertex list",
       [] {
         // A list of 20,000 vertices is long enough to matter to code that treats large lists
         // separately, and the duplicate has to be found there too.
         std::vector<testing::TestVertex> vertices(20'000, {1, 2, 3});
         std::string mesh = testing::meshXML(vertices, {{0, 1, 2}});
         // The last vertex is changed, so the fault only shows after nearly the whole list has
         // been read.
         const auto at = mesh.rfind("<vertex ");
         // "<vertex " is 8 characters long, so the new z becomes the first attribute and the z
         // written by meshXML becomes the duplicate.
         mesh.insert(at + 8, "z=\"9\" ");
         return modelPackage(modelXML(meshObjectXML(1, mesh), R"(<item objectid="1"/>)"));
       },
       ModelError::Kind::malformedXML, "duplicate attribute “z”"},
      {"entity declaration",
       [] {
         // The entity stands for 1, which would make a valid vertex. The error must come from the
         // declaration itself, before anything is expanded.
         return modelPackage(R"(<?xml version="1.0"?><!DOCTYPE model [<!ENTITY e "1">]>)" +
                             cubeWith(R"(x="&e;" y="0" z="0")", kGoodTriangle));
       },
       ModelError::Kind::malformedXML, "document type declaration"},
      {"elements nested too deep",
       [] {
         // 300 balanced levels against a limit of 256. Tags that did not match would be malformed
         // for another reason and hide the depth check.
         std::string deep;
         for (int i = 0; i < 300; ++i)
           deep += "<x>";
         for (int i = 0; i < 300; ++i)
           deep += "</x>";
         return modelPackage(
             modelXML(meshObjectXML(1, cubeMeshXML()) + deep, R"(<item objectid="1"/>)"));
       },
       ModelError::Kind::malformedXML, "nest deeper than 256 levels"},
      {"malformed XML", [] { return modelPackage("<model><resources>"); },
       ModelError::Kind::malformedXML, "/3D/3dmodel.model, line 1: the XML is not well-formed"},
      {"root element of another kind",
       [] { return modelPackage(R"(<model xmlns="urn:not-3mf"><resources/></model>)"); },
       ModelError::Kind::invalidModel, "the part is not a 3MF model"},
      {"missing model part", [] { return PackageWriter().bytes(); },
       ModelError::Kind::unreadablePart, "no 3D model part"},
      {"component naming a missing part",
       [] {
         // The path is well formed and absolute, so it resolves to a part name, and the failure is
         // that no such part exists.
         return modelPackage(modelXML(
             R"(<object id="2"><components><component p:path="/3D/none.model" objectid="1"/></components></object>)",
             R"(<item objectid="2"/>)"));
       },
       ModelError::Kind::unreadablePart, "the package has no model part “/3D/none.model”"},
      {"item naming an unknown object",
       [] {
         return modelPackage(modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item objectid="7"/>)"));
       },
       ModelError::Kind::invalidModel, "reference to unknown object 7"},
      {"component cycle",
       [] {
         // The item enters at object 1, and the walk goes 1, 2, 3 and back to 1, which is the
         // object the message names.
         return modelPackage(modelXML(
             componentsObject(1, {2}) + componentsObject(2, {3}) + componentsObject(3, {1}),
             R"(<item objectid="1"/>)"));
       },
       ModelError::Kind::componentTree, "component cycle at object 1"},
      {"object using itself",
       [] { return modelPackage(modelXML(componentsObject(4, {4}), R"(<item objectid="4"/>)")); },
       ModelError::Kind::componentTree, "component cycle at object 4"},
      {"deep nesting", [] { return modelPackage(objectChain(100, 1)); },
       ModelError::Kind::componentTree, "nested more than 64 levels deep"},
      {"exponential fan-out", [] { return modelPackage(objectChain(40, 2)); },
       ModelError::Kind::componentTree, "more than 1000000 object references"},
      {"vertex index that is no integer",
       [] { return modelPackage(cubeWith(kGoodVertex, R"(v1="0" v2="abc" v3="2")")); },
       ModelError::Kind::invalidModel, "line 5: triangle attribute “v2” is not an integer: “abc”"},
      {"vertex coordinate nan",
       [] { return modelPackage(cubeWith(R"(x="nan" y="0" z="0")", kGoodTriangle)); },
       ModelError::Kind::invalidModel, "vertex attribute “x” is not a finite number: “nan”"},
      {"vertex coordinate beyond a float",
       [] { return modelPackage(cubeWith(R"(x="0" y="1e39" z="0")", kGoodTriangle)); },
       ModelError::Kind::invalidModel, "vertex coordinate “y” is too large"},
      {"vertex coordinate beyond a double",
       [] { return modelPackage(cubeWith(R"(x="0" y="0" z="1e999")", kGoodTriangle)); },
       ModelError::Kind::invalidModel, "is not a finite number: “1e999”"},
      {"vertex without z", [] { return modelPackage(cubeWith(R"(x="0" y="1")", kGoodTriangle)); },
       ModelError::Kind::invalidModel, "vertex has no attribute “z”"},
      {"triangle without v3",
       [] { return modelPackage(cubeWith(kGoodVertex, R"(v1="0" v2="1")")); },
       ModelError::Kind::invalidModel, "triangle has no attribute “v3”"},
      {"transform of 11 numbers",
       [] {
         // Too few numbers are reported with their count. Too many, in the next case, give the
         // general message, so the two texts differ on purpose in this table.
         return modelPackage(
             cubeWith(kGoodVertex, kGoodTriangle, R"(transform="1 0 0 0 1 0 0 0 1 0 0")"));
       },
       ModelError::Kind::invalidModel, "item transform has 11 numbers instead of 12"},
      {"transform of 13 numbers",
       [] {
         return modelPackage(
             cubeWith(kGoodVertex, kGoodTriangle, R"(transform="1 0 0 0 1 0 0 0 1 0 0 0 0")"));
       },
       ModelError::Kind::invalidModel, "item transform is not 12 finite numbers"},
      {"transform with a malformed number",
       [] {
         // The twelfth value begins like a number. It must be refused as a whole, not read as 1.0
         // with the rest dropped.
         return modelPackage(
             cubeWith(kGoodVertex, kGoodTriangle, R"(transform="1 0 0 0 1 0 0 0 1 0 0 1.0.0")"));
       },
       ModelError::Kind::invalidModel, "item transform is not 12 finite numbers"},
      {"property index that is no integer",
       [] { return modelPackage(cubeWith(kGoodVertex, R"(v1="0" v2="1" v3="2" pid="1" p1="x")")); },
       ModelError::Kind::invalidModel, "triangle attribute “p1” is not an integer"},
      {"resource id used twice",
       [] {
         // A material group and an object share id 1. Ids must be unique across the kinds of
         // resources, not just within one kind.
         return modelPackage(modelXML(
             meshObjectXML(1, cubeMeshXML()) +
                 R"(<basematerials id="1"><base name="a" displaycolor="#FFFFFF"/></basematerials>)",
             R"(<item objectid="1"/>)"));
       },
       ModelError::Kind::invalidModel, "resource id 1 is used twice"},
      {"item without an object id",
       [] { return modelPackage(modelXML(meshObjectXML(1, cubeMeshXML()), R"(<item/>)")); },
       ModelError::Kind::invalidModel, "item has no attribute “objectid”"},
      {"production path leaving the package",
       [] {
         // Seen from /3D/3dmodel.model, the first ".." reaches the package root and the second
         // would go above it.
         return modelPackage(modelXML(
             R"(<object id="2"><components><component p:path="../../x.model" objectid="1"/></components></object>)",
             R"(<item objectid="2"/>)"));
       },
       ModelError::Kind::invalidModel, "names no part of the package"},
  };
  return cases;
}

// Runs each row through loadModel. Only ModelError is caught here; an exception of another type
// leaves the loop and fails the test through the framework.
TEST(HostilePackage, EndsWithAClearError) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    try {
      // The bytes are built here and handed over in a shared pointer, so nothing in the test holds
      // on to the archive of a finished case.
      loadModel(std::make_shared<const std::vector<std::byte>>(c.package()), c.limits);
      ADD_FAILURE() << "loaded";
    } catch (const ModelError& error) {
      // EXPECT rather than ASSERT, so a wrong kind still lets the message check and the remaining
      // cases run.
      EXPECT_EQ(error.kind(), c.kind) << error.localizedDescription();
      EXPECT_NE(error.localizedDescription().find(c.message), std::string::npos)
          << error.localizedDescription();
    }
  }
}

// The counterpart to the limit cases above: trees that reach a limit exactly must load, and one
// step further must fail.
TEST(HostilePackage, AcceptsTreesJustWithinTheLimits) {
  // 64 levels below the item's object, and a fan-out just below the reference limit.
  EXPECT_EQ(loadModel(PackageWriter().model(objectChain(65, 1)).shared()).componentCount(), 1u);
  ReaderLimits limits;
  // For objectChain(10, 2) the item's own reference is the 1. Object 1 adds 2, object 2 is visited
  // twice and adds 4, and so on up to object 9, visited 256 times, which adds 512. The sum is
  // 1023.
  limits.maxComponentReferences = (1 << 10) - 1;  // 1 + 2 + … + 512 references
  // Each path to the cube becomes a component of its own, hence 512 of them for a single mesh.
  EXPECT_EQ(loadModel(PackageWriter().model(objectChain(10, 2)).shared(), limits).componentCount(),
            512u);
  // With 1022 allowed the same package fails, which shows that the limit is the highest count
  // still accepted.
  limits.maxComponentReferences -= 1;
  EXPECT_THROW(loadModel(PackageWriter().model(objectChain(10, 2)).shared(), limits), ModelError);
}

}  // namespace
}  // namespace vf::threemf
