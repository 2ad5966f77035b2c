/*
 * Builds STL data in memory, binary or ASCII, hands it to readSTL and compares the objects,
 * positions, normals, bounds and warnings with the facets it was built from. Both `read` overloads
 * end in the same call, so the reader has to tell the two formats apart from the bytes alone.
 * Checks by position rely on facets keeping their order, with three vertices for each triangle
 * that stays. Small inputs pin down single rules, while those with tens of thousands of facets
 * exercise the chunked conversion. Random inputs use fixed seeds, so a failure can be repeated.
 */
#include "platform/asset/stl_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/asset/detail/stl_facets.h"
#include "tests/platform/asset/asset_test_util.h"

namespace vf::asset {
namespace {

using test::asciiSTL;
using test::binarySTL;
using test::bytesOf;
using test::cubeFacets;
using test::Facet;
using test::normalsOf;
using test::positionsOf;
using test::triangleCount;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Many callers pass a temporary that is gone before they look at the asset, so the meshes must not
// refer to the input bytes.
MeshAsset read(const std::vector<std::byte>& bytes) {
  return readSTL(bytes);
}
// Lets ASCII tests pass literals and strings; the text has to live only until the call returns.
MeshAsset read(std::string_view text) {
  return readSTL(bytesOf(text));
}

// A binary file has an 80-byte header, a 4-byte count and 50 bytes for each facet, so the cube's
// 12 facets make 684 bytes. When size and count agree, the file is binary, and its header text
// does not become the object's name.
TEST(STLReader, TellsBinaryFromASCIIBySize) {
  // Kept in a variable because the ASCII case below takes begin and end from two separate
  // `bytesOf` calls, which form one range only while both look at this same string.
  const std::string ascii = asciiSTL("cube", cubeFacets());
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    std::size_t triangles;
    std::string name;
  };
  const Case cases[] = {
      {"binary cube", binarySTL(cubeFacets()), 12, ""},
      // Many exporters write "solid <name>" into the binary header; the size still matches.
      {"binary cube whose header starts with solid", binarySTL(cubeFacets(), "solid cube"), 12, ""},
      {"ASCII cube", std::vector<std::byte>(bytesOf(ascii).begin(), bytesOf(ascii).end()), 12,
       "cube"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = read(c.bytes);
    // Fatal on failure, because the next line reads the first object.
    ASSERT_EQ(asset.objects.size(), 1u);
    EXPECT_EQ(asset.objects[0].name, c.name);
    EXPECT_EQ(triangleCount(asset), c.triangles);
    EXPECT_TRUE(asset.warnings.empty());
  }
}

TEST(STLReader, MeshHasThreeUnsharedVerticesPerTriangleWithTheFacetNormal) {
  const MeshAsset asset = read(binarySTL(cubeFacets(2.0f)));
  const Mesh& mesh = *asset.objects[0].mesh;
  // 12 facets with 3 vertices each. No corner is shared, even where positions coincide, so that
  // each face keeps its own flat normal.
  ASSERT_EQ(mesh.vertexCount(), 36u);
  ASSERT_EQ(mesh.submeshes().size(), 1u);
  const Submesh& submesh = mesh.submeshes()[0];
  EXPECT_EQ(submesh.geometryType(), GeometryType::triangles);
  // Indices up to 35 fit in one byte, so the narrowest type is expected.
  EXPECT_EQ(submesh.indexType(), IndexType::uint8);
  ASSERT_EQ(submesh.indexCount(), 36u);
  for (std::size_t i = 0; i < 36; ++i)
    EXPECT_EQ(submesh.index(i), i);
  const auto positions = positionsOf(mesh);
  const auto normals = normalsOf(mesh);
  const auto facets = cubeFacets(2.0f);
  // Facet f owns the vertices 3f to 3f + 2, so facet 2 has 6, 7 and 8. Coordinates are compared
  // exactly, as reading a binary file involves no rounding.
  for (std::size_t f = 0; f < facets.size(); ++f) {
    EXPECT_EQ(positions[3 * f], facets[f].a);
    EXPECT_EQ(positions[3 * f + 2], facets[f].c);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(normals[3 * f + k], facets[f].normal) << f;
  }
  EXPECT_FALSE(mesh.vertexAttributeData(vertexAttributeTexcoord, VertexFormat::float2));
}

TEST(STLReader, NormalComesFromTheWindingThenTheStoredNormalThenUp) {
  const glm::vec3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
  struct Case {
    const char* what;
    // The initialisers list the stored normal first and then the corners a, b and c. With o, x, y
    // the edges are x and y, whose cross product points along +z; swapping the last two corners
    // turns it to -z.
    Facet facet;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"stored normal wrong: winding wins", {{1, 0, 0}, o, x, y}, {0, 0, 1}},
      {"clockwise winding", {{0, 0, 1}, o, y, x}, {0, 0, -1}},
      {"degenerate: stored normal, normalised", {{0, 3, 0}, o, x, x}, {0, 1, 0}},
      // The cross product is about 1e-20 per component: its squared length is subnormal in float.
      {"tiny triangle", {{0, 0, 0}, o, {1e-10f, 0, 0}, {0, 0, 1e-10f}}, {0, -1, 0}},
      {"degenerate without stored normal", {{0, 0, 0}, o, o, o}, {0, 0, 1}},
      {"degenerate with a NaN stored normal", {{nan, 0, 0}, x, x, x}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = read(binarySTL({c.facet}));
    const auto normals = normalsOf(*asset.objects[0].mesh);
    ASSERT_EQ(normals.size(), 3u);
    // The facet's one normal is repeated on its three vertices, so each of them is checked.
    for (const auto& n : normals) {
      EXPECT_NEAR(n.x, c.expected.x, 1e-6);
      EXPECT_NEAR(n.y, c.expected.y, 1e-6);
      EXPECT_NEAR(n.z, c.expected.z, 1e-6);
    }
  }
}

TEST(STLReader, DamagedBinaryFilesGiveTheirWholeFacetsOrNothing) {
  auto truncated = binarySTL(cubeFacets());
  // This leaves 457 bytes while the header still declares 12 facets; the 23 bytes at the end are
  // less than one facet and must be dropped.
  truncated.resize(84 + 50 * 7 + 23);  // seven whole facets and part of the eighth
  auto trailing = binarySTL(cubeFacets());
  trailing.resize(trailing.size() + 17, std::byte{0x5A});
  // The third argument replaces the declared count, so the header promises over four thousand
  // million facets and none follow. The reader must not reserve memory by that number.
  auto noCount = binarySTL({}, "empty", 0xFFFFFFFFu);
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    // A file with a complete header gives one object even if no facet follows; one too short for a
    // header gives none.
    std::size_t objects;
    std::size_t triangles;
    bool warns;
  };
  // In the wrapping case 50 * 0x8000000C is 25 * 2^32 + 600, which 32-bit arithmetic cuts to 600;
  // with the 84 bytes in front that would equal the real size of 684 and hide the wrong count. The
  // expected warning shows that the reader noticed it.
  const Case cases[] = {
      {"count beyond the data: salvage whole facets", truncated, 1, 7, true},
      {"bytes after the declared facets are ignored", trailing, 1, 12, true},
      {"count 0xFFFFFFFF in an 84-byte file", noCount, 1, 0, true},
      {"84-byte file with count 0", binarySTL({}, "empty"), 1, 0, false},
      // 84 + 50 * 0x8000000C is the file size in 32-bit arithmetic, not in 64.
      {"count that matches the size only when it wraps", binarySTL(cubeFacets(), "x", 0x8000000Cu),
       1, 12, true},
      {"empty file", {}, 0, 0, true},
      {"shorter than a header", std::vector<std::byte>(40, std::byte{1}), 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = read(c.bytes);
    EXPECT_EQ(asset.objects.size(), c.objects);
    EXPECT_EQ(triangleCount(asset), c.triangles);
    EXPECT_EQ(!asset.warnings.empty(), c.warns);
    for (const auto& object : asset.objects) {
      // An object without facets carries no mesh, so the loader skips it.
      if (c.triangles == 0) {
        EXPECT_FALSE(object.mesh);
      }
    }
  }
}

TEST(STLReader, TruncatedBinaryWhoseHeaderStartsWithSolidIsStillSalvaged) {
  auto bytes = binarySTL(cubeFacets(), "solid part exported as binary");
  // 334 bytes remain where the declared 12 facets need 684, so the size no longer speaks for
  // binary and the first word speaks for ASCII. The reader must still recognise the five whole
  // facets.
  bytes.resize(84 + 50 * 5);
  const MeshAsset asset = read(bytes);
  EXPECT_EQ(triangleCount(asset), 5u);
  EXPECT_FALSE(asset.warnings.empty());
}

TEST(STLReader, RandomBytesNeverBecomeGeometry) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    // Sizes range from 90 to 3000 bytes, seed 1 giving 187. Each is above 84, so the reader finds
    // a full header and a count, and has to reject the data for what it contains rather than for
    // being too short.
    std::vector<std::byte> bytes(seed * 97 % 3000 + 90);
    for (auto& b : bytes)
      b = static_cast<std::byte>(random());
    const MeshAsset asset = read(bytes);
    EXPECT_EQ(triangleCount(asset), 0u) << "seed " << seed;
    EXPECT_FALSE(asset.warnings.empty());
  }
}

