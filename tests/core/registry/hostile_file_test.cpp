// Hostile files of every format, loaded as the viewer loads them: each ends with its error or
// its scene, never a crash, a hang or unbounded memory (the sanitizer preset runs this too).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/registry/scene_builder.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "core/viewer/markdown.h"
#include "core/viewer/model_colors.h"
#include "platform/image/decoder.h"
#include "platform/image/png_writer.h"
#include "tests/core/viewer/mesh_fixtures.h"
#include "tests/platform/zip/raw_zip.h"

namespace vf {
namespace {

// The size is passed along, so zero bytes inside an archive or picture don't end the string early.
std::string text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A 3MF package of the standard members around the given root model member, and others.
std::string package(zip::testing::RawMember model,
                    std::vector<zip::testing::RawMember> others = {}) {
  using zip::testing::storedMember;
  // The relationships member points at /3D/3dmodel.model, so the model handed in has to carry the
  // name 3D/3dmodel.model to be found as the root model.
  std::vector<zip::testing::RawMember> members = {
      storedMember(
          "[Content_Types].xml",
          R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>)"),
      storedMember(
          "_rels/.rels",
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Target="/3D/3dmodel.model" Id="r0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>)"),
      std::move(model)};
  for (auto& other : others)
    members.push_back(std::move(other));
  return text(zip::testing::writeRawZip(members));
}

const char* const kCore = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";

// 60 objects of 60 components each under 60 build items: 216 000 instances of one triangle.
std::string instancingModel() {
  // Object 1 is the single triangle on which the two levels of components and the build items are
  // stacked.
  std::string xml = std::string("<model xmlns=\"") + kCore + "\" unit=\"millimeter\"><resources>" +
                    "<object id=\"1\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" "
                    "z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/>"
                    "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles>"
                    "</mesh></object>";
  xml += "<object id=\"2\" type=\"model\"><components>";
  // The last three of the twelve transform numbers are the translation, so object 2 is a row of 60
  // triangles along x.
  for (int i = 0; i < 60; ++i)
    xml +=
        "<component objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 " + std::to_string(i) + " 0 0\"/>";
  xml += "</components></object><object id=\"3\" type=\"model\"><components>";
  // Object 3 repeats that row 60 times along y, which makes 60 × 60 = 3600 triangles.
  for (int i = 0; i < 60; ++i)
    xml +=
        "<component objectid=\"2\" transform=\"1 0 0 0 1 0 0 0 1 0 " + std::to_string(i) + " 0\"/>";
  xml += "</components></object></resources><build>";
  // The 60 items stack object 3 along z. Only 180 references are written in the file, yet they
  // expand to 3600 × 60 = 216 000 triangles.
  for (int i = 0; i < 60; ++i)
    xml += "<item objectid=\"3\" transform=\"1 0 0 0 1 0 0 0 1 0 0 " + std::to_string(i) + "\"/>";
  return xml + "</build></model>";
}

// Circles with a dashed line type and a radius of 1e300, centred at x = 0 to 2320. Each
// circumference is about 6.3e300 units, a length no reader could walk dash by dash. The file is
// expected to load all the same.
std::string hugeCircles() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 2321; ++i)
    dxf += "0\nCIRCLE\n8\n0\n6\nDASHED\n10\n" + std::to_string(i) + "\n20\n0\n40\n1e300\n";
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

struct HostileFile {
  const char* name;  // the file name, whose extension picks the reader
  // A function rather than a string, so the bytes of a case are made when its turn comes and the
  // large ones don't all sit in memory together.
  std::function<std::string()> bytes;
  bool loads;  // a scene, rather than an error
};

// The table pairs each file with the outcome expected of it. Some cases declare far more data than
// they hold, some unpack or multiply into far more than their size, and others break the syntax of
// their format.
std::vector<HostileFile> hostileFiles() {
  using zip::testing::repeatedDeflatedMember;
  using zip::testing::storedMember;
  // The lambdas below capture this by value, because they are called after this function has
  // returned and a reference would dangle.
  const std::string modelStart = std::string("<model xmlns=\"") + kCore + "\">";
  return {
      {"empty.stl", [] { return std::string(); }, false},
      {"count.stl",
       [] {
         // A binary STL starts with an 80-byte header and a 4-byte count, so these 84 bytes end
         // exactly where the first triangle would begin.
         std::string stl(84, '\0');
         // At 50 bytes a triangle the declared count stands for about 215 GB, so memory can't be
         // reserved on the strength of the count alone.
         std::memset(stl.data() + 80, 0xff, 4);  // 4 294 967 295 triangles declared, none there
         return stl;
       },
       false},
      {"unterminated.stl", [] { return std::string("solid x\nfacet normal 0 0 1\nouter loop\n"); },
       false},
      {"indices.obj", [] { return std::string("v 0 0 0\nf 1 2 99999999999\nf -5 -6 -7\n"); },
       false},
      {"counts.ply",
       [] {
         // Three floats for each of 4 000 000 000 vertices would be 48 GB, and nothing follows the
         // header.
         return std::string(
             "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float "
             "x\nproperty float y\nproperty float z\nend_header\n");
       },
       false},
      {"garbage.asc", [] { return std::string("\x01\x02 nan inf\n1e999 2 3\n", 20); }, true},
      {"circles.dxf", hugeCircles, true},
      {"bomb.3mf",
       [=] {
         // The shift is done in 64 bits: 3 · 2^30 is 3 221 225 472, which doesn't fit an int.
         return package(repeatedDeflatedMember("3D/3dmodel.model", modelStart, ' ', 3ull << 30));
       },
       false},
      {"lying-bomb.3mf",
       [=] {
         auto model = repeatedDeflatedMember("3D/3dmodel.model", modelStart, '\n', 1'900'000'000);
         // The member now claims 4096 bytes, so a check of the declared size by itself would let
         // it through. The limit has to hold against the bytes actually unpacked.
         model.declaredSize = 4096;
         return package(std::move(model));
       },
       false},
      {"instances.3mf", [] { return package(storedMember("3D/3dmodel.model", instancingModel())); },
       false},
      {"duplicate.3mf",
       [=] {
         // The closing bracket is cut off the start tag so that further attributes can be added to
         // it. Giving unit twice makes the XML not well-formed.
         return package(storedMember(
             "3D/3dmodel.model",
             modelStart.substr(0, modelStart.size() - 1) + " unit=\"mm\" unit=\"inch\"/>"));
       },
       false},
      {"entities.3mf",
       [=] {
         // Expanded, b would be 6 × 10 = 60 characters, so this case tries entity declarations as
         // such and not a large expansion.
         return package(storedMember(
             "3D/3dmodel.model",
             "<!DOCTYPE model [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" +
                 modelStart + "&b;</model>"));
       },
       false},
  };
}

// Writes each file under its own name, since the extension picks the reader, and loads it through
// SceneBuilder. A failure counts as handled when it arrives as an Error with a description;
// another type of exception escapes the handler and fails the test.
TEST(HostileFiles, EveryFileEndsWithItsErrorOrItsScene) {
  testing::TempFolder folder;
  for (const HostileFile& file : hostileFiles()) {
    SCOPED_TRACE(file.name);
    const Url url = folder.write(file.name, file.bytes());
    // Both results are reset for each file, so an error text from one case can't satisfy the next.
    bool loaded = false;
    std::string error;
    try {
      const SceneLoadResult result =
          SceneBuilder::loadSceneNow(url, ColorMode::fullColor, modelColors(url));
      loaded = result.scene != nullptr;
    } catch (const Error& failure) {
      error = failure.localizedDescription();
    }
    EXPECT_EQ(loaded, file.loads) << error;
    if (!file.loads) {
      // This also catches a load that returns a null scene without throwing, since the error text
      // is then still empty.
      EXPECT_FALSE(error.empty());
    }
  }
}

// Pictures are read from files as 3MF thumbnails (the file manager's thumbnailer shows them).
// A PNG of one chunk: the signature, IHDR, the chunks given and IEND, every CRC true.
std::string pngChunk(std::string_view kind, const std::string& data) {
  std::string chunk;
  // The length goes first, highest byte first, and counts the data alone. The 13 bytes of IHDR
  // give 00 00 00 0D.
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk += static_cast<char>((data.size() >> shift) & 0xFF);
  std::string body = std::string(kind) + data;
  // The checksum covers the chunk type and the data but not the length, which is why those two are
  // joined in body first.
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  chunk += body;
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk += static_cast<char>((crc >> shift) & 0xFF);
  return chunk;
}

// Highest byte first, as PNG stores its integers: 4000 becomes 00 00 0F A0.
std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The header data is two 4-byte sizes and five more bytes: 8 bits a channel, colour type 6 for
// RGBA, and three zeros. The explicit length 5 keeps those zeros in the string. The idat argument
// is written as given, so it must already be zlib data if the picture is to decode.
std::string pngOf(std::uint32_t width, std::uint32_t height, const std::string& idat) {
  return "\x89PNG\r\n\x1a\n" +
         pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5)) +
         pngChunk("IDAT", idat) + pngChunk("IEND", "");
}

