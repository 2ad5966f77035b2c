// The search for an embedded picture over generated packages.
#include <gtest/gtest.h>

#include <functional>

#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/zip/zip_archive.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace vf {
namespace {

using namespace threemf::testing;
using threemf::kCoverThumbnailMiddleRelationshipType;
using threemf::kCoverThumbnailSmallRelationshipType;
using threemf::kThumbnailRelationshipType;

const std::string kPNG = pngBytes(4, 2, {255, 0, 0});
// The search goes by a member's first bytes and not by its name, so this text under a .png name
// has to be passed over.
const std::string kText = "just some text, not a picture";

// Opens the written bytes as an archive in memory and runs the extractor's archive overload on it.
// Errors from either step pass through, which the test for unreadable packages relies on.
std::optional<EmbeddedThumbnail> search(const PackageWriter& package) {
  auto archive = zip::ZipArchive::fromBytes(package.shared());
  return PackageThumbnailExtractor::embeddedThumbnail(archive);
}

// Reduces a hit to its part name so that a row can compare it with its expectation. The name has
// the spelling the search asked for: a member stored as metadata/PLATE_1.png is expected back as
// /Metadata/plate_1.png.
std::optional<std::string> foundName(const PackageWriter& package) {
  const auto found = search(package);
  return found ? std::optional<std::string>(found->partName) : std::nullopt;
}

// One row of the order test. The package is a function, so it is built when its row runs; an empty
// expectation means that no picture may be found.
struct SearchCase {
  const char* what;
  std::function<PackageWriter()> package;
  std::optional<std::string> expected;
};

// The relationships go in when the package is made, the metadata with the model that is set
// afterwards, so a row can give both and see which one wins.
PackageWriter withModelMetadata(std::vector<std::pair<std::string, std::string>> metadata,
                                const std::vector<Relationship>& relationships = {}) {
  PackageWriter package = cubePackage(relationships);
  package.model(cubeModelWithMetadata(metadata));
  return package;
}

// The first usable picture wins: root relationships by type, then the model's metadata by name,
// then fixed slicer member names. Most rows offer a picture from a later place as well, so a wrong
// order gives a wrong name and not just an empty result.
TEST(PackageThumbnailSearchTest, LocationsInOrder) {
  const SearchCase cases[] = {
      {"the package thumbnail before a cover and the slicer members",
       [] {
         // The cover is listed first and still loses, so the relationship's type decides and not
         // its place in the list.
         return cubePackage({{kCoverThumbnailMiddleRelationshipType, "/Metadata/plate_1.png"},
                             {kThumbnailRelationshipType, "/Thumbnails/thumbnail.png"}})
             .part("Thumbnails/thumbnail.png", kPNG)
             .part("Metadata/plate_1.png", kPNG);
       },
       "/Thumbnails/thumbnail.png"},
      {"the middle cover before the small one",
       [] {
         // The middle cover's target has no leading slash. It is resolved against the package
         // root, so the expected name has one.
         return cubePackage({{kCoverThumbnailSmallRelationshipType, "/Metadata/plate_1_small.png"},
                             {kCoverThumbnailMiddleRelationshipType, "Metadata/plate_1.png"}})
             .part("Metadata/plate_1_small.png", kPNG)
             .part("Metadata/plate_1.png", kPNG);
       },
       "/Metadata/plate_1.png"},
      {"the small cover alone",
       [] {
         return cubePackage({{kCoverThumbnailSmallRelationshipType, "/Metadata/small.png"}})
             .part("Metadata/small.png", kPNG);
       },
       "/Metadata/small.png"},
      {"a relationship target that is no picture is passed over",
       [] {
         return cubePackage({{kThumbnailRelationshipType, "/Thumbnails/thumbnail.png"},
                             {kCoverThumbnailMiddleRelationshipType, "/Metadata/plate_1.png"}})
             .part("Thumbnails/thumbnail.png", kText)
             .part("Metadata/plate_1.png", kPNG);
       },
       "/Metadata/plate_1.png"},
      {"a relationship target that is absent is passed over",
       [] {
         // No relationship names top_1.png, so finding it shows that the search went on from the
         // absent target to the slicer members.
         return cubePackage({{kThumbnailRelationshipType, "/Thumbnails/missing.png"}})
             .part("Metadata/top_1.png", kPNG);
       },
       "/Metadata/top_1.png"},
      {"relationships before the model's metadata",
       [] {
         return withModelMetadata({{"Thumbnail", "/Metadata/meta.png"}},
                                  {{kCoverThumbnailSmallRelationshipType, "/cover.png"}})
             .part("Metadata/meta.png", kPNG)
             .part("cover.png", kPNG);
       },
       "/cover.png"},
      {"a metadata picture beside the start part",
       [] {
         // A name without a leading slash is resolved against the folder of the start part,
         // 3D/3dmodel.model, which gives /3D/thumb.png.
         return withModelMetadata({{"Thumbnail", "thumb.png"}}).part("3D/thumb.png", kPNG);
       },
       "/3D/thumb.png"},
      {"metadata names in their fixed order, external ones ignored",
       [] {
         // The designer cover is listed last but comes before the profile cover. The web address
         // under "Thumbnail" is skipped and does not end the search.
         return withModelMetadata({{"ProfileCover", "/Metadata/profile.png"},
                                   {"Thumbnail", "http://example.com/t.png"},
                                   {"DesignerCover", "/Metadata/designer.png"}})
             .part("Metadata/profile.png", kPNG)
             .part("Metadata/designer.png", kPNG);
       },
       "/Metadata/designer.png"},
      {"metadata pictures before the slicer members",
       [] {
         return withModelMetadata({{"Thumbnail_Middle", "/Images/m.png"}})
             .part("Images/m.png", kPNG)
             .part("Auxiliaries/.thumbnails/thumbnail_3mf.png", kPNG);
       },
       "/Images/m.png"},
      {"the slicer members in their fixed order",
       [] {
         // The winning member is added last, so the order of the entries in the archive does not
         // count.
         return cubePackage()
             .part("Metadata/plate_no_light_1.png", kPNG)
             .part("Metadata/plate_1.png", kPNG)
             .part("Auxiliaries/.thumbnails/thumbnail_small.png", kPNG);
       },
       "/Auxiliaries/.thumbnails/thumbnail_small.png"},
      {"an 11-byte RIFF member is no picture, the next member is tried",
       [] {
         // The length is passed because the literal holds zero bytes; without it the string would
         // end after "RIFF". 4 + 4 + 3 = 11 bytes is one short of the 12 that the signature takes.
         return cubePackage()
             .part("Metadata/plate_1.png", std::string("RIFF\0\0\0\0WEB", 11))
             .part("Metadata/top_1.png", kPNG);
       },
       "/Metadata/top_1.png"},
      {"a WebP signature is enough to be chosen",
       [] {
         // These 12 bytes have no image data behind them, so the search cannot be decoding what it
         // chooses.
         return cubePackage().part("Metadata/plate_1.png", std::string("RIFF\0\0\0\0WEBP", 12));
       },
       "/Metadata/plate_1.png"},
      {"a member name in another case",
       [] { return cubePackage().part("metadata/PLATE_1.png", kPNG); }, "/Metadata/plate_1.png"},
      {"without root relationships nothing is tried",
       [] { return cubePackage().remove("_rels/.rels").part("Metadata/plate_1.png", kPNG); },
       std::nullopt},
      {"no picture anywhere", [] { return cubePackage(); }, std::nullopt},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(foundName(c.package()), c.expected) << c.what;
  }
}

TEST(PackageThumbnailSearchTest, FoundBytesAreTheMember) {
  const auto found = search(cubePackage().part("Metadata/plate_1.png", kPNG));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size()),
            kPNG);
}