TEST(STLReader, FacetsWithNonFiniteCoordinatesAreLeftOut) {
  auto facets = cubeFacets();
  // The three damaged facets differ in corner, axis and kind of value, so a check that missed one
  // of these would let a facet through and the total would not be 9.
  facets[1].b.x = nan;
  facets[4].c.z = inf;
  facets[7].a.y = -inf;
  facets[9].normal = {nan, nan, nan};  // only the stored normal: the facet stays
  const MeshAsset binary = read(binarySTL(facets));
  EXPECT_EQ(triangleCount(binary), 9u);
  // The three facets left out share one warning.
  ASSERT_EQ(binary.warnings.size(), 1u);

  // Three facets, of which the first stays. The second spells out nan; the third has 1e39, a valid
  // number in text but beyond the largest float of about 3.4e38.
  const std::string text =
      "solid s\n"
      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 "
      "0\nendloop\nendfacet\n"
      "facet normal 0 0 1\nouter loop\nvertex nan 0 0\nvertex 1 0 0\nvertex 0 1 "
      "0\nendloop\nendfacet\n"
      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1e39 0 0\nvertex 0 1 "
      "0\nendloop\nendfacet\n"
      "endsolid s\n";
  const MeshAsset ascii = read(text);
  EXPECT_EQ(triangleCount(ascii), 1u);
  EXPECT_FALSE(ascii.warnings.empty());
  // Iterates over pointers, as a list of the assets themselves would copy them. Both kept at least
  // one facet, so their meshes can be dereferenced.
  for (const auto& asset : {&binary, &ascii}) {
    for (const auto& object : asset->objects) {
      // One sum covers three components: a NaN or an infinity in any of them makes it non-finite,
      // and opposite infinities add up to NaN. The values here are too small to overflow.
      for (const auto& p : positionsOf(*object.mesh))
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
      for (const auto& n : normalsOf(*object.mesh))
        EXPECT_TRUE(std::isfinite(n.x + n.y + n.z));
    }
  }
}

