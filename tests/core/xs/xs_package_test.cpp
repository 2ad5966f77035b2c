// The package layer: the three outcomes of a member read, the caps, and hostile archives (bombs,
// lying sizes, CRC errors, duplicate and odd names), each ending in bounded memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/xs/xs_package.h"
#include "core/xs/xs_reader.h"
#include "tests/core/xs/xs_package_writer.h"

namespace vf {
namespace {

using xs_testing::XSPackageWriter;

// The explicit length keeps zero bytes and needs no terminator, so the tests can compare a whole
// member with a string literal.
std::string text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Turns the ZipError thrown by readMember into a value the tests can compare. A read that returns
// normally, with bytes or with none, records a test failure; the closed returned after it only
// satisfies the signature. A test that expects closed therefore still fails when nothing was
// thrown. Exceptions of other types pass through.
zip::ZipErrorKind readErrorKind(XSPackage& package, std::string_view name,
                                XSMemberKind kind = XSMemberKind::document) {
  try {
    package.readMember(name, kind);
  } catch (const zip::ZipError& error) {
    return error.kind();
  }
  ADD_FAILURE() << name << " was read";
  return zip::ZipErrorKind::closed;
}

// Gives each test its own directory. The process id and the test name in the path keep tests that
// run at the same time from sharing files, and TearDown removes the whole tree.
class XSPackageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vf-xs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST(XSPackageTest, MembersAreReadStoredOrDeflatedAndAbsentOnesAreNone) {
  auto package = XSPackageWriter()
                     .member("project.json", R"({"a":1})", false)
                     .member("canvases/c1.json", R"({"id":"c1"})", true)
                     .open();
  EXPECT_EQ(text(*package.readMember("project.json", XSMemberKind::document)), R"({"a":1})");
  EXPECT_EQ(text(*package.readMember("canvases/c1.json", XSMemberKind::document)),
            R"({"id":"c1"})");
  // Absence is an empty result, not an exception, which is why this line does not go through
  // readErrorKind.
  EXPECT_FALSE(package.readMember("canvases/c2.json", XSMemberKind::document));
  // Names are exact: no leading "/" is dropped here, and case matters.
  EXPECT_FALSE(package.readMember("/project.json", XSMemberKind::document));
  EXPECT_FALSE(package.readMember("Project.json", XSMemberKind::document));
}

TEST(XSPackageTest, DamagedMembersAreReadErrorsNotBytes) {
  XSPackageWriter writer;
  writer.member("crc-stored.json", std::string(100, 'a'), false)
      .member("crc-deflated.json", std::string(100, 'b'), true)
      .member("size-short.json", std::string(100, 'c'), true)
      .member("size-long.json", std::string(100, 'd'), true)
      .member("fine.json", "{}", true);
  // Headers have to be falsified between adding the members and calling open(), because open()
  // serialises the list as it stands. All members are added first since last() returns a reference
  // into the writer's vector, which a further member() call could invalidate.
  writer.last("crc-stored.json").declaredCrc = 0x12345678;
  writer.last("crc-deflated.json").declaredCrc = 0x12345678;
  writer.last("size-short.json").declaredSize = 10;  // inflates to far more than declared
  // The opposite lie: the data ends after 100 bytes while the header promises 1000, so the missing
  // 900 have to be noticed at the end of the stream.
  writer.last("size-long.json").declaredSize = 1000;
  auto package = writer.open();
  for (const char* name :
       {"crc-stored.json", "crc-deflated.json", "size-short.json", "size-long.json"}) {
    SCOPED_TRACE(name);
    const auto kind = readErrorKind(package, name);
    // Either kind is accepted: the test fixes that the read is refused as bad data, not which
    // check notices it first.
    EXPECT_TRUE(kind == zip::ZipErrorKind::crcMismatch || kind == zip::ZipErrorKind::damaged)
        << toString(kind);
  }
  // Read last on purpose: four failed reads must leave the package usable for its intact members.
  EXPECT_EQ(text(*package.readMember("fine.json", XSMemberKind::document)), "{}");
}

TEST(XSPackageTest, EachKindOfMemberHasItsOwnCap) {
  XSPackageLimits limits;
  // The caps lie 100 apart and the members are sized between them, so each member is over one cap
  // and under the next. 150 bytes, for example, is too large for a document (100) but fits a chunk
  // (200).
  limits.maxDocumentBytes = 100;
  limits.maxChunkBytes = 200;
  limits.maxBitmapBytes = 300;
  limits.maxModelBytes = 400;
  auto package = XSPackageWriter()
                     .member("150", std::string(150, 'x'))
                     .member("250", std::string(250, 'x'), false)
                     .member("350", std::string(350, 'x'))
                     .member("450", std::string(450, 'x'))
                     .open(limits);
  EXPECT_EQ(readErrorKind(package, "150", XSMemberKind::document),
            zip::ZipErrorKind::memberTooLarge);
  // The same member that was just refused as a document is read as a chunk. The cap follows the
  // kind the caller passes, not the member's name, and the earlier refusal leaves no mark on the
  // member.
  EXPECT_EQ(package.readMember("150", XSMemberKind::chunk)->size(), 150u);
  EXPECT_EQ(readErrorKind(package, "250", XSMemberKind::chunk), zip::ZipErrorKind::memberTooLarge);
  // Bitmaps and models over their caps are told apart from read failures.
  const auto bitmap = package.readResource("350", XSMemberKind::bitmap);
  EXPECT_EQ(bitmap.outcome, XSResourceRead::Outcome::tooLarge);
  // A resource over its cap hands back no partial data, so a caller cannot mistake a truncated
  // image for a whole one.
  EXPECT_TRUE(bitmap.bytes.empty());
  // 350 bytes is over the bitmap cap of 300 but under the model cap of 400, so only the kind
  // differs from the read above.
  EXPECT_EQ(package.readResource("350", XSMemberKind::model).outcome,
            XSResourceRead::Outcome::bytes);
  EXPECT_EQ(package.readResource("450", XSMemberKind::model).outcome,
            XSResourceRead::Outcome::tooLarge);
  EXPECT_EQ(package.readResource("missing.png", XSMemberKind::bitmap).outcome,
            XSResourceRead::Outcome::absent);
}

TEST(XSPackageTest, ResourceReadFailuresStillThrow) {
  XSPackageWriter writer;
  writer.member("cover.png", std::string(64, 'p'), false);
  writer.last("cover.png").declaredCrc = 1;
  auto package = writer.open();
  // The member is present and its 64 bytes are small, so neither absent nor tooLarge applies. A
  // checksum failure is not folded into an outcome; callers of readResource still have to expect
  // ZipError.
  EXPECT_THROW(package.readResource("cover.png", XSMemberKind::bitmap), zip::ZipError);
}

TEST(XSPackageTest, ADeflateBombStopsAtTheCapInBoundedMemory) {
  // 64 MiB of zeros deflate to about 64 KiB; the document cap stops the read at 16 MiB.
  auto package = XSPackageWriter().member("project.json", std::string(64 << 20, '\0')).open();
  EXPECT_EQ(readErrorKind(package, "project.json"), zip::ZipErrorKind::memberTooLarge);
  // The count may pass the cap by at most 1 MiB: 17 MiB against the 64 MiB the member would
  // inflate to. This shows that inflation stops on the way, rather than the size being checked
  // once everything has been produced.
  EXPECT_LE(package.bytesRead(), (std::uint64_t{16} << 20) + (1 << 20));
}

TEST(XSPackageTest, ThePackageCapsAllReadsTogether) {
  XSPackageLimits limits;
  // Three reads of 300 bytes use 900 of the 1000. The fourth would bring the sum to 1200, so it
  // fails although the member is no larger than those before it. The kind is archiveLimit, not
  // memberTooLarge, which tells the shared cap from the cap of one member.
  limits.maxPackageBytes = 1000;
  XSPackageWriter writer;
  for (int i = 0; i < 5; ++i)
    writer.member("m" + std::to_string(i), std::string(300, 'z'));
  auto package = writer.open(limits);
  for (int i = 0; i < 3; ++i)
    package.readMember("m" + std::to_string(i), XSMemberKind::document);
  EXPECT_EQ(readErrorKind(package, "m3"), zip::ZipErrorKind::archiveLimit);
  // Checked after the refused read, so the failed attempt may not push the count past the cap
  // either.
  EXPECT_LE(package.bytesRead(), 1000u);
}

TEST(XSPackageTest, DuplicateNamesReadTheFirstMember) {
  auto package = XSPackageWriter()
                     .member("project.json", "first", false)
                     .member("project.json", "second", true)
                     .open();
  // The two entries differ in content and in compression, so mixing the header of one with the
  // data of the other would show here as well.
  EXPECT_EQ(text(*package.readMember("project.json", XSMemberKind::document)), "first");
}

TEST_F(XSPackageFileTest, OddNamesAreKeysInsideThePackageOnly) {
  // A member called "../escape.json" beside the package, and an absolute one: reading them
  // answers the member's bytes and touches no file of those names.
  const auto packagePath = dir_ / "inner" / "p.xs";
  std::filesystem::create_directories(packagePath.parent_path());
  XSPackageWriter()
      .member("../escape.json", "inside", false)
      .member("/abs.json", "absolute")
      .member(xs_members::device("../../etc/passwd"), "device", false)
      .writeTo(packagePath);
  {
    // The decoy says "outside" where the member says "inside", so the content reveals which one
    // was read. The enclosing block closes the stream, which puts the text on disk before the
    // package is read.
    std::ofstream decoy(dir_ / "escape.json");
    decoy << "outside";
  }
  auto package = XSPackage::open(packagePath);
  EXPECT_EQ(text(*package.readMember("../escape.json", XSMemberKind::document)), "inside");
  EXPECT_EQ(text(*package.readMember("/abs.json", XSMemberKind::document)), "absolute");
  // Neither the leading "/" nor the "../" is stripped to find a match: the shorter names are
  // different keys, and the package has no member under them.
  EXPECT_FALSE(package.readMember("abs.json", XSMemberKind::document));
  EXPECT_FALSE(package.readMember("escape.json", XSMemberKind::document));
  // The id goes unchanged into the name "devices/device-../../etc/passwd.json", the same string
  // the writer used as its key, so the lookup succeeds by plain equality.
  EXPECT_EQ(text(*XSReader::deviceData("../../etc/passwd", package)), "device");
  EXPECT_FALSE(XSReader::deviceData("../inner/p", package));
  // Reading an absolute name must not unpack it beside the package either.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "inner" / "abs.json"));
}

TEST_F(XSPackageFileTest, OpeningRefusesWhatIsNoPackage) {
  const auto empty = dir_ / "empty.xs";
  std::ofstream(empty).flush();
  const auto perl = dir_ / "perl.xs";
  // Source files of Perl extensions share the .xs suffix, so a package has to be recognised by its
  // content and not by its file name.
  std::ofstream(perl) << "#include \"EXTERN.h\"\nMODULE = Foo PACKAGE = Foo\n";
  const auto fifo = dir_ / "fifo.xs";
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. An
  // open that waited would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Returns closed when the open succeeds; no expectation below names that kind, so a wrongly
  // accepted path fails.
  const auto kindOf = [](const std::filesystem::path& path) {
    try {
      XSPackage::open(path);
    } catch (const zip::ZipError& error) {
      return error.kind();
    }
    return zip::ZipErrorKind::closed;
  };
  // A regular file that can be read but holds something else is notAZip. A FIFO, a directory and a
  // missing path are cannotOpen.
  EXPECT_EQ(kindOf(empty), zip::ZipErrorKind::notAZip);
  EXPECT_EQ(kindOf(perl), zip::ZipErrorKind::notAZip);
  EXPECT_EQ(kindOf(fifo), zip::ZipErrorKind::cannotOpen);
  EXPECT_EQ(kindOf(dir_), zip::ZipErrorKind::cannotOpen);
  EXPECT_EQ(kindOf(dir_ / "missing.xs"), zip::ZipErrorKind::cannotOpen);
}

TEST(XSPackageTest, AClosedPackageReadsNothing) {
  // The member exists, so the error at the end comes from the closed state and not from a missing
  // name. Closing twice has to be harmless.
  auto package = XSPackageWriter().project("{}").open();
  package.close();
  package.close();
  EXPECT_FALSE(package.isOpen());
  EXPECT_EQ(readErrorKind(package, "project.json"), zip::ZipErrorKind::closed);
}

TEST(XSReaderTest, MemberNamesInsertValuesUnchanged) {
  // Ids are neither escaped nor checked: a slash stays a slash, and index -1 gives a double
  // hyphen. Such names simply match no member unless a package really holds them.
  EXPECT_EQ(xs_members::device("a/b"), "devices/device-a/b.json");
  EXPECT_EQ(xs_members::canvas("ab12"), "canvases/ab12.json");
  EXPECT_EQ(xs_members::displayChunk("ab12", 0), "canvases/ab12/displays-0.json");
  EXPECT_EQ(xs_members::displayChunk("ab12", 12), "canvases/ab12/displays-12.json");
  EXPECT_EQ(xs_members::displayChunk("ab12", -1), "canvases/ab12/displays--1.json");
  EXPECT_EQ(xs_members::vectorFile("PATH", 3), "vectors/PATH/data-3.json");
}

TEST(XSReaderTest, MissingFileHasOnlyTheGenericDescription) {
  const auto error = XSReaderError::missingFile("project.json");
  // The error has no description of its own, so the localized text falls back to the generic
  // sentence, with the case and its quoted member name in brackets.
  EXPECT_FALSE(error.errorDescription());
  EXPECT_EQ(error.localizedDescription(),
            "The operation couldn’t be completed. (XSReaderError.missingFile(\"project.json\"))");
}

}  // namespace
}  // namespace vf
