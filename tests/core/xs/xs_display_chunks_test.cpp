// Display chunks and model resources, the chunk reader's outcomes and caps, and the vector
// lookup against a reference that re-reads every file on every call.

#include <gtest/gtest.h>

#include <map>

#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using xs_testing::chunkJSON;
using xs_testing::fullElement;
using xs_testing::loggedLines;
using xs_testing::XSPackageWriter;
using K = XSDisplayTypeName;

// Only a view: the text passed in must outlive the use of the span.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

std::vector<K> kinds(const std::vector<XSAnyDisplay>& displays) {
  std::vector<K> out;
  for (const auto& display : displays)
    out.push_back(display.kind());
  return out;
}

// A known type with a bad field and an unknown type each cost only that one element. Both keep an
// entry in the list, so indexes still match the file.
TEST(XSDisplaysFileTest, OneEntryPerElementInFileOrder) {
  const auto json = chunkJSON("c1", 5,
                              {fullElement(K::path, "a"), R"({"id":"b","type":"RECT"})",
                               R"({"id":"c","type":"SPLINE"})", fullElement(K::circle, "d")});
  XSDisplaysFile file;
  const auto lines = loggedLines([&] { file = decodeXSDisplaysFile(bytes(json)); });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Failed to decode display element type=RECT: keyNotFound at displays[1]: "
                       "No value associated with key \"x\".",
                       "Skipping unknown display type: unknown"}));
  EXPECT_EQ(file.canvasId, "c1");
  EXPECT_EQ(file.chunkIndex, 5);
  EXPECT_EQ(kinds(file.displays), (std::vector<K>{K::path, K::rect, K::unknown, K::circle}));
  // The RECT without "x" still reports the rect kind although it holds no decoded element, so
  // kind() alone does not tell whether an element is usable.
  EXPECT_TRUE(file.displays[1].unknown());
  EXPECT_TRUE(decodeXSDisplaysFile(bytes(chunkJSON("c1", 0, {}))).displays.empty());
}

// Whether an element can be skipped depends on its type being readable. A missing or non-string
// type, or an element that is not an object, therefore throws for the whole chunk, even with good
// elements around it.
TEST(XSDisplaysFileTest, AnElementWithoutTypeFailsTheWholeChunk) {
  for (const char* bad : {R"({"id":"x"})", R"({"id":"x","type":3})", "12", "[]"}) {
    const auto json = chunkJSON("c1", 0, {fullElement(K::path), bad, fullElement(K::line)});
    EXPECT_THROW(decodeXSDisplaysFile(bytes(json)), json::DecodingError) << bad;
  }
  // The chunk's own members are all required and strictly typed: canvasId, a whole-number
  // chunkIndex and an array of displays.
  for (const char* json :
       {R"({"chunkIndex":0,"displays":[]})", R"({"canvasId":"c","displays":[]})",
        R"({"canvasId":"c","chunkIndex":0.5,"displays":[]})", R"({"canvasId":"c","chunkIndex":0})",
        R"({"canvasId":"c","chunkIndex":0,"displays":{}})"}) {
    EXPECT_THROW(decodeXSDisplaysFile(bytes(json)), json::DecodingError) << json;
  }
}

// With a budget of 2, the first two of four elements are kept and the other two are only counted.
TEST(XSDisplaysFileTest, ElementsPastTheBudgetAreCheckedButNotKept) {
  const auto json = chunkJSON("c", 0,
                              {fullElement(K::path, "1"), fullElement(K::path, "2"),
                               R"({"type":"NOPE"})", fullElement(K::line, "4")});
  std::uint64_t leftOut = 0;
  std::vector<std::string> lines;
  XSDisplaysFile file;
  lines = loggedLines([&] { file = decodeXSDisplaysFile(bytes(json), 2, &leftOut); });
  EXPECT_EQ(file.displays.size(), 2u);
  EXPECT_EQ(leftOut, 2u);
  EXPECT_TRUE(lines.empty());  // the unknown element past the budget is not decoded
  // The budget does not loosen the type check: the third element has no type and still throws,
  // although only one element may be kept.
  const auto bad = chunkJSON("c", 0, {fullElement(K::path), fullElement(K::path), "{}"});
  EXPECT_THROW(decodeXSDisplaysFile(bytes(bad), 1), json::DecodingError);
}

// A missing or null modelSerializedData gives an empty optional, but once the object is present
// its data member is required. The data string comes back undecoded, with its "data:" prefix, and
// the file name keeps its case.
TEST(XSModelResourceTest, SerializedDataIsOptionalButItsDataIsNot) {
  const auto resource = decodeXSModelResource(
      bytes(R"({"modelSerializedData":{"data":"data:model/stl;base64,AAAA","filename":"a.PLY"}})"));
  ASSERT_TRUE(resource.modelSerializedData);
  EXPECT_EQ(resource.modelSerializedData->data, "data:model/stl;base64,AAAA");
  EXPECT_EQ(resource.modelSerializedData->filename, "a.PLY");
  EXPECT_FALSE(resource.modelSerializedData->mimeType);
  EXPECT_FALSE(decodeXSModelResource(bytes(R"({"other":1})")).modelSerializedData);
  EXPECT_FALSE(decodeXSModelResource(bytes(R"({"modelSerializedData":null})")).modelSerializedData);
  EXPECT_THROW(decodeXSModelResource(bytes(R"({"modelSerializedData":{"filename":"a.stl"}})")),
               json::DecodingError);
  EXPECT_THROW(decodeXSModelResource(bytes(R"([1])")), json::DecodingError);
}

