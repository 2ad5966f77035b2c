/*
 * Checks what PLYParser::parseHeader makes of header text: where the body starts, which format and
 * counts apply, which property fills which role, how wide the face list fields are, and which
 * error a bad header raises. The tests pass literal text through the header helper and compare
 * fields of the returned ParsedHeader, or catch PLYParseError. No body is decoded here. The
 * offsets and widths matter because the body readers receive this header together with the same
 * bytes and depend on it to find their data.
 */
#include <gtest/gtest.h>

#include "core/meshes/ply/ply_parser.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using testing::bytesOf;
using testing::plyHeader;
using ScalarType = PLYParser::Property::ScalarType;

// The byte vector is a temporary that ends with the call; the tests work on the returned value
// alone.
PLYParser::ParsedHeader header(std::string_view text) {
  return PLYParser::parseHeader(bytesOf(text));
}

TEST(PLYHeaderTest, BodyStartsAfterOneLineEnd) {
  const std::string start = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n";
  // The position of the marker itself. "end_header" is 10 bytes, so the expected offsets are 10
  // plus the length of the line end: 2 for CR LF, 1 for LF, 0 when the body follows directly.
  const auto marker = static_cast<std::int64_t>(start.size());
  EXPECT_EQ(header(start + "end_header\r\n0\n").bodyOffset, marker + 12);
  EXPECT_EQ(header(start + "end_header\n0\n").bodyOffset, marker + 11);
  EXPECT_EQ(header(start + "end_header0\n").bodyOffset, marker + 10);
  // Only one line end is skipped: a blank line after the marker belongs to the body.
  EXPECT_EQ(header(start + "end_header\n\n0\n").bodyOffset, marker + 11);
}

TEST(PLYHeaderTest, FailuresAndTheirMessages) {
  using Case = PLYParseError::Case;
  struct Row {
    const char* what;
    std::string text;
    Case expected;
  };
  // A count that cannot be read as a whole number in range is an invalid header: "1e3" is not
  // taken as 1 or 1000, and twenty nines exceed 64 bits. A count that reads well but is zero or
  // negative, or a missing vertex element, gives noVertices instead.
  const Row rows[] = {
      {"no marker", "ply\nformat ascii 1.0\nelement vertex 1\n", Case::invalidHeader},
      {"shorter than the marker", "ply", Case::invalidHeader},
      {"first line is not ply", "format ascii 1.0\nelement vertex 1\nend_header\n",
       Case::invalidHeader},
      {"blank first line", "\nply\nelement vertex 1\nend_header\n", Case::invalidHeader},
      {"format without word", plyHeader({"format", "element vertex 1"}), Case::invalidHeader},
      {"count not a number", plyHeader({"element vertex x"}), Case::invalidHeader},
      {"count with exponent", plyHeader({"element vertex 1e3"}), Case::invalidHeader},
      {"count overflows", plyHeader({"element vertex 99999999999999999999"}), Case::invalidHeader},
      {"element without count", plyHeader({"element vertex"}), Case::invalidHeader},
      {"big endian", plyHeader({"format binary_big_endian 1.0", "element vertex 1"}),
       Case::unsupportedFormat},
      {"zero vertices", plyHeader({"element vertex 0", "element face 1"}), Case::noVertices},
      {"no vertex element", plyHeader({"element face 3"}), Case::noVertices},
      {"negative vertex count", plyHeader({"element vertex -4"}), Case::noVertices},
  };
  for (const auto& row : rows) {
    try {
      header(row.text);
      // Reached only when parsing did not throw. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << row.what << ": accepted";
    } catch (const PLYParseError& error) {
      EXPECT_EQ(error.errorCase(), row.expected) << row.what;
    }
  }
  // The "big endian" row above already requires this header to throw; this block looks at the
  // details the error carries.
  try {
    header(plyHeader({"format binary_big_endian 1.0", "element vertex 1"}));
  } catch (const PLYParseError& error) {
    // The error keeps the format word from the file, and the message quotes it.
    EXPECT_EQ(error.formatWord(), "binary_big_endian");
    EXPECT_EQ(error.localizedDescription(),
              "Unsupported PLY format \"binary_big_endian\". Only ASCII and binary little-endian "
              "are supported.");
  }
  EXPECT_EQ(PLYParseError::invalidHeader().localizedDescription(),
            "The PLY file has an invalid or missing header.");
  EXPECT_EQ(PLYParseError::noVertices().localizedDescription(),
            "The PLY file contains no vertex data.");
}

TEST(PLYHeaderTest, FormatAndCounts) {
  // The version number after the format word may be missing.
  EXPECT_EQ(header(plyHeader({"format ascii", "element vertex 1"})).format,
            PLYParser::Format::ascii);
  // Without a format line the body counts as ASCII, which lets other tests leave that line out.
  EXPECT_EQ(header(plyHeader({"element vertex 1"})).format, PLYParser::Format::ascii);
  // The later of two format lines wins.
  EXPECT_EQ(
      header(plyHeader({"format ascii 1.0", "format binary_little_endian 1.0", "element vertex 1"}))
          .format,
      PLYParser::Format::binaryLittle);

  const auto h = header(plyHeader(
      {"comment made by hand", "obj_info anything", "element vertex +12", "element face -1"}));
  // The leading plus sign is accepted, and the comment and obj_info lines have no effect.
  EXPECT_EQ(h.vertexLayout.count, 12);
  EXPECT_FALSE(h.faceLayout.has_value());  // a negative face count means no faces

  // A repeated vertex element replaces the count and adds its properties.
  const auto repeated = header(
      plyHeader({"element vertex 3", "property float x", "element vertex 5", "property float y"}));
  EXPECT_EQ(repeated.vertexLayout.count, 5);
  EXPECT_EQ(repeated.vertexLayout.properties.size(), 2u);
  // Role indices count through the merged property list: x from the first declaration is 0, y from
  // the second is 1.
  EXPECT_EQ(repeated.vertexLayout.yi, 1);
  // The repeat does not add a second element, so the body readers meet the vertices once.
  EXPECT_EQ(repeated.elements.size(), 1u);
}