TEST(STLReader, LargeFilesKeepFacetOrderAroundLeftOutFacets) {
  // Large files are converted in parallel chunks; left-out facets must not leave gaps.
  std::vector<Facet> facets;
  std::vector<float> expectedX;
  for (int i = 0; i < 100000; ++i) {
    // The facet's number is its x coordinate, exact in a float for whole numbers up to 2^24, so a
    // wrong position shows which facet landed there.
    const auto x = static_cast<float>(i);
    Facet facet{{0, 0, 1}, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    // Mixes single gaps with 30,000 left-out facets in a row, so the chunks keep very different
    // numbers and each one's output position depends on what the earlier ones kept.
    if (i % 7 == 3 || (i >= 40000 && i < 70000)) {
      facet.b.y = nan;
    } else {
      // Holds what should remain, in input order. Facet 3 is left out, so entry 3 is 4.
      expectedX.push_back(x);
    }
    facets.push_back(facet);
  }
  const MeshAsset asset = read(binarySTL(facets));
  const auto positions = positionsOf(*asset.objects[0].mesh);
  ASSERT_EQ(positions.size(), 3 * expectedX.size());
  for (std::size_t f = 0; f < expectedX.size(); ++f) {
    // Fatal, so that one shifted facet does not report tens of thousands of failures after it.
    ASSERT_EQ(positions[3 * f], glm::vec3(expectedX[f], 0, 0)) << f;
    ASSERT_EQ(positions[3 * f + 2], glm::vec3(expectedX[f], 1, 0)) << f;
  }
}

// The box a reader records must be the one an in-order pass over its positions gives, signed
// zeros included (the first of equal values stays), whatever the chunks.
TEST(STLReader, RecordedBoundsMatchAPassOverThePositions) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  // The small counts cover one facet and a last facet that is left out, as number 4 of 5 is; the
  // large ones cover conversion in chunks, whose boxes have to be merged.
  for (const int count : {1, 5, 40000, 100000}) {
    std::vector<Facet> facets;
    for (int i = 0; i < count; ++i) {
      Facet facet{{0, 0, 1},
                  {coordinate(random), coordinate(random), coordinate(random)},
                  {coordinate(random), coordinate(random), coordinate(random)},
                  {coordinate(random), coordinate(random), coordinate(random)}};
      if (i % 11 == 4) facet.c.z = inf;  // left out, also at chunk ends
      if (i % 5000 == 1) facet.a = {-0.0f, 0.0f, 0.0f};
      facets.push_back(facet);
    }
    if (count > 5) {
      for (Facet& facet : facets) {  // zeros at the box's edges: signed zeros decide
        facet.a.x = std::max(facet.a.x, -0.0f);
        facet.b.y = std::min(facet.b.y, 0.0f);
      }
    }
    const MeshAsset asset = read(binarySTL(facets));
    const Mesh& mesh = *asset.objects.at(0).mesh;
    // The bounds are optional and are dereferenced below, so a missing box must end the test here.
    ASSERT_TRUE(mesh.positionBounds()) << count;
    // Starting from the opposite infinities lets the first position replace both values on each
    // axis.
    glm::vec3 low(inf), high(-inf);
    for (const glm::vec3& p : positionsOf(mesh)) {
      for (int k = 0; k < 3; ++k) {
        // The strict comparison keeps the earlier of two equal values. As -0.0 < 0.0 is false,
        // whichever zero came first stays.
        low[k] = p[k] < low[k] ? p[k] : low[k];
        high[k] = high[k] < p[k] ? p[k] : high[k];
      }
    }
    for (int k = 0; k < 3; ++k) {
      // Compared as bits because == takes 0.0 and -0.0 for equal and would hide a merge that
      // picked the wrong one.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(mesh.positionBounds()->min[k]),
                std::bit_cast<std::uint32_t>(low[k]))
          << count << " axis " << k;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(mesh.positionBounds()->max[k]),
                std::bit_cast<std::uint32_t>(high[k]))
          << count << " axis " << k;
    }
  }
}

