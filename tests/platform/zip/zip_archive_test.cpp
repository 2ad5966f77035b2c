/*
 * Builds small ZIP archives in memory, sound or deliberately malformed, and checks what ZipArchive
 * lists, finds, reads and refuses. The tests describe members as RawMember values, change single
 * fields such as the CRC or the declared size, and pass them through archiveOf, which writes the
 * bytes and opens them from a shared buffer. errorKindOf turns a thrown ZipError into a value, so
 * tables of cases can compare successes and failures alike. An archive keeps a running count of
 * the bytes it has read, so where a test checks that count, the order of its extractions matters.
 */
#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "tests/platform/zip/raw_zip.h"

namespace vf::zip {
namespace {

using testing::bytesOf;
using testing::deflatedMember;
using testing::RawMember;
using testing::storedMember;
using testing::writeRawZip;

std::shared_ptr<const std::vector<std::byte>> share(std::vector<std::byte> bytes) {
  return std::make_shared<const std::vector<std::byte>>(std::move(bytes));
}

// The archive is opened here, so a refusal of the archive as a whole is thrown from this call. A
// faulty member shows only later, when it is opened or extracted.
ZipArchive archiveOf(const std::vector<RawMember>& members, const Limits& limits = {}) {
  return ZipArchive::fromBytes(share(writeRawZip(members)), limits);
}

// The explicit length keeps zero bytes inside the text and needs no terminator after the data.
std::string textOf(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The kind of the ZipError that `action` throws, or none when it throws nothing.
template <typename Action>
std::optional<ZipErrorKind> errorKindOf(Action&& action) {
  // Only ZipError is turned into a value. Another exception type passes through and fails the
  // calling test instead of counting as a refusal.
  try {
    action();
  } catch (const ZipError& error) {
    EXPECT_FALSE(error.message().empty());
    return error.kind();
  }
  return std::nullopt;
}

TEST(ZipArchiveOpen, TellsArchivesFromOtherBytes) {
  // The cut-off case below drops the last 10 bytes of this archive. With no archive comment the
  // end record is 22 bytes long, so 12 of them remain and the record is incomplete.
  const auto sound = writeRawZip({storedMember("a.txt", "alpha")});
  struct Case {
    const char* name;
    std::shared_ptr<const std::vector<std::byte>> bytes;
    std::optional<ZipErrorKind> error;
  };
  const Case cases[] = {
      {"sound", share(sound), std::nullopt},
      {"no members, only the end record", share(writeRawZip({})), std::nullopt},
      {"no bytes", share({}), ZipErrorKind::notAZip},
      {"no buffer", nullptr, ZipErrorKind::notAZip},
      {"text", share(bytesOf("just some text, no archive")), ZipErrorKind::notAZip},
      {"end record cut off", share({sound.begin(), sound.end() - 10}), ZipErrorKind::notAZip},
      {"a PNG signature", share(bytesOf("\x89PNG\r\n\x1a\n")), ZipErrorKind::notAZip},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorKindOf([&] { ZipArchive::fromBytes(c.bytes); }), c.error) << c.name;
  }
}

TEST(ZipArchiveOpen, DamagedDirectoryIsAnError) {
  auto bytes = writeRawZip({storedMember("a.txt", "alpha"), storedMember("b.txt", "beta")});
  // The end record's directory offset (the 4 bytes before the comment length) points past
  // the end of the data.
  bytes[bytes.size() - 6] = std::byte{0xff};
  // The offset is little-endian and these are its two low bytes. Both set to 0xff give at least
  // 65535, far beyond an archive of two tiny members.
  bytes[bytes.size() - 5] = std::byte{0xff};
  const auto kind = errorKindOf([&] { ZipArchive::fromBytes(share(bytes)); });
  ASSERT_TRUE(kind);
  // Both kinds are accepted: the bad offset may be reported as damage or as the absence of a
  // usable archive. The test only requires that opening fails with one of them.
  EXPECT_TRUE(*kind == ZipErrorKind::damaged || *kind == ZipErrorKind::notAZip);
}

TEST(ZipArchiveOpen, EntryCountIsLimited) {
  std::vector<RawMember> members;
  for (int i = 0; i < 5; ++i)
    members.push_back(storedMember("m" + std::to_string(i), "x"));
  // The limit is inclusive and is applied while opening: five members fail with a limit of 4 and
  // open with a limit of 5.
  EXPECT_EQ(errorKindOf([&] { archiveOf(members, {.maxEntries = 4}); }),
            ZipErrorKind::archiveLimit);
  EXPECT_EQ(archiveOf(members, {.maxEntries = 5}).entryCount(), 5u);
}

TEST(ZipArchive, ListsEntriesWithTheirDeclaredFields) {
  // A run of 5000 equal bytes deflates to well under 100, so the size and compressedSize checks
  // below cannot pass if the two fields are swapped.
  const std::vector<std::byte> big(5000, std::byte{'z'});
  auto archive = archiveOf({storedMember("3D/", ""), storedMember("3D/3dmodel.model", "<model/>"),
                            deflatedMember("Metadata/thumbnail.png", big)});
  const auto entries = archive.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].isDirectory());
  EXPECT_EQ(entries[1].name, "3D/3dmodel.model");
  EXPECT_EQ(entries[1].index, 1u);
  EXPECT_EQ(entries[1].size, 8u);
  EXPECT_EQ(entries[1].method, 0);
  EXPECT_FALSE(entries[1].isDirectory());
  EXPECT_EQ(entries[2].size, 5000u);
  EXPECT_LT(entries[2].compressedSize, 100u);
  EXPECT_EQ(entries[2].method, 8);
  EXPECT_FALSE(entries[2].encrypted);
  // Indexes start at 0, so with three entries index 3 is the first one out of range.
  EXPECT_EQ(errorKindOf([&] { archive.entry(3); }), ZipErrorKind::noSuchMember);
}