TEST(PLYHeaderTest, PropertyTypesAndRoles) {
  const auto h = header(plyHeader({
      "element vertex 1",
      "property double x",
      "property int64 stamp",
      "property int8 y",
      "property float z",
      "property list uchar int ring",
      "property float diffuse_red",
      "property uchar r",
      "property uchar g",
      "property uchar blue",
      "property float nx",
  }));
  // The indices below are positions among all ten properties, counting the one of unknown type and
  // the list. Leaving either out would shift the later roles.
  const auto& layout = h.vertexLayout;
  ASSERT_EQ(layout.properties.size(), 10u);
  EXPECT_EQ(layout.properties[0].type, ScalarType::float64);
  EXPECT_FALSE(layout.properties[1].type.has_value());  // keeps its place, width unknown
  EXPECT_TRUE(layout.properties[4].isList);
  EXPECT_EQ(layout.xi, 0);
  EXPECT_EQ(layout.yi, 2);
  EXPECT_EQ(layout.zi, 3);
  EXPECT_EQ(layout.ri, 6);  // "r" wins over "diffuse_red", whatever the order
  EXPECT_EQ(layout.gi, 7);
  EXPECT_EQ(layout.bi, 8);
  // The type is taken from the chosen red, the uchar "r", and not from the float "diffuse_red"
  // that lost to it.
  EXPECT_FALSE(layout.colorIsFloat);
  EXPECT_EQ(layout.nxi, 9);
  // A role that no property fills is -1.
  EXPECT_EQ(layout.nyi, -1);
  EXPECT_TRUE(layout.hasListProperty);

  EXPECT_TRUE(
      header(plyHeader({"element vertex 1", "property float red"})).vertexLayout.colorIsFloat);
}

TEST(PLYHeaderTest, FaceListWidths) {
  struct Row {
    const char* list;
    int countWidth;
    int indexWidth;
  };
  // Widths are in bytes and come from the two type words of the list: ushort gives 2 and float64
  // gives 8. The default count width seen in the last row is 1.
  const Row rows[] = {
      {"property list uchar int vertex_indices", 1, 4},
      {"property list ushort ushort vertex_index", 2, 2},
      {"property list int uchar vertex_indices", 4, 1},
      {"property list uint8 float64 vertex_indices", 1, 8},
      {"property list int128 int vertex_indices", 1, 4},  // an unknown word keeps the default
  };
  for (const auto& row : rows) {
    // The flags property comes first so that the index list stands at position 1 and not at 0.
    const auto h = header(plyHeader({"element vertex 3", "property float x", "element face 1",
                                     "property uchar flags", row.list}));
    ASSERT_TRUE(h.faceLayout.has_value()) << row.list;
    EXPECT_EQ(h.faceLayout->countByteWidth, row.countWidth) << row.list;
    EXPECT_EQ(h.faceLayout->indexByteWidth, row.indexWidth) << row.list;
    EXPECT_EQ(h.faceLayout->listIndex, 1) << row.list;
  }
  // The index list is the one named for vertex indices, wherever it stands.
  const auto wedges = header(
      plyHeader({"element vertex 3", "property float x", "element face 1",
                 "property list uchar float texcoord", "property list ushort int vertex_indices"}));
  // texcoord is a list as well and comes first, so taking the first list found would give index 0
  // and a count width of 1.
  EXPECT_EQ(wedges.faceLayout->listIndex, 1);
  EXPECT_EQ(wedges.faceLayout->countByteWidth, 2);
}

TEST(PLYHeaderTest, TextForms) {
  // A byte-order mark, CR LF line ends, blanks around words and Latin-1 bytes in comments.
  const std::string text =
      "\xEF\xBB\xBFply\r\n format  ascii 1.0\t\r\ncomment caf\xE9\r\nelement vertex 2\r\n"
      "end_header\r\n";
  // The byte E9 before a CR is not valid UTF-8, so the byte-order mark must be dropped even when
  // the header as a whole does not decode as UTF-8.
  const auto h = header(text);
  EXPECT_EQ(h.vertexLayout.count, 2);
  // The offset counts raw bytes, including the three of the byte-order mark. The text ends with
  // the header, so it equals the full size.
  EXPECT_EQ(h.bodyOffset, static_cast<std::int64_t>(text.size()));

  // In a Latin-1 header the byte 0x85 (NEL) ends a line.
  const auto latin1 = header(
      "ply\x85"
      "element vertex 4\x85"
      "comment \xFF\nend_header\n");
  // The byte FF never occurs in UTF-8, which makes this header Latin-1. The literal is split after
  // each \x85 because the next letters, e and c, are hex digits and would be read into the escape.
  EXPECT_EQ(latin1.vertexLayout.count, 4);
}

}  // namespace
}  // namespace vf