// The conversion of big files keeps facets in vector registers; its normals must be the facet
// normal rule's, bit for bit, for ordinary, tiny, huge and degenerate facets alike.
TEST(STLReader, ConvertedNormalsAreTheFacetNormalRuleBitForBit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> scale(-40, 40);
  std::vector<Facet> facets;
  for (int i = 0; i < 70000; ++i) {
    // Scales run from 2^-40 to 2^40. At the top a cross product is near 1e24 and its square
    // exceeds a float; at the bottom it is near 1e-24 and its square becomes zero. Both ends
    // therefore reveal a length computed in plain float.
    const float s = std::ldexp(1.0f, scale(random));
    const glm::vec3 a(unit(random) * s, unit(random) * s, unit(random) * s);
    Facet facet{{unit(random), unit(random), unit(random)},
                a,
                {unit(random) * s, unit(random) * s, unit(random) * s},
                {unit(random) * s, unit(random) * s, unit(random) * s}};
    if (i % 97 == 0) facet.c = facet.b;                      // degenerate: the stored normal
    // Facet 8633, a multiple of both 97 and 89, has neither a usable winding nor a stored normal,
    // so it reaches the last fallback.
    if (i % 89 == 0) facet.normal = glm::vec3(0);            // and none to fall back on
    if (i % 83 == 0) facet.b = facet.a + glm::vec3(1e-20f);  // tiny
    facets.push_back(facet);
  }
  const MeshAsset asset = read(binarySTL(facets));
  const auto normals = normalsOf(*asset.objects.at(0).mesh);
  const auto positions = positionsOf(*asset.objects.at(0).mesh);
  ASSERT_EQ(normals.size(), 3 * facets.size());
  // Arrays of integers compare exactly, sign of zero included, and a failure prints the raw bits.
  const auto bits = [](const glm::vec3& v) {
    return std::array{std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                      std::bit_cast<std::uint32_t>(v.z)};
  };
  for (std::size_t f = 0; f < facets.size(); ++f) {
    const Facet& facet = facets[f];
    // The expected value comes from the single-facet function, so this test ties the bulk
    // conversion to that rule; what the rule should give is checked with written-out normals in an
    // earlier test.
    const glm::vec3 expected = detail::facetNormal(facet.a, facet.b, facet.c, facet.normal);
    for (std::size_t corner = 0; corner < 3; ++corner)
      ASSERT_EQ(bits(normals[3 * f + corner]), bits(expected)) << f;
    // No facet is left out here, so output facet f is input facet f.
    ASSERT_EQ(bits(positions[3 * f + 2]), bits(facet.c)) << f;
  }
}

