// Part names, image signatures, the root relationships and the model metadata of the
// thumbnail search.
#include <gtest/gtest.h>

#include "core/threemf/model_metadata_pictures.h"
#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/zip/zip_archive.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace vf {
namespace {

using threemf::PackageRelationship;

// A ".." takes away the segment before it and has no effect once the root is reached:
// "/a/b/../../.." loses "b", then "a", and the third step finds nothing, which leaves "/". Empty
// text gives "/" too, so a normalised name is not empty in these cases.
TEST(PackagePartNamesTest, Normalisation) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/Metadata/plate_1.png", "/Metadata/plate_1.png"},
      {"Metadata/plate_1.png", "/Metadata/plate_1.png"},  // a leading "/" is added
      {"Metadata/../Metadata/plate_1.png", "/Metadata/plate_1.png"},
      {"\\Metadata\\plate_1.png", "/Metadata/plate_1.png"},  // backslashes read as slashes
      {"/a/./b/", "/a/b"},                                   // "." dropped, no trailing "/"
      {"//a//b", "/a/b"},                                    // empty segments dropped
      {"/../../x.png", "/x.png"},                            // nothing above the root
      {"/a/b/../../..", "/"},
      {"", "/"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(PackageThumbnailExtractor::normalizedPartName(text), expected) << text;
  }
}

// A relative target starts from the folder of its source part, not from the part itself. For
// "../Metadata/a.png" and "/3D/3dmodel.model" the folder is "/3D", ".." goes back to the root, and
// the result is "/Metadata/a.png".
TEST(PackagePartNamesTest, Resolution) {
  struct Case {
    // A missing source is a valid case and means the package root, while a missing or an empty
    // target gives no part name.
    std::optional<std::string_view> target, source;
    std::optional<std::string> expected;
  };
  // A target with "://" in it names something outside the package and must not turn into a part
  // name. The last row checks this where the text starts with backslashes and the "://" comes
  // later on.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"", "/3D/3dmodel.model", std::nullopt},
      {"thumb.png", "/3D/3dmodel.model", "/3D/thumb.png"},          // beside the source part
      {"/Metadata/a.png", "/3D/3dmodel.model", "/Metadata/a.png"},  // absolute stays
      {"../Metadata/a.png", "/3D/3dmodel.model", "/Metadata/a.png"},
      {"./sub/../a.png", "/3D/Objects/o.model", "/3D/Objects/a.png"},
      {"a.png", "3dmodel.model", "/a.png"},                             // a source at the root
      {"Metadata/plate_1.png", std::nullopt, "/Metadata/plate_1.png"},  // relative to the root
      {"Metadata\\plate_1.png", std::nullopt, "/Metadata/plate_1.png"},
      {"http://example.com/a.png", std::nullopt, std::nullopt},  // external
      {"file://a.png", "/3D/3dmodel.model", std::nullopt},
      {"\\\\host/x://y.png", std::nullopt, std::nullopt},
  };
  // An optional cannot be streamed itself, so the message shows "(none)" where a value is absent.
  for (const Case& c : cases) {
    EXPECT_EQ(PackageThumbnailExtractor::resolvePartName(c.target, c.source), c.expected)
        << c.target.value_or("(none)") << " from " << c.source.value_or("(none)");
  }
}

// The folder may stand at any depth, but it has to match as a whole segment with something after
// it. "/Metadata" is itself the last segment and "/MetadataX" only begins alike, so both are
// refused.
TEST(PackagePartNamesTest, MetadataFolderInAnyCase) {
  EXPECT_TRUE(PackageThumbnailExtractor::isMetadataPartName("/Metadata/plate_1.png"));
  EXPECT_TRUE(PackageThumbnailExtractor::isMetadataPartName("/3D/METADATA/x.png"));
  EXPECT_FALSE(PackageThumbnailExtractor::isMetadataPartName("/Thumbnails/thumbnail.png"));
  EXPECT_FALSE(PackageThumbnailExtractor::isMetadataPartName("/Metadata"));
  EXPECT_FALSE(PackageThumbnailExtractor::isMetadataPartName("/MetadataX/a.png"));
}

TEST(PackageImageSignatureTest, FirstMatchWins) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the literal's full length. Without it, the RIFF rows would end at their
  // first zero byte and the WebP checks would see four bytes.
  const std::pair<std::string_view, bool> cases[] = {
      {""sv, false},
      {"\x89PNG"sv, true},
      {"\x89PN"sv, false},
      {"\xFF\xD8\xFF\xE0"sv, true},
      {"\xFF\xD8"sv, false},
      {"GIF89a"sv, true},
      {"GIF8"sv, true},              // the four letters are enough
      {"RIFF\0\0\0\0WEB"sv, false},  // 11 bytes are too few for WebP
      {"RIFF\0\0\0\0WEBP"sv, true},
      {"RIFF\0\0\0\0WAVE"sv, false},
      {"<?xml version"sv, false},
  };
  for (const auto& [bytes, expected] : cases) {
    // The characters are viewed as bytes without a copy. A failure reports the length because the
    // contents are partly unprintable.
    EXPECT_EQ(PackageThumbnailExtractor::looksLikeImage(std::as_bytes(std::span(bytes))), expected)
        << bytes.size() << " bytes";
  }
}