// 4000 × 4000 transparent pixels (64 MB decoded) from a few kilobytes of zlib data.
std::string zeroPixelsPNG() {
  constexpr std::uint32_t side = 4000;
  // Each row is one filter byte and 4000 × 4 colour bytes, 16 001 in all, so the buffer holds 64
  // 004 000 bytes. A zero filter byte means the row is stored unfiltered.
  const std::string rows(static_cast<std::size_t>(side) * (side * 4 + 1), '\0');
  std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
  // On entry this is the room available, and compress2 replaces it with the bytes written, to
  // which the string is then cut.
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
  packed.resize(packedSize);
  return pngOf(side, side, packed);
}

std::string smallPNG() {
  image::Image picture;
  picture.width = 2;
  picture.height = 2;
  // 2 × 2 pixels of four channels take 16 bytes.
  picture.pixels.assign(16, 0x80);
  return text(image::encodePNG(picture));
}

struct HostilePicture {
  const char* name;
  std::function<std::string()> bytes;
  // True for a picture within the thumbnail limits, false where the decoder must give nothing.
  bool decodes;
};

std::vector<HostilePicture> hostilePictures() {
  // The huge header asks for 100 000 × 100 000 pixels, 40 GB at four bytes each. The truncated
  // file keeps 40 bytes: 8 of signature, 25 of IHDR and 7 of the chunk after it.
  return {
      {"small.png", smallPNG, true},
      {"zero-pixels.png", zeroPixelsPNG, true},
      {"huge-header.png", [] { return pngOf(100000, 100000, std::string(16, '\0')); }, false},
      {"truncated.png", [] { return smallPNG().substr(0, 40); }, false},
      {"huge-screen.gif",
       [] {
         // A 65535 × 65535 screen with a global palette of two colours, and no frame.
         return std::string("GIF89a\xff\xff\xff\xff\x80\0\0\0\0\0\xff\xff\xff;", 20);
       },
       false},
      {"huge-canvas.webp",
       [] {
         // An extended WebP header declaring a 16 777 216 × 16 777 216 canvas, and no image.
         return std::string("RIFF\x16\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\xff\xff\xff\xff\xff\xff", 30);
       },
       false},
  };
}