// Candidates that lead to the same member must share one read, also when that member turned out to
// be no picture. The count of bytes read from the archive shows it.
TEST(PackageThumbnailSearchTest, OneMemberUnderManyNamesIsReadOnce) {
  // Three spellings of one text member, and the same member again among the slicer members.
  const std::string relationships = relationshipsXML(
      {{kThumbnailRelationshipType, "/Metadata/plate_1.png"},
       {kCoverThumbnailMiddleRelationshipType, "Metadata/plate_1.png"},
       {kCoverThumbnailSmallRelationshipType, "Metadata/../Metadata/plate_1.png"}});
  // The test writes the root relationships itself, because it needs their exact size for the sum
  // below.
  PackageWriter package = cubePackage({}, false);
  package.part("_rels/.rels", relationships).part("Metadata/plate_1.png", kText);
  auto archive = zip::ZipArchive::fromBytes(package.shared());
  EXPECT_EQ(PackageThumbnailExtractor::embeddedThumbnail(archive), std::nullopt);
  // One term for the relationships and one for the text: a second read of plate_1.png would add
  // another 29 bytes. There is no term for a model part, so reading one would fail here too.
  EXPECT_EQ(archive.totalBytesRead(), relationships.size() + kText.size());
}

TEST(PackageThumbnailSearchTest, ADamagedOrHugeModelKeepsThePictures) {
  // A start part without resources is read to its end, where its checksum is checked.
  const auto modelNaming = [](std::optional<std::uint32_t> crc) {
    // Builds a package with both a metadata picture and a slicer member. The given checksum is
    // declared for the start part alone, so the result tells whether the metadata was used.
    PackageWriter package = cubePackage();
    package
        .model(R"(<model xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">)"
               R"(<metadata name="Thumbnail">thumb.png</metadata></model>)")
        .part("3D/thumb.png", kPNG)
        .part("Metadata/plate_1.png", kPNG);
    for (ZipMember& member : package.members()) {
      if (member.name == "3D/3dmodel.model") member.declaredCrc = crc;
    }
    return package;
  };
  EXPECT_EQ(foundName(modelNaming(std::nullopt)), "/3D/thumb.png");
  // Damaged: its metadata are dropped, the other pictures stay.
  EXPECT_EQ(foundName(modelNaming(0x12345678)), "/Metadata/plate_1.png");

  // A relationship picture means the start part is never read, however large it is.
  std::string huge = cubeModelWithMetadata({});
  // 8 MiB of spaces between elements keep the XML well formed while making the start part far
  // larger than everything else in the package.
  huge.insert(huge.find("</resources>"), std::string(std::size_t{8} << 20, ' '));
  PackageWriter large = cubePackage({{kThumbnailRelationshipType, "/Thumbnails/t.png"}});
  large.model(huge).part("Thumbnails/t.png", kPNG);
  auto archive = zip::ZipArchive::fromBytes(large.shared());
  ASSERT_TRUE(PackageThumbnailExtractor::embeddedThumbnail(archive).has_value());
  // 64 KiB leaves ample room for the relationships and the small picture, but reading the padded
  // model would exceed it more than a hundred times over.
  EXPECT_LT(archive.totalBytesRead(), std::uint64_t{64} << 10);
}