// Text that is not a valid chunk is reported as an outcome with the error attached, so a caller
// can go on to the next chunk. A damaged archive member throws instead.
TEST(XSDisplayChunkReaderTest, OutcomesOfChunkReads) {
  XSPackageWriter writer;
  writer.chunk("ab12", 0, chunkJSON("ab12", 0, {fullElement(K::path)}))
      .chunk("ab12", 1, "{not json")
      .chunk("ab12", 2, chunkJSON("ab12", 2, {fullElement(K::rect)}))
      .member("canvases/ab12/displays/3.json", chunkJSON("ab12", 3, {fullElement(K::line)}));
  // Damages chunk 2 alone: its JSON is valid, so the failure can only come from the checksum.
  writer.last(xs_members::displayChunk("ab12", 2)).declaredCrc = 42;
  auto package = writer.open();
  XSDisplayChunkReader reader(package);
  const auto first = reader.read("ab12", 0);
  EXPECT_EQ(first.outcome, XSChunkRead::Outcome::decoded);
  EXPECT_EQ(kinds(first.displays), std::vector<K>{K::path});
  const auto broken = reader.read("ab12", 1);
  EXPECT_EQ(broken.outcome, XSChunkRead::Outcome::undecodable);
  EXPECT_TRUE(broken.error);
  EXPECT_THROW(reader.read("ab12", 2), zip::ZipError);
  // Only the hyphenated name is a chunk; a "displays" folder is never read.
  EXPECT_EQ(reader.read("ab12", 3).outcome, XSChunkRead::Outcome::absent);
  // A negative index is treated as a chunk that does not exist and is not an error.
  EXPECT_EQ(reader.read("ab12", -1).outcome, XSChunkRead::Outcome::absent);
  EXPECT_EQ(reader.elementsKept(), 1u);
}

// Both caps are exceeded more than once, yet each is logged a single time per reader. The chunk
// cap applies to each canvas, while the element cap runs across all reads of the reader.
TEST(XSDisplayChunkReaderTest, CapsOnChunkReadsAndElementsAreLoggedOncePerPass) {
  XSPackageLimits limits;
  limits.maxChunkReadsPerCanvas = 3;
  limits.maxElementsPerPass = 5;
  XSPackageWriter writer;
  writer.chunk("c", 0, chunkJSON("c", 0, {fullElement(K::path, "1"), fullElement(K::path, "2")}));
  auto package = writer.open(limits);
  XSDisplayChunkReader reader(package);
  // Repeated indexes are not merged: each listing counts as a read and its elements count again,
  // so a short layout can ask for far more elements than the file holds.
  const std::vector<std::int64_t> layout(10, 0);  // one chunk listed ten times
  std::vector<std::string> lines;
  std::uint64_t read = 0;
  lines = loggedLines([&] {
    for (int canvas = 0; canvas < 2; ++canvas) {
      for (const auto index : reader.admittedChunks("c", layout)) {
        reader.read("c", index);
        ++read;
      }
    }
  });
  // Each of the two passes over the canvas admits 3 of 10 entries, giving 6 reads and 2 × 7 = 14
  // left out. Six reads of two elements make 12, of which 5 are kept and 7 left out; the third
  // read is the one that is cut short.
  EXPECT_EQ(read, 6u);
  EXPECT_EQ(reader.chunkReadsLeftOut(), 14u);
  EXPECT_EQ(reader.elementsKept(), 5u);
  EXPECT_EQ(reader.elementsLeftOut(), 7u);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Canvas c lists 10 chunks; reading the first 3 (logged once per pass)");
  EXPECT_EQ(lines[1], "More than 5 display elements; the rest are left out (logged once per pass)");
  // A new pass has its own budget.
  XSDisplayChunkReader second(package);
  EXPECT_EQ(second.read("c", 0).displays.size(), 2u);
}

// The lookup as first specified: every call reads data-0, data-1, … again.
std::optional<std::string> uncachedLookup(XSPackage& package, std::string_view hash,
                                          std::string_view bucket) {
  // The files are tried in order until one has the hash or the next number does not exist, so the
  // numbering must have no gaps. A file that cannot be read or decoded throws and thereby hides
  // all files after it.
  for (std::uint64_t n = 0;; ++n) {
    const auto data = package.readMember(xs_members::vectorFile(bucket, n), XSMemberKind::chunk);
    if (!data) return std::nullopt;
    const auto chunk = XSReader::VectorChunk::decode(*data);
    if (const auto found = chunk.entries.find(hash); found != chunk.entries.end())
      return found->second;
  }
}