TEST(ZipArchive, LocatesExactlyThenIgnoringAsciiCase) {
  // The order of the members fixes the expected indexes: "_rels/.rels" is at 0 and again at 2, and
  // "Case.txt" at 4 comes before "case.txt" at 5.
  auto archive =
      archiveOf({storedMember("_rels/.rels", "first"), storedMember("3D/3dModel.model", "m"),
                 storedMember("_rels/.rels", "duplicate"), storedMember("\xc3\x84pfel.txt", "u"),
                 storedMember("Case.txt", "upper"), storedMember("case.txt", "lower")});
  struct Case {
    std::string name;
    NameMatch match;
    std::optional<std::uint64_t> index;
  };
  // The name with a zero byte is given its length, 16: 11 characters, the zero byte and 4 more. A
  // lookup that stopped at the zero byte would wrongly find entry 0.
  const Case cases[] = {
      {"_rels/.rels", NameMatch::exact, 0},  // duplicates: the first entry
      {"3D/3dModel.model", NameMatch::exact, 1},
      {"3d/3DMODEL.MODEL", NameMatch::exact, std::nullopt},
      {"3d/3DMODEL.MODEL", NameMatch::exactThenIgnoringCase, 1},
      {"case.txt", NameMatch::exactThenIgnoringCase, 5},  // an exact match wins
      {"CASE.TXT", NameMatch::exactThenIgnoringCase, 4},  // else the first that folds equal
      {"\xc3\x84pfel.txt", NameMatch::exact, 3},
      {"\xc3\xa4pfel.txt", NameMatch::exactThenIgnoringCase, std::nullopt},  // ASCII folding only
      {"/_rels/.rels", NameMatch::exactThenIgnoringCase, std::nullopt},      // no slash stripping
      {std::string("_rels/.rels\0.png", 16), NameMatch::exactThenIgnoringCase, std::nullopt},
      {"", NameMatch::exactThenIgnoringCase, std::nullopt},
      {"missing", NameMatch::exactThenIgnoringCase, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(archive.locate(c.name, c.match), c.index) << c.name;
  // Extraction by name ignores ASCII case when no exact match exists, and takes the first of the
  // duplicates. An absent name gives an empty result, whereas an index out of range throws.
  EXPECT_EQ(textOf(*archive.extract("_RELS/.RELS")), "first");
  EXPECT_FALSE(archive.extract("nothing"));
}

TEST(ZipArchiveExtract, SoundAndHostileMembers) {
  const std::vector<std::byte> text(3000, std::byte{'q'});
  const std::vector<std::byte> zeros(std::size_t{16} << 20, std::byte{0});  // deflates to ~16 KB

  // The content stays intact and one checksum bit is flipped, so only comparing the CRC can reject
  // these members. The stored one differs in the lowest bit and the deflated one in bit 16, so a
  // comparison of the low 16 bits alone would miss the second.
  auto badCrc = storedMember("bad-crc.txt", "checksum me");
  badCrc.crc ^= 1;
  auto badCrcDeflated = deflatedMember("bad-crc.bin", text);
  badCrcDeflated.crc ^= 0x10000;
  auto bomb = deflatedMember("bomb.bin", zeros);
  bomb.declaredSize = 100;  // declares 100 bytes, inflates to 16 MiB
  auto longer = deflatedMember("longer.bin", text);
  longer.declaredSize = 1000;  // under the cap, but more than declared
  auto shorter = storedMember("shorter.txt", "ten bytes.");
  shorter.declaredSize = 1000;  // more than it holds
  auto huge = storedMember("huge.txt", "ten bytes.");
  huge.declaredSize = 0x7fffffff;  // a huge declared size is refused, never reserved
  auto encrypted = storedMember("secret.txt", "hidden");
  // Bit 0 of a member's flags marks it as encrypted. The payload is still plain, so the refusal
  // has to come from the flag.
  encrypted.flags = 1;
  auto unknownMethod = storedMember("odd.bin", "data");
  unknownMethod.method = 77;
  auto corruptStream = deflatedMember("corrupt.bin", text);
  // In a deflate stream the low three bits of the first byte describe the first block. All ones
  // mean a final block of the reserved type 3, which no decoder accepts.
  std::fill(corruptStream.payload.begin(), corruptStream.payload.end(), std::byte{0xff});

  auto archive =
      archiveOf({storedMember("plain.txt", "plain text"), deflatedMember("deflated.txt", text),
                 badCrc, badCrcDeflated, bomb, longer, shorter, huge, encrypted, unknownMethod,
                 corruptStream, storedMember("empty", "")});
  struct Case {
    const char* name;
    std::uint64_t maxBytes;
    std::optional<ZipErrorKind> error;
  };
  // The declared size is compared with the cap first: huge.txt declares 2147483647 bytes against
  // 1048576 and is too large, while bomb.bin declares only 100, passes that check and fails as
  // damaged once it yields more. A cap of 0 still admits the empty member, since 0 does not exceed
  // 0.
  const Case cases[] = {
      {"plain.txt", 1 << 20, std::nullopt},
      {"deflated.txt", 1 << 20, std::nullopt},
      {"deflated.txt", 3000, std::nullopt},  // exactly at the cap
      {"deflated.txt", 2999, ZipErrorKind::memberTooLarge},
      {"empty", 0, std::nullopt},
      {"bad-crc.txt", 1 << 20, ZipErrorKind::crcMismatch},
      {"bad-crc.bin", 1 << 20, ZipErrorKind::crcMismatch},
      {"bomb.bin", 1 << 20, ZipErrorKind::damaged},  // stopped where it passes 100 bytes
      {"longer.bin", 1 << 20, ZipErrorKind::damaged},
      {"shorter.txt", 1 << 20, ZipErrorKind::damaged},
      {"huge.txt", 1 << 20, ZipErrorKind::memberTooLarge},
      {"secret.txt", 1 << 20, ZipErrorKind::encrypted},
      {"odd.bin", 1 << 20, ZipErrorKind::unsupportedMethod},
      {"corrupt.bin", 1 << 20, ZipErrorKind::damaged},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorKindOf([&] { archive.extract(c.name, c.maxBytes); }), c.error) << c.name;
  }
  // The same archive object has just refused many members, so these reads also show that a failed
  // extraction leaves it usable.
  EXPECT_EQ(textOf(*archive.extract("plain.txt")), "plain text");
  EXPECT_EQ(*archive.extract("deflated.txt"), text);
}

TEST(ZipArchiveExtract, BombWithTheDefaultLimitsStopsAtItsDeclaredSize) {
  const std::vector<std::byte> zeros(std::size_t{8} << 20, std::byte{0});
  auto bomb = deflatedMember("bomb.bin", zeros);
  // With 10 bytes declared, the member passes the size cap although it really holds 8 MiB, so the
  // overrun has to be noticed during inflation.
  bomb.declaredSize = 10;
  auto archive = archiveOf({bomb}, {.maxMemberBytes = 1 << 20});
  EXPECT_EQ(errorKindOf([&] { archive.extract(0); }), ZipErrorKind::damaged);
  // One byte beyond the declared 10 is enough to prove that the member is longer, hence at most
  // 11.
  EXPECT_LE(archive.totalBytesRead(), 11u);
}

TEST(ZipArchiveExtract, BombsAreRefusedBeforeTheyInflate) {
  // 3 GiB and 1.9 GB of spaces in a few megabytes, declaring their true sizes or a small one.
  auto spaces = testing::repeatedDeflatedMember("3D/3dmodel.model", "<model>", ' ', 3ull << 30);
  auto whitespace = testing::repeatedDeflatedMember("whitespace.model", "", '\n', 1'900'000'000);
  // The copy keeps the payload that inflates to over 3 GiB. Only its name and declared size
  // change, so a ratio worked out from the declared size no longer gives it away.
  auto lying = spaces;
  lying.name = "lying.model";
  lying.declaredSize = 4096;
  // More than 3 GiB from under 4 MiB is a ratio above 768 to 1. The member cap of 4 GiB set below
  // is larger than each of these members, which leaves the ratio as the reason for refusal.
  ASSERT_LT(spaces.payload.size(), std::size_t{4} << 20);
  auto archive = archiveOf({spaces, whitespace, lying}, {.maxMemberBytes = std::uint64_t{4} << 30});
  EXPECT_EQ(errorKindOf([&] { archive.extract(0); }), ZipErrorKind::inflateRatio);
  EXPECT_EQ(errorKindOf([&] { archive.extract(1); }), ZipErrorKind::inflateRatio);
  EXPECT_EQ(errorKindOf([&] { archive.openMember(0); }), ZipErrorKind::inflateRatio);
  // The three refusals were decided from the declared sizes without inflating anything. This must
  // be checked before the next extraction, which may add up to 4097 bytes: the declared 4096 and
  // one more.
  EXPECT_EQ(archive.totalBytesRead(), 0u);
  EXPECT_EQ(errorKindOf([&] { archive.extract(2); }), ZipErrorKind::damaged);
  EXPECT_LE(archive.totalBytesRead(), 4097u);
}

TEST(ZipArchiveExtract, InflateRatioAppliesPastItsGraceSize) {
  // Text that compresses about 2:1, and zeros that compress about 1000:1.
  std::string text;
  // The generator relies on unsigned 32-bit wraparound, which is well defined, so the text is the
  // same on every run. It begins with "0 12345 ".
  for (std::uint32_t i = 0; text.size() < (1u << 20); i = i * 1103515245u + 12345u)
    text += std::to_string(i % 100000) + ' ';
  // With a grace size of 65536 bytes, these 1048576 zeros are subject to the ratio of 10 and fail
  // it, while the 32768 below are exempt. The text is also past the grace size, so it passes on
  // its ratio alone.
  const std::vector<std::byte> zeros(1 << 20, std::byte{0});
  const std::vector<std::byte> fewZeros(1 << 15, std::byte{0});
  auto archive = archiveOf({deflatedMember("text", bytesOf(text)), deflatedMember("zeros", zeros),
                            deflatedMember("few-zeros", fewZeros)},
                           {.maxInflateRatio = 10, .inflateRatioGraceBytes = 1 << 16});
  EXPECT_EQ(archive.extract("text")->size(), text.size());
  EXPECT_EQ(errorKindOf([&] { archive.extract("zeros"); }), ZipErrorKind::inflateRatio);
  EXPECT_EQ(archive.extract("few-zeros")->size(), fewZeros.size());  // within the grace size
  // The default ratio leaves ordinary compressed data alone.
  EXPECT_EQ(archiveOf({deflatedMember("zeros", zeros)}).extract(0).size(), zeros.size());
}

TEST(ZipArchiveExtract, RunningTotalIsCappedPerArchive) {
  const std::string content(400, 'k');
  const std::vector<RawMember> members = {storedMember("a", content), storedMember("b", content),
                                          storedMember("c", content)};
  auto archive = archiveOf(members, {.maxTotalBytes = 1000});
  EXPECT_EQ(archive.extract(0).size(), 400u);
  EXPECT_EQ(archive.extract(1).size(), 400u);
  // Two members bring the total to 800, and a third would make it 1200, above the cap of 1000.
  // Each member alone is well within it.
  EXPECT_EQ(errorKindOf([&] { archive.extract(2); }), ZipErrorKind::archiveLimit);
  EXPECT_LE(archive.totalBytesRead(), 1000u);
  // Another archive object over the same bytes has its own total.
  EXPECT_EQ(archiveOf(members, {.maxTotalBytes = 1000}).extract(2).size(), 400u);
}

TEST(ZipArchiveExtract, LimitsAtTheirLargestStillRead) {
  // Caps at the largest value must not wrap around when one byte past them is asked for.
  constexpr auto kMost = std::numeric_limits<std::uint64_t>::max();
  // The member cap, the total cap and the cap given to extract are all 2^64 - 1. Adding one to
  // that gives 0, which would leave no room even for these nine bytes.
  auto archive = archiveOf({storedMember("a", "all of it")},
                           {.maxMemberBytes = kMost, .maxTotalBytes = kMost});
  EXPECT_EQ(textOf(archive.extract(0, kMost)), "all of it");
}

TEST(ZipMemberReader, ReadsInChunksAndChecksAtTheEnd) {
  // The pattern repeats every 256 bytes, and 777 is not a multiple of 256, so a full chunk that is
  // lost, repeated or swapped with its neighbour changes the collected bytes.
  std::vector<std::byte> content(10'000);
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<std::byte>(i * 7);
  auto bad = deflatedMember("bad", content);
  bad.crc ^= 1;
  auto archive = archiveOf({deflatedMember("good", content), bad});

  auto reader = archive.openMember(0);
  EXPECT_EQ(reader.sizeHint(), content.size());
  std::vector<std::byte> collected;
  std::byte chunk[777];
  // A read returns how many bytes it placed in the chunk, and 0 only at the end. The last chunk
  // may be partly filled, so just the first n bytes are appended.
  while (const std::size_t n = reader.read(chunk))
    collected.insert(collected.end(), chunk, chunk + n);
  EXPECT_EQ(collected, content);
  EXPECT_EQ(reader.bytesRead(), content.size());
  EXPECT_EQ(reader.read(chunk), 0u);  // stays at the end

  // Opening stands outside errorKindOf, so the mismatch has to come from a read. The CRC covers
  // the whole member, so chunks handed out earlier are unverified until a read returns 0.
  auto failing = archive.openMember(1);
  EXPECT_EQ(errorKindOf([&] {
              while (failing.read(chunk) != 0) {
              }
            }),
            ZipErrorKind::crcMismatch);
  // A failed member keeps failing rather than reading as complete.
  EXPECT_EQ(errorKindOf([&] { failing.read(chunk); }), ZipErrorKind::crcMismatch);
}

TEST(ZipArchive, CloseReleasesTheArchiveButNotOpenReaders) {
  auto archive = archiveOf({storedMember("a.txt", "still readable")});
  // The reader must be opened before the close, because afterwards the archive refuses calls with
  // the kind closed.
  auto reader = archive.openMember(0);
  archive.close();
  archive.close();  // idempotent
  EXPECT_FALSE(archive.isOpen());
  EXPECT_EQ(errorKindOf([&] { archive.locate("a.txt"); }), ZipErrorKind::closed);
  EXPECT_EQ(errorKindOf([&] { archive.extract(0); }), ZipErrorKind::closed);
  EXPECT_EQ(errorKindOf([&] { archive.entries(); }), ZipErrorKind::closed);
  std::byte buffer[64];
  // The buffer is larger than the 14 bytes of the member, so one read is expected to deliver them
  // all. The text is built from the count because the rest of the buffer is uninitialised.
  const std::size_t n = reader.read(buffer);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), n), "still readable");
}