TEST(PackageThumbnailSearchTest, UnreadablePackagesAndCandidatesFail) {
  // A run of the letter x has no zip directory, so opening the archive already throws and no
  // search begins.
  EXPECT_THROW(zip::ZipArchive::fromBytes(std::make_shared<const std::vector<std::byte>>(
                   std::vector<std::byte>(100, std::byte{'x'}))),
               zip::ZipError);
  // A candidate that cannot be read ends the search with its error.
  PackageWriter badCandidate = cubePackage().part("Metadata/plate_1.png", kPNG);
  // The last member is the picture just added, so the wrong checksum hits it and not the model.
  badCandidate.members().back().declaredCrc = 1;
  // Unlike an absent target or one that is no picture, a damaged candidate is not passed over in
  // favour of the next place.
  EXPECT_THROW(search(badCandidate), zip::ZipError);
}

TEST(PackageThumbnailSearchTest, OnlyLocal3MFFilesAreSearched) {
  TempFolder folder;
  const PackageWriter package = cubePackage().part("Metadata/plate_1.png", kPNG);
  const Url file = folder.write("a.3MF", package.bytes());  // the extension in any case
  const auto found = PackageThumbnailExtractor::embeddedThumbnail(file);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->partName, "/Metadata/plate_1.png");
  // The answer has two forms: true when a picture is found, and no value for the package without
  // one further down.
  EXPECT_EQ(PackageThumbnailExtractor::isMetadataThumbnail(file), true);

  // The same bytes under another extension give no result, so the name is checked before the
  // content counts.
  EXPECT_EQ(PackageThumbnailExtractor::embeddedThumbnail(folder.write("a.zip", package.bytes())),
            std::nullopt);
  EXPECT_EQ(PackageThumbnailExtractor::embeddedThumbnail(*Url::parse("https://example.com/a.3mf")),
            std::nullopt);
  EXPECT_EQ(
      PackageThumbnailExtractor::isMetadataThumbnail(folder.write("b.3mf", cubePackage().bytes())),
      std::nullopt);
  // Once the extension fits, a file that cannot be opened as a zip is an error and not an empty
  // result. The same holds for a path where no file exists.
  EXPECT_THROW(PackageThumbnailExtractor::embeddedThumbnail(folder.write("c.3mf", "not a zip")),
               zip::ZipError);
  EXPECT_THROW(PackageThumbnailExtractor::embeddedThumbnail(
                   Url::fromLocalPath(folder.path() / "missing.3mf")),
               zip::ZipError);
}

}  // namespace
}  // namespace vf
