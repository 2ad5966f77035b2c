/*
 * Writes small mesh files to disk and checks how they are read back: the extension chooses the
 * reader, and whatever is no regular file, is over the size cap or has an unsupported extension
 * ends in an AssetError of the matching kind. For STL, reading from the file is compared with
 * reading the same bytes from memory, with and without normals, over one shared set of whole,
 * damaged and ASCII inputs. The last test shortens a file that is already open. Each test works in
 * a folder of its own, made before it and removed after it.
 */
#include "platform/asset/asset_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/asset/asset_error.h"
#include "platform/asset/detail/stl_facets.h"
#include "platform/asset/stl_reader.h"
#include "tests/platform/asset/asset_test_util.h"

namespace vf::asset {
namespace {

class AssetFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("vf_asset_file_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, std::span<const std::byte> bytes) {
    const auto path = folder_ / name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the path is returned. Writing to a name again replaces the old content, which
    // the loops over the STL cases rely on.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(AssetFile, ChoosesTheReaderByExtensionInAnyCase) {
  const auto stl = write("Cube.STL", test::binarySTL(test::cubeFacets()));
  const auto obj = write("plate.Obj", test::bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  EXPECT_EQ(test::triangleCount(readMeshAssetFile(stl)), 12u);
  EXPECT_EQ(test::triangleCount(readMeshAssetFile(obj)), 1u);
  EXPECT_EQ(test::triangleCount(readSTLFile(stl)), 12u);
  EXPECT_EQ(test::triangleCount(readOBJFile(obj)), 1u);
}

AssetError::Kind failureKind(const std::filesystem::path& path, std::uint64_t maxBytes) {
  try {
    readMeshAssetFile(path, maxBytes);
  } catch (const AssetError& error) {
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_NE(error.localizedDescription().find(path.filename().string()), std::string::npos)
        << error.localizedDescription();
    return error.kind();
  }
  // Reached only when the read succeeded. The test has failed by then, and the kind returned just
  // satisfies the signature.
  ADD_FAILURE() << "no error for " << path;
  return AssetError::Kind::unreadableFile;
}

TEST_F(AssetFile, RefusesWhatIsNoReadableRegularFile) {
  const auto cube = test::binarySTL(test::cubeFacets());
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a reader
  // that did not check the kind of file would hang on these. Their names end in .stl and .obj so
  // that the extension is not what gets them refused.
  const auto fifo = folder_ / "waiting.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = folder_ / "zero.obj";
  std::filesystem::create_symlink("/dev/zero", zero);
  std::filesystem::create_directories(folder_ / "folder.stl");
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::uint64_t maxBytes;
    AssetError::Kind kind;
  };
  const Case cases[] = {
      {"FIFO nobody writes to", fifo, maximumAssetFileBytes, AssetError::Kind::unreadableFile},
      {"link to /dev/zero", zero, maximumAssetFileBytes, AssetError::Kind::unreadableFile},
      {"folder", folder_ / "folder.stl", maximumAssetFileBytes, AssetError::Kind::unreadableFile},
      {"missing", folder_ / "missing.stl", maximumAssetFileBytes, AssetError::Kind::unreadableFile},
      {"over the cap", write("big.stl", cube), cube.size() - 1, AssetError::Kind::fileTooLarge},
      {"another format", write("model.ply", cube), maximumAssetFileBytes,
       AssetError::Kind::unsupportedFileType},
      {"no extension", write("model", cube), maximumAssetFileBytes,
       AssetError::Kind::unsupportedFileType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failureKind(c.path, c.maxBytes), c.kind);
  }
  // The cap is inclusive. The cube takes 84 + 12 * 50 = 684 bytes: a cap of 683 refused it above,
  // and a cap of 684 lets it through.
  EXPECT_EQ(test::triangleCount(readMeshAssetFile(write("exact.stl", cube), cube.size())), 12u);
}

void expectSameAsset(const MeshAsset& actual, const MeshAsset& expected) {
  EXPECT_EQ(actual.warnings, expected.warnings);
  ASSERT_EQ(actual.objects.size(), expected.objects.size());
  for (std::size_t i = 0; i < actual.objects.size(); ++i) {
    const MeshObject& a = actual.objects[i];
    const MeshObject& e = expected.objects[i];
    EXPECT_EQ(a.name, e.name);
    // After this both sides agree on having a mesh, so the next line needs to test only one of
    // them.
    ASSERT_EQ(a.mesh.has_value(), e.mesh.has_value());
    if (!a.mesh) continue;
    EXPECT_TRUE(test::positionsOf(*a.mesh) == test::positionsOf(*e.mesh));
    EXPECT_TRUE(test::normalsOf(*a.mesh) == test::normalsOf(*e.mesh));
    EXPECT_TRUE(test::triangleIndices(*a.mesh) == test::triangleIndices(*e.mesh));
  }
}

struct STLCase {
  const char* what;
  std::vector<std::byte> bytes;
};

// Binary files of the exact size are read in blocks straight from the file; the facet count is
// no multiple of the block or chunk sizes, and left-out facets sit on their edges.
std::vector<STLCase> stlCases() {
  std::vector<test::Facet> many;
  for (int i = 0; i < 70001; ++i) {
    const auto x = static_cast<float>(i);
    test::Facet facet{{0, 0, 1}, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    // Picks the last facet of each full 2048, the first of each 32768 and the final one: 34 + 3 +
    // 1 = 38 facets get an infinite coordinate. As 70001 is 34 * 2048 + 369 and 2 * 32768 + 4465,
    // the last group is only partly filled for both sizes.
    if (i % 2048 == 2047 || i % 32768 == 0 || i == 70000) {
      facet.c.z = std::numeric_limits<float>::infinity();
    }
    many.push_back(facet);
  }
  auto truncated = test::binarySTL(test::cubeFacets());
  // 684 - 70 = 614 bytes leave 530 after the 84 bytes of header and count: ten whole facets and 30
  // bytes of the eleventh.
  truncated.resize(truncated.size() - 70);
  auto trailing = test::binarySTL(test::cubeFacets());
  trailing.resize(trailing.size() + 30);
  const std::string ascii = test::asciiSTL("part", test::cubeFacets());
  return {
      {"many facets", test::binarySTL(many)},
      {"no facets", test::binarySTL({})},
      {"a truncated file", truncated},
      {"bytes after the facets", trailing},
      {"ASCII", std::vector<std::byte>(test::bytesOf(ascii).begin(), test::bytesOf(ascii).end())},
  };
}

TEST_F(AssetFile, STLFilesReadAsTheirBytesRead) {
  for (const auto& c : stlCases()) {
    SCOPED_TRACE(c.what);
    expectSameAsset(readSTLFile(write("model.stl", c.bytes)), readSTL(c.bytes));
  }
}

// Without normals, from the file or from its bytes: the same objects, positions, triangles,
// recorded box and warnings, and no "normal" attribute.
TEST_F(AssetFile, STLFilesReadWithoutNormalsGiveTheSameMeshesWithoutThem) {
  for (const auto& c : stlCases()) {
    SCOPED_TRACE(c.what);
    const auto path = write("model.stl", c.bytes);
    const MeshAsset full = readSTLFile(path);
    const MeshAsset bare[] = {readSTLFile(path, maximumAssetFileBytes, STLNormals::none),
                              readSTL(c.bytes, STLNormals::none)};
    for (const MeshAsset& read : bare) {
      EXPECT_EQ(read.warnings, full.warnings);
      ASSERT_EQ(read.objects.size(), full.objects.size());
      for (std::size_t i = 0; i < read.objects.size(); ++i) {
        const MeshObject& a = read.objects[i];
        const MeshObject& e = full.objects[i];
        EXPECT_EQ(a.name, e.name);
        ASSERT_EQ(a.mesh.has_value(), e.mesh.has_value());
        if (!a.mesh) continue;
        EXPECT_EQ(a.mesh->vertexAttribute(vertexAttributeNormal), nullptr);
        // Gives the check above its meaning: the full read must have the attribute that the bare
        // one lacks.
        EXPECT_NE(e.mesh->vertexAttribute(vertexAttributeNormal), nullptr);
        EXPECT_TRUE(test::positionsOf(*a.mesh) == test::positionsOf(*e.mesh));
        EXPECT_TRUE(test::triangleIndices(*a.mesh) == test::triangleIndices(*e.mesh));
        ASSERT_EQ(a.mesh->positionBounds().has_value(), e.mesh->positionBounds().has_value());
        if (!a.mesh->positionBounds()) continue;
        EXPECT_EQ(a.mesh->positionBounds()->min, e.mesh->positionBounds()->min);
        EXPECT_EQ(a.mesh->positionBounds()->max, e.mesh->positionBounds()->max);
      }
    }
  }
}

TEST_F(AssetFile, BinarySTLCutShortWhileOpenIsLeftToTheWholeFileRead) {
  const auto bytes = test::binarySTL(test::cubeFacets());
  const auto path = write("shrinking.stl", bytes);
  const io::RegularFile file(path);
  // The end is cut off after the file was opened. The count inside still says 12 facets, but 684 -
  // 50 = 634 bytes hold only 11, so the exact read returns nothing, and readSTLFile gives 11
  // triangles and one warning.
  std::filesystem::resize_file(path, bytes.size() - 50);
  EXPECT_FALSE(detail::readExactBinarySTLFile(file).has_value());
  // Read again whole, it is the truncated file it now is.
  const MeshAsset asset = readSTLFile(path);
  EXPECT_EQ(test::triangleCount(asset), 11u);
  EXPECT_EQ(asset.warnings.size(), 1u);
}

}  // namespace
}  // namespace vf::asset