TEST(STLReader, DegenerateFacetsStayWithFiniteNormals) {
  const glm::vec3 p(3, 3, 3);
  const MeshAsset asset = read(binarySTL({{{0, 0, 0}, p, p, p}, {{0, 0, 0}, p, p, p}}));
  // Having no area is no reason to drop a facet, unlike a non-finite coordinate; both stay and get
  // the upward normal.
  EXPECT_EQ(triangleCount(asset), 2u);
  for (const auto& n : normalsOf(*asset.objects[0].mesh))
    EXPECT_EQ(n, glm::vec3(0, 0, 1));
}

TEST(STLReader, ASCIIKeywordsInAnyCaseCRLFAndExponentNumbers) {
  // Covers keywords in three spellings, indentation, "\r\n" line ends, a number with a leading
  // plus and a negative zero.
  const std::string text =
      "SOLID Part One \r\n"
      " FACET NORMAL 0 0 1\r\n  OUTER LOOP\r\n"
      "   VERTEX 0 0 0\r\n   Vertex 1.0E+01 0 0\r\n   vertex 0 +1e1 -0.0\r\n"
      "  ENDLOOP\r\n ENDFACET\r\n"
      "ENDSOLID Part One\r\n";
  const MeshAsset asset = read(text);
  ASSERT_EQ(asset.objects.size(), 1u);
  // The space and "\r" after the name are cut off, while its inner space and its capitals stay.
  EXPECT_EQ(asset.objects[0].name, "Part One");
  const auto positions = positionsOf(*asset.objects[0].mesh);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[1], glm::vec3(10, 0, 0));
  // The file's z is -0.0, which equals 0 under ==, so this comparison does not depend on the sign
  // being kept.
  EXPECT_EQ(positions[2], glm::vec3(0, 10, 0));
  EXPECT_TRUE(asset.warnings.empty());
}

