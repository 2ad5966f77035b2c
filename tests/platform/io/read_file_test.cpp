/*
 * Checks three ways of reading a regular file (whole with a size cap, a prefix, and blocks from an
 * open file) on real files, pipes, devices and sockets. Most tests create their files in the
 * fixture's temporary folder, read them back and compare the bytes as text. Expected failures go
 * through one helper that turns a thrown error into its kind, so a read that wrongly succeeds
 * shows up as an absent kind. The last test needs no disk: it builds errors directly and checks
 * their texts.
 */
#include "platform/io/read_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vf::io {
namespace {

namespace fs = std::filesystem;
using Kind = FileReadError::Kind;

class ReadRegularFile : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& content) {
    return folder_.writeFile(name, content);
  }

  vf::testing::TempFolder folder_;
  // Must stay declared after folder_: members are initialised in declaration order, and this one
  // calls into it.
  const fs::path dir_ = folder_.path();
};

// The explicit size keeps NUL bytes, which a C-string conversion would take for the end.
std::string asText(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Runs `read` and answers the kind of FileReadError it threw.
std::optional<Kind> failureOf(const std::function<void()>& read) {
  // Only FileReadError is caught. Any other exception leaves the helper and fails the test under
  // its own name.
  try {
    read();
  } catch (const FileReadError& error) {
    return error.kind();
  }
  return std::nullopt;
}

TEST_F(ReadRegularFile, ReadsWholeFilesUpToTheCap) {
  // The length is spelled out because the text holds a NUL: 5 + 1 + 6 + 1 = 13 bytes. Without it
  // the string would end after "solid".
  const std::string content("solid\0binary\xFF", 13);
  const fs::path path = write("model.stl", content);
  EXPECT_EQ(asText(readRegularFile(path, 1 << 20)), content);
  EXPECT_EQ(asText(readRegularFile(path, content.size())), content);  // the cap is inclusive
  // An empty file fits even a cap of 0, so emptiness is a result here and not an error.
  EXPECT_TRUE(readRegularFile(write("empty.stl", ""), 0).empty());
  EXPECT_EQ(failureOf([&] { readRegularFile(path, content.size() - 1); }), Kind::tooLarge);
}

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFileAtOnce) {
  const fs::path fifo = dir_ / "pipe.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = dir_ / "zero.stl";
  // What counts is the link's target: this link leads to a device and is refused, while a link to
  // an ordinary file is read in MissingFilesAndLinks.
  fs::create_symlink("/dev/zero", zero);
  const fs::path socketPath = dir_ / "s.stl";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure was zeroed above, so copying at most size - 1 bytes leaves a terminating NUL.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  // A successful bind is what creates the socket's entry in the folder. If it fails, the socket
  // case is left out and the other cases still run.
  const bool haveSocket =
      sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;

  struct Case {
    fs::path path;
    const char* why;
  };
  std::vector<Case> cases = {
      {fifo, "a FIFO without a writer would block an ordinary open"},
      {zero, "a link to /dev/zero would never end"},
      {"/dev/null", "a device"},
      {dir_, "a folder"},
  };
  if (haveSocket) cases.push_back({socketPath, "a socket"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(failureOf([&] { readRegularFile(c.path, 1 << 20); }), Kind::notRegularFile);
    EXPECT_EQ(failureOf([&] { readRegularFilePrefix(c.path, 16); }), Kind::notRegularFile);
  }
  if (sock >= 0) ::close(sock);
}

TEST_F(ReadRegularFile, MissingFilesAndLinks) {
  const fs::path target = write("real.obj", "v 0 0 0\n");
  fs::create_symlink(target, dir_ / "link.obj");
  // A link may be created to a target that does not exist; only opening it fails.
  fs::create_symlink(dir_ / "gone.obj", dir_ / "dangling.obj");

  EXPECT_EQ(asText(readRegularFile(dir_ / "link.obj", 64)), "v 0 0 0\n");
  EXPECT_EQ(failureOf([&] { readRegularFile(dir_ / "dangling.obj", 64); }), Kind::notFound);
  EXPECT_EQ(failureOf([&] { readRegularFile(dir_ / "absent.obj", 64); }), Kind::notFound);
  // A path through a file, as if it were a folder.
  EXPECT_EQ(failureOf([&] { readRegularFile(target / "x", 64); }), Kind::notFound);
}

TEST_F(ReadRegularFile, PermissionDenied) {
  const fs::path path = write("secret.ply", "ply\n");
  fs::permissions(path, fs::perms::none);
  // Others may pass through the folder, so in the forked child it is the file's own mode that
  // denies access, not the folder's.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  if (::geteuid() != 0) {
    EXPECT_EQ(failureOf([&] { readRegularFile(path, 64); }), Kind::permissionDenied);
    return;
  }
  // Root reads files whatever their mode: try as an unprivileged user, in a forked child that
  // shares this test's folder (so TearDown removes the only one made).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped first, because after setuid the process would no longer have the right
    // to change it. Exit code 2 means the privileges could not be dropped, 1 that the read gave
    // another outcome.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
    // _Exit skips destructors and exit handlers, so the child neither deletes the shared folder
    // nor reports test results of its own.
    std::_Exit(failureOf([&] { readRegularFile(path, 64); }) == Kind::permissionDenied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit; a child killed by a signal stops here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ReadRegularFile, ReadsNoMoreThanTheSizeTheFileReports) {
  // Kernel files report size 0 yet produce text: what was there at open is all that is read.
  EXPECT_TRUE(readRegularFile("/proc/self/status", 1 << 20).empty());
  EXPECT_TRUE(readRegularFilePrefix("/proc/self/status", 64).empty());
}

TEST_F(ReadRegularFile, PrefixReadsTheFirstBytesOnly) {
  const fs::path path = write("part.3mf", "PK\x03\x04rest of the archive");
  EXPECT_EQ(asText(readRegularFilePrefix(path, 4)), "PK\x03\x04");
  // A count beyond the end is no error: asking for 1000 bytes of this 23-byte file gives all 23.
  EXPECT_EQ(asText(readRegularFilePrefix(path, 1000)), "PK\x03\x04rest of the archive");
  EXPECT_TRUE(readRegularFilePrefix(path, 0).empty());
}

TEST_F(ReadRegularFile, BytesOutliveTheFileChangingOnDisk) {
  // A program re-exporting the file while it is shown truncates and rewrites it in place. The
  // bytes read before stay readable and unchanged (a mapping of the file would fault here).
  const std::string original(3 << 20, 'a');
  const fs::path path = write("scan.ply", original);
  const std::vector<std::byte> bytes = readRegularFile(path, original.size());
  fs::resize_file(path, 0);
  // Adding ios::in opens the existing file without truncating it, so the truncation is the resize
  // above and this only writes over the start.
  std::ofstream(path, std::ios::binary | std::ios::in) << "rewritten";
  EXPECT_TRUE(asText(bytes) == original);
}

TEST_F(ReadRegularFile, BigFilesReadWholeInBlocks) {
  // Several read blocks and a partial last one: every byte lands where it belongs.
  std::string content((std::size_t{9} << 20) + 12345, '\0');
  // Each byte is bits 13 to 20 of the product, so the content varies with its position: i = 0
  // gives 0, and i = 1 gives 324027, whose low byte is 187.
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>((i * 2654435761u) >> 13);
  const fs::path path = write("big.stl", content);
  EXPECT_TRUE(asText(readRegularFile(path, content.size())) == content);
}

TEST_F(ReadRegularFile, OpenFileReadsBlocksUpToItsCurrentEnd) {
  const fs::path path = write("model.stl", "0123456789");
  const RegularFile file(path);
  EXPECT_EQ(file.size(), 10u);
  std::vector<std::byte> block(4);
  EXPECT_EQ(file.readAt(3, block), 4u);
  EXPECT_EQ(asText(block), "3456");
  EXPECT_EQ(file.readAt(8, block), 2u);  // past the end: only what is there
  EXPECT_EQ(file.readAt(20, block), 0u);
  // Cut short by another program after the open, it answers short reads, not stale bytes.
  fs::resize_file(path, 5);
  // The size is the one taken at open and does not follow the file, so callers must go by the
  // count readAt returns.
  EXPECT_EQ(file.size(), 10u);
  // Five bytes are left, so a read from offset 3 finds only those at 3 and 4.
  EXPECT_EQ(file.readAt(3, block), 2u);
  EXPECT_EQ(failureOf([&] { RegularFile missing(dir_ / "absent.stl"); }), Kind::notFound);
  EXPECT_EQ(failureOf([&] { RegularFile folder(dir_); }), Kind::notRegularFile);
}

TEST(FileReadError, UserFacingMessagesNameTheFile) {
  struct Case {
    Kind kind;
    const char* description;
    const char* debugName;
  };
  const Case cases[] = {
      {Kind::notFound, "The file “cube.stl” couldn’t be opened because there is no such file.",
       "FileReadError.notFound(\"/models/cube.stl\")"},
      {Kind::permissionDenied,
       "The file “cube.stl” couldn’t be opened because you don’t have permission to view it.",
       "FileReadError.permissionDenied(\"/models/cube.stl\")"},
      {Kind::notRegularFile,
       "The file “cube.stl” couldn’t be opened because it isn’t a regular file.",
       "FileReadError.notRegularFile(\"/models/cube.stl\")"},
      {Kind::tooLarge, "The file “cube.stl” is too large to open.",
       "FileReadError.tooLarge(\"/models/cube.stl\")"},
      {Kind::readFailed, "The file “cube.stl” couldn’t be opened.",
       "FileReadError.readFailed(\"/models/cube.stl\")"},
  };
  for (const Case& c : cases) {
    // The whole path goes in; the user's messages show only its last part, while the debug name
    // keeps it all.
    const FileReadError error(c.kind, "/models/cube.stl");
    EXPECT_EQ(error.errorDescription(), c.description);
    EXPECT_EQ(error.localizedDescription(), c.description);
    EXPECT_EQ(error.debugName(), c.debugName);
  }
  // The optional third argument is an errno value, which the debug name adds after the path; the
  // cases above leave it out and show none.
  EXPECT_EQ(FileReadError(Kind::readFailed, "/m/x", 5).debugName(),
            "FileReadError.readFailed(\"/m/x\", errno 5)");
}

}  // namespace
}  // namespace vf::io