TEST(HostileFiles, EveryEmbeddedPictureEndsWithItsPictureOrNone) {
  testing::TempFolder folder;
  // The model is empty, as the picture beside it is what this test looks at.
  const std::string model =
      std::string("<model xmlns=\"") + kCore + "\"><resources/><build/></model>";
  for (const HostilePicture& picture : hostilePictures()) {
    SCOPED_TRACE(picture.name);
    const std::string bytes = picture.bytes();
    // Every picture is stored as plate_1.png, the GIF and the WebP too, so the member's name
    // doesn't tell the format.
    const Url url = folder.write(
        std::string(picture.name) + ".3mf",
        package(
            zip::testing::storedMember("3D/3dmodel.model", model),
            {zip::testing::deflatedMember("Metadata/plate_1.png", zip::testing::bytesOf(bytes))}));
    const auto found = PackageThumbnailExtractor::embeddedThumbnail(url);
    // The bytes must be found for the broken pictures as well: extraction hands them over, and it
    // is the decoding below that accepts or refuses them.
    ASSERT_TRUE(found.has_value());
    const auto decoded = image::decodeImage(found->bytes, image::DecodeLimits::thumbnail());
    EXPECT_EQ(decoded.has_value(), picture.decodes);
  }
}

// Markdown comes from files' text (release notes, descriptions): any text ends, and its plain
// text stays within a small multiple of the input.
TEST(HostileFiles, HostileMarkdownEndsWithBoundedText) {
  // Each text strains one construct: brackets, quotes, a link cut short, emphasis, a table, nested
  // lists, a code span and a tag. The longer ones punish a parser that recurses for each level or
  // scans again from each opener.
  const std::vector<std::string> texts = {
      std::string(100000, '['),
      std::string(50000, '>') + " deep",
      "[](",
      [] {
        std::string t;
        // Two kinds of emphasis mark alternate over 60 000 characters.
        for (int i = 0; i < 20000; ++i)
          t += "*a_";
        return t;
      }(),
      "|" + std::string(20000, '|') + "\n|" + std::string(20000, '-') + "|\n",
      [] {
        std::string t;
        // Item i is indented by 2i spaces, down to 3998, so the 2000 items make about 4 MB of
        // input, nearly all of it spaces.
        for (int i = 0; i < 2000; ++i)
          t += std::string(static_cast<std::size_t>(2 * i), ' ') + "- x\n";
        return t;
      }(),
      std::string(100000, '`') + "x",
      "<" + std::string(100000, 'a') + ">",
  };
  for (const std::string& markdown : texts) {
    const auto styled = asMarkdown(markdown);
    // The added 16 gives short inputs some slack: the three characters of the cut link may give up
    // to 28. The message shows just the start of the text.
    EXPECT_LE(styled.plainText().size(), 4 * markdown.size() + 16) << markdown.substr(0, 16);
  }
}

}  // namespace
}  // namespace vf
