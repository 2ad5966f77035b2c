// Archives opened from files, including archives written by libzip itself (data descriptors,
// its own choice of headers) and paths that are not regular files.

#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/zip/zip_archive.h"
#include "tests/support/temp_folder.h"

namespace vf::zip {
namespace {

namespace fs = std::filesystem;
using TemporaryFolder = vf::testing::TempFolder;

// Writes an archive with libzip: one stored and one deflated member.
void writeWithLibzip(const fs::path& path, const std::string& stored, const std::string& deflated) {
  // The ASSERT macros return from the function they stand in, which is why this helper returns
  // void and reports failures through the test framework.
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  const std::pair<const char*, const std::string*> members[] = {{"stored.txt", &stored},
                                                                {"Folder/deflated.txt", &deflated}};
  for (const auto& [name, content] : members) {
    // The final 0 tells libzip not to free the buffer. It keeps the pointer and reads the content
    // when the archive is closed, so both strings must outlive zip_close.
    zip_source_t* source = zip_source_buffer(archive, content->data(), content->size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    // This compares addresses, not text, so the choice of method holds even when both contents are
    // equal.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             content == &stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // The file is written only here. Until then the members are just pending changes.
  ASSERT_EQ(zip_close(archive), 0);
}

std::string textOf(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ZipArchiveFromFile, ReadsArchivesLibzipWrites) {
  TemporaryFolder folder;
  const auto path = folder / "project.3mf";
  const std::string deflated(100'000, 'd');
  writeWithLibzip(path, "kept as is", deflated);

  auto archive = ZipArchive::fromFile(path);
  ASSERT_EQ(archive.entryCount(), 2u);
  EXPECT_EQ(archive.entry(1).method, ZIP_CM_DEFLATE);
  EXPECT_EQ(textOf(*archive.extract("stored.txt")), "kept as is");
  EXPECT_EQ(textOf(*archive.extract("folder/DEFLATED.txt")), deflated);
  // The total counts bytes after inflation: 10 from the stored member and 100000 from the deflated
  // one, whatever their compressed sizes.
  EXPECT_EQ(archive.totalBytesRead(), 10u + deflated.size());
}

TEST(ZipArchiveFromFile, RefusesWhatIsNoArchiveFile) {
  TemporaryFolder folder;
  const auto fifo = folder / "fifo.3mf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  { std::ofstream(folder / "empty.3mf"); }
  { std::ofstream(folder / "text.3mf") << "solid cube\nendsolid cube\n"; }
  fs::create_directory(folder / "folder.3mf");
  // The link's target is never created, so following the link finds nothing.
  fs::create_symlink(folder / "missing.3mf", folder / "dangling.3mf");

  struct Case {
    fs::path path;
    ZipErrorKind kind;
  };
  // The expected kinds separate two stages: a path that is absent or no regular file cannot be
  // opened, while a regular file without an archive in it is read and then found not to be a ZIP.
  // /dev/zero would never reach an end if it were read.
  const Case cases[] = {
      {folder / "missing.3mf", ZipErrorKind::cannotOpen},
      {folder / "dangling.3mf", ZipErrorKind::cannotOpen},
      {folder / "folder.3mf", ZipErrorKind::cannotOpen},
      {fifo, ZipErrorKind::cannotOpen},  // must not block waiting for a writer
      {"/dev/zero", ZipErrorKind::cannotOpen},
      {folder / "empty.3mf", ZipErrorKind::notAZip},
      {folder / "text.3mf", ZipErrorKind::notAZip},
  };
  for (const auto& c : cases) {
    try {
      ZipArchive::fromFile(c.path);
      // This failure is not fatal, so the remaining paths are still tried.
      ADD_FAILURE() << c.path << " opened";
    } catch (const ZipError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.path << ": " << error.message();
      EXPECT_NE(error.message().find(c.path.string()), std::string::npos) << error.message();
    }
  }
}

}  // namespace
}  // namespace vf::zip