TEST(ZipArchive, ArchivesOverOneBufferReadInParallel) {
  std::vector<RawMember> members;
  for (int i = 0; i < 8; ++i) {
    members.push_back(deflatedMember("part" + std::to_string(i),
                                     std::vector<std::byte>(50'000, static_cast<std::byte>(i))));
  }
  const auto bytes = share(writeRawZip(members));
  // Each thread writes only its own slot and the vector is never resized, so no lock is needed.
  // The slots are read after every thread has been joined.
  std::vector<int> matches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes it while earlier threads may
    // still run. Each thread opens its own archive, and only the constant bytes are shared.
    threads.emplace_back([&, t] {
      auto archive = ZipArchive::fromBytes(bytes);
      for (std::uint64_t i = 0; i < archive.entryCount(); ++i) {
        const auto data = archive.extract(i);
        if (data == std::vector<std::byte>(50'000, static_cast<std::byte>(i)))
          ++matches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(matches, std::vector<int>(4, 8));
}

TEST(ZipError, DescribesItselfWithItsMessage) {
  const ZipError error(ZipErrorKind::crcMismatch, "Member \u201cx\u201d: CRC error");
  EXPECT_EQ(error.localizedDescription(), "Member \u201cx\u201d: CRC error");
  EXPECT_EQ(error.debugName(), "ZipError.crcMismatch(Member \u201cx\u201d: CRC error)");
}

TEST(ZipError, MemberNamesInMessagesArePrintable) {
  // Control characters, and a name so long it is cut, right inside a two-byte character.
  auto bad = storedMember(
      std::string("evil\n\x1b[31mname") + std::string(185, 'x') + "\xc3\xa9tail", "data");
  // The wrong CRC forces an error whose message names the member. That name has 14 + 185 = 199
  // bytes before the two-byte character, so a cut after 200 bytes would split it.
  bad.crc ^= 1;
  auto archive = archiveOf({bad});
  try {
    archive.extract(0);
    FAIL() << "no error";
  } catch (const ZipError& error) {
    EXPECT_EQ(error.message().find('\n'), std::string::npos);
    EXPECT_EQ(error.message().find('\x1b'), std::string::npos);
    EXPECT_LT(error.message().size(), 300u);
    // The ellipsis must directly follow an x, so no half of the split character is left in front
    // of it.
    EXPECT_NE(error.message().find("x\u2026"), std::string::npos) << error.message();
  }
}

}  // namespace
}  // namespace vf::zip