// "value" or "none" or "error".
std::string outcome(const std::function<std::optional<std::string>()>& lookup) {
  // Turns an exception into a plain value, so errors can be listed in the expected results beside
  // paths and misses. Both lookups must fail in the same places, but their exception types are not
  // compared.
  try {
    return lookup().value_or("none");
  } catch (const std::exception&) {
    return "error";
  }
}

// Runs the remembering lookup and the plain one above on the same files and holds both to one
// expected table, so the cases also check the reference.
TEST(XSVectorLookupTest, MatchesReReadingEveryFile) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // data-0, data-1, …; "CRC:" marks a damaged member
    std::map<std::string, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"hash only in data-1",
       {R"({"entries":{"a":"M0 0"}})", R"({"entries":{"b":"M1 1"}})"},
       {{"a", "M0 0"}, {"b", "M1 1"}, {"c", "none"}}},
      {"empty entries go on",
       {R"({"entries":{}})", R"({"entries":{"b":"M1 1"}})"},
       {{"b", "M1 1"}, {"x", "none"}}},
      {"data-0 not JSON",
       {"{nope", R"({"entries":{"b":"M1 1"}})"},
       {{"b", "error"}, {"x", "error"}}},
      {"no files", {}, {{"a", "none"}}},
      {"first file wins",
       {R"({"entries":{"a":"first"}})", R"({"entries":{"a":"second","b":"B"}})"},
       {{"a", "first"}, {"b", "B"}}},
      {"damaged data-1 hides data-2",
       {R"({"entries":{"a":"A"}})", R"({"entries":{"b":7}})", R"({"entries":{"c":"C"}})"},
       {{"a", "A"}, {"c", "error"}, {"b", "error"}}},
      {"no entries member", {R"({"other":{}})"}, {{"a", "error"}}},
      {"unreadable data-0",
       {"CRC:"
        R"({"entries":{"a":"A"}})"},
       {{"a", "error"}}},
      {"case-sensitive hashes", {R"({"entries":{"Ab":"X"}})"}, {{"ab", "none"}, {"Ab", "X"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XSPackageWriter writer;
    for (std::size_t n = 0; n < c.files.size(); ++n) {
      // The marker is not part of the content: its four characters are removed before writing, and
      // the member then gets a checksum that does not match.
      const bool damaged = c.files[n].starts_with("CRC:");
      writer.vector("PATH", n, damaged ? c.files[n].substr(4) : c.files[n]);
      if (damaged) writer.last(xs_members::vectorFile("PATH", n)).declaredCrc = 1;
    }
    // The other bucket holds a different value for hash "a", so results remembered without regard
    // to the bucket would be noticed at the end of the case.
    writer.vector("OTHER", 0, R"({"entries":{"a":"other bucket"}})");
    // Each lookup gets a package of its own, so reads made for one do not affect the other.
    auto memoised = writer.open();
    auto reference = writer.open();
    // Twice over, in both orders, so that later calls run on what earlier ones remembered.
    for (int round = 0; round < 2; ++round) {
      // Errors have to be repeatable. With a damaged data-1, "a" is found in data-0 in both
      // rounds, while "b" and "c" run into data-1 and must give "error" again in the second round,
      // not "none".
      for (const auto& [hash, expected] : c.expected) {
        EXPECT_EQ(outcome([&] { return XSReader::vectorPathData(hash, "PATH", memoised); }),
                  expected)
            << hash;
        EXPECT_EQ(outcome([&] { return uncachedLookup(reference, hash, "PATH"); }), expected)
            << hash;
      }
    }
    EXPECT_EQ(XSReader::vectorPathData("a", "OTHER", memoised), "other bucket");
  }
}

// Reading again on every call would cost 1 file for h0 and up to 20 for h19, 210 per round and
// 10,500 over the 50 rounds. The test allows 20.
TEST(XSVectorLookupTest, EachFileIsReadOnce) {
  XSPackageWriter writer;
  std::uint64_t total = 0;
  for (std::uint64_t n = 0; n < 20; ++n) {
    const std::string json = R"({"entries":{"h)" + std::to_string(n) + R"(":"M0 0"}})";
    total += json.size();
    writer.vector("PATH", n, json);
  }
  auto package = writer.open();
  for (int element = 0; element < 1000; ++element) {
    EXPECT_TRUE(XSReader::vectorPathData("h" + std::to_string(element % 20), "PATH", package));
  }
  // A miss has to go through all the files. Asking twice shows that a hash known to be absent
  // causes no new reading either.
  EXPECT_FALSE(XSReader::vectorPathData("missing", "PATH", package));
  EXPECT_FALSE(XSReader::vectorPathData("missing", "PATH", package));
  // The counter must equal the summed JSON sizes exactly, so neither opening the package nor
  // probing for the absent data-20 may add to it.
  EXPECT_EQ(package.bytesRead(), total);
}

}  // namespace
}  // namespace vf