TEST(PackageRelationshipsTest, EveryCompleteRelationshipInOrder) {
  const auto relationships = threemf::parsePackageRelationships(
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Type="t1" Target="/a.png" Id="r0"/>)"
      R"(<Relationship Type="t2" Id="r1"/>)"            // no target
      R"(<r:Relationship Type="t3" Target="/c.png"/>)"  // names compared as written
      R"(<Other Type="t4" Target="/d.png"/>)"
      R"(<Relationship Type="t1" Target="/e.png"><x/></Relationship>)"
      R"(<Relationship Type="t5" Target="/f.png"/><broken)");  // breaks off after f
  // Two entries share the type "t1" on purpose: the order of the list decides which target the
  // lookup below returns. "/f.png" is kept because its element was complete before the markup
  // broke off.
  const std::vector<PackageRelationship> expected = {
      {"t1", "/a.png"}, {"t1", "/e.png"}, {"t5", "/f.png"}};
  EXPECT_EQ(relationships, expected);
  EXPECT_EQ(threemf::relationshipTarget("t1", relationships), "/a.png");  // the first one
  // Types are compared with their case, so "T1" does not find "t1".
  EXPECT_EQ(threemf::relationshipTarget("T1", relationships), std::nullopt);
  // Text that cannot be parsed gives an empty list and no exception.
  EXPECT_TRUE(threemf::parsePackageRelationships("not xml at all").empty());
}

TEST(ModelMetadataTest, ValuesUpToTheResources) {
  // Text inside a nested element counts towards the value, so "a", "c" and "d" join to "acd".
  // "Inside" lies behind the start of the resources, where reading has already stopped.
  const auto values = threemf::parseModelMetadata(
      "<model xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
      "<metadata name=\"Thumbnail\">\n  thumb.png \n</metadata>"
      "<metadata name=\"Title\">first</metadata>"
      "<metadata name=\"Title\">second</metadata>"  // a later value replaces
      "<metadata name=\"Empty\">  \n </metadata>"   // empty after trimming: left out
      "<metadata>nameless</metadata>"
      "<metadata name=\"Nested\">a<b>c</b>d</metadata>"
      "<resources><metadata name=\"Inside\">x</metadata></resources></model>");
  const std::map<std::string, std::string> expected = {
      {"Thumbnail", "thumb.png"}, {"Title", "second"}, {"Nested", "acd"}};
  EXPECT_EQ(values, expected);

  // A document that breaks off keeps the values completed before.
  const auto cut =
      threemf::parseModelMetadata("<model><metadata name=\"A\">1</metadata><metadata name=\"B\">2");
  // "B" has its text but no end tag, so it does not count as completed.
  EXPECT_EQ(cut, (std::map<std::string, std::string>{{"A", "1"}}));
  // A prefixed resources element ends the reading as well.
  const auto prefixed = threemf::parseModelMetadata(
      "<c:model xmlns:c=\"u\"><c:resources/><metadata name=\"A\">1</metadata></c:model>");
  EXPECT_TRUE(prefixed.empty());
}

TEST(ModelMetadataTest, PicturesInNameOrderBesideTheModelPart) {
  const std::map<std::string, std::string> metadata = {
      {"ProfileCover", "/Metadata/profile.png"},
      {"Thumbnail_Small", "small.png"},
      {"Thumbnail", "https://example.com/t.png"},  // external: left out
      {"Title", "t.png"},                          // not a picture name
  };
  // This is not the order of the metadata keys, where "ProfileCover" precedes "Thumbnail_Small".
  // It agrees with the order of the resolved part names, as "/3D" sorts before "/Metadata".
  const std::vector<std::string> expected = {"/3D/small.png", "/Metadata/profile.png"};
  EXPECT_EQ(threemf::metadataPictureNames(metadata, "/3D/3dmodel.model"), expected);
}

TEST(ModelMetadataTest, HeadOfALargeModelPartOnly) {
  // Two megabytes of mesh after the metadata.
  std::string model = threemf::testing::cubeModelWithMetadata({{"Thumbnail", "thumb.png"}});
  const std::string filler = "<object id=\"9\" type=\"other\"/>\n";
  std::string padding;
  while (padding.size() < (std::size_t{2} << 20))
    padding += filler;
  // The padding goes before the closing tag, so the opening resources tag stays near the start and
  // the bulk lies behind it.
  model.insert(model.find("</resources>"), padding);
  threemf::testing::PackageWriter package;
  package.model(model);
  const std::string other = "<model><metadata name=\"A\">1</metadata></model>";
  package.part("3D/other.model", other);
  auto archive = zip::ZipArchive::fromBytes(package.shared());

  const auto head = threemf::readModelHead(archive, "/3D/3dmodel.model");
  ASSERT_TRUE(head.has_value());
  EXPECT_LT(head->size(), std::size_t{256} << 10);
  // The head has to reach the opening resources tag, since metadata may stand anywhere before it.
  EXPECT_NE(head->find("<resources"), std::string::npos);
  EXPECT_EQ(threemf::parseModelMetadata(*head).at("Thumbnail"), "thumb.png");
  // The size of the head alone would not show whether the whole part had been unpacked first, so
  // the bytes read are limited too. The check comes before the reads of the other part.
  EXPECT_LT(archive.totalBytesRead(), std::uint64_t{256} << 10);

  // Without resources the whole part is read, up to the cap.
  EXPECT_EQ(threemf::readModelHead(archive, "3D/other.model"), other);
  // The cap counts bytes and may cut through a tag: ten bytes here are "<model><me".
  EXPECT_EQ(threemf::readModelHead(archive, "3D/other.model", 10)->size(), 10u);
  // A missing part gives no value, which callers can tell from an empty text.
  EXPECT_EQ(threemf::readModelHead(archive, "/3D/missing.model"), std::nullopt);
}

}  // namespace
}  // namespace vf