TEST(STLReader, ASCIIOneObjectPerSolid) {
  const auto cube = cubeFacets();
  const std::vector<Facet> two(cube.begin(), cube.begin() + 2);
  // The solid in the middle has no name; it must still become an object of its own and not join a
  // neighbour. Together they have 12 + 2 + 2 = 16 triangles.
  const std::string text = asciiSTL("first", cube) + asciiSTL("", two) + asciiSTL("third", two);
  const MeshAsset asset = read(text);
  ASSERT_EQ(asset.objects.size(), 3u);
  EXPECT_EQ(asset.objects[0].name, "first");
  EXPECT_EQ(asset.objects[1].name, "");
  EXPECT_EQ(asset.objects[2].name, "third");
  EXPECT_EQ(asset.objects[0].mesh->vertexCount(), 36u);
  EXPECT_EQ(asset.objects[2].mesh->vertexCount(), 6u);
  EXPECT_EQ(triangleCount(asset), 16u);
}

TEST(STLReader, ASCIIFacetShapes) {
  // The caller's vertex lines must end in a line break, because "endloop" follows them directly.
  const auto facet = [](std::string_view vertices) {
    return "solid s\nfacet normal 0 0 1\nouter loop\n" + std::string(vertices) +
           "endloop\nendfacet\nendsolid s\n";
  };
  struct Case {
    const char* what;
    std::string text;
    std::size_t triangles;
    bool warns;
  };
  // A facet with n readable corners gives n - 2 triangles; one with fewer than three, or with a
  // damaged vertex, is skipped whole and causes a warning. Missing "outer loop" or "endsolid"
  // lines cause none, and neither does a solid without facets.
  const Case cases[] = {
      {"quad: a fan of two", facet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"), 2,
       false},
      {"pentagon: a fan of three",
       facet("vertex 0 0 0\nvertex 2 0 0\nvertex 3 1 0\nvertex 1 2 0\nvertex -1 1 0\n"), 3, false},
      {"two vertices: skipped", facet("vertex 0 0 0\nvertex 1 0 0\n"), 0, true},
      {"unreadable number: skipped", facet("vertex 0 0 0\nvertex 1 x 0\nvertex 0 1 0\n"), 0, true},
      {"missing coordinate: skipped", facet("vertex 0 0 0\nvertex 1 0\nvertex 0 1 0\n"), 0, true},
      {"facet after endsolid, no outer loop, no final endsolid",
       "solid a\nendsolid a\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 "
       "0\nendfacet\n",
       1, false},
      {"solid without facets", "solid empty\nendsolid empty\n", 0, false},
      {"truncated in the middle of a facet", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0",
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = read(c.text);
    EXPECT_EQ(triangleCount(asset), c.triangles);
    EXPECT_EQ(!asset.warnings.empty(), c.warns);
  }
}

TEST(STLReader, FanTriangulatedFacetKeepsItsCornersAndWinding) {
  const MeshAsset asset = read(
      "solid s\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
      "vertex 0 1 0\nendloop\nendfacet\nendsolid\n");
  const auto positions = positionsOf(*asset.objects[0].mesh);
  // The fan starts at the first corner each time: corners 0 1 2 3 become 0 1 2 and 0 2 3. Shared
  // corners are written out again, which makes six vertices, and both triangles keep the polygon's
  // direction.
  const std::vector<glm::vec3> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                           {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  EXPECT_EQ(positions, expected);
  for (const auto& n : normalsOf(*asset.objects[0].mesh))
    EXPECT_EQ(n, glm::vec3(0, 0, 1));
}

}  // namespace
}  // namespace vf::asset
