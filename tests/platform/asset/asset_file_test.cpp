#include "platform/asset/asset_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/asset/asset_error.h"
#include "tests/platform/asset/asset_test_util.h"

namespace vf::asset {
namespace {

class AssetFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vf_asset_file_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, std::span<const std::byte> bytes) {
    const auto path = folder_ / name;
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
  ADD_FAILURE() << "no error for " << path;
  return AssetError::Kind::unreadableFile;
}

TEST_F(AssetFile, RefusesWhatIsNoReadableRegularFile) {
  const auto cube = test::binarySTL(test::cubeFacets());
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
  EXPECT_EQ(test::triangleCount(readMeshAssetFile(write("exact.stl", cube), cube.size())), 12u);
}

}  // namespace
}  // namespace vf::asset
