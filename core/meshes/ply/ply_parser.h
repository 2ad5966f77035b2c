#pragma once
// PLY files (the polygon file format): the header, then an ASCII or a binary little-endian
// body, into vertex columns, triangle indices, the bounds of the positions and whether any
// vertex has a normal or a colour. Works on bytes only; every caller (the PLY loader and
// thumbnail, the laser projects' embedded models) calls parseHeader() and then the body reader
// of the header's format with the same bytes.
//
// Untrusted input: declared counts are hints bounded by the bytes present, elements the
// reader does not use are skipped by their real size, and the body readers never fail.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/meshes/ply/ply_parse_error.h"
#include "platform/scene/geometry.h"
#include "platform/scene/math.h"

namespace vf {

// One vertex as read. Without a normal it has (0, 0, 1), without a colour (1, 1, 1).
struct PLYVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 1;
  float r = 1, g = 1, b = 1;  // nominally 0 to 1
  bool hasNormal = false;
  bool hasColor = false;

  friend bool operator==(const PLYVertex&, const PLYVertex&) = default;
};

struct PLYParser {
  enum class Format { ascii, binaryLittle };

  struct Property {
    enum class ScalarType { int8, uint8, int16, uint16, int32, uint32, float32, float64 };

    // "char"/"int8", "uchar"/"uint8", "short"/"int16", "ushort"/"uint16", "int"/"int32",
    // "uint"/"uint32", "float"/"float32", "double"/"float64", compared exactly; else none.
    static std::optional<ScalarType> scalarType(std::string_view typeName);
    static int byteWidth(ScalarType type);

    std::string name;
    // The scalar's type, or a list's item type; none for a type word outside the table (the
    // property keeps its place, but its width in a binary body is unknown).
    std::optional<ScalarType> type;
    bool isList = false;
    std::optional<ScalarType> countType;  // lists only

    // Width in bytes of a scalar of known type; 0 otherwise.
    int scalarWidth() const { return !isList && type ? byteWidth(*type) : 0; }

    friend bool operator==(const Property&, const Property&) = default;
  };

  // An element of the header with every property in header order. Repeated "vertex" and
  // "face" declarations are merged into the first: the last count holds, properties add up.
  struct Element {
    std::string name;
    std::int64_t count = 0;  // negative counts are read as 0
    std::vector<Property> properties;
  };

  // The vertex element and the property index of each role (-1 when absent). Roles are taken
  // from scalar properties of a known type only.
  struct VertexLayout {
    VertexLayout() = default;
    // Finds the roles by name: "x", "y", "z", "nx", "ny", "nz"; red "red", "r",
    // "diffuse_red" (the first name present decides), green and blue alike.
    VertexLayout(std::int64_t count, std::vector<Property> properties);

    std::int64_t count = 0;
    std::vector<Property> properties;
    std::int64_t xi = -1, yi = -1, zi = -1;
    std::int64_t nxi = -1, nyi = -1, nzi = -1;
    std::int64_t ri = -1, gi = -1, bi = -1;
    bool colorIsFloat = false;  // red is float32 or float64
    bool hasListProperty = false;
  };

  struct FaceLayout {
    std::int64_t count = 0;
    int countByteWidth = 1;  // of the vertex-index list's count in a binary body
    int indexByteWidth = 4;  // of each vertex index in a binary body
    // Index into the face element's properties of the vertex-index list: the first list
    // named "vertex_indices" or "vertex_index", else the first list; -1 without a list.
    std::int64_t listIndex = -1;
  };

  struct ParsedHeader {
    Format format = Format::ascii;
    VertexLayout vertexLayout;
    std::optional<FaceLayout> faceLayout;  // absent unless the face count is positive
    std::int64_t bodyOffset = 0;           // from the first byte of the data
    std::vector<Element> elements;         // in header order, for walking the body
  };

  // The vertices as columns that geometry sources share without copying: positions (x, y, z),
  // normals (nx, ny, nz) and colours (r, g, b, 1), 32-bit floats, one vector per vertex.
  struct ParsedBody {
    std::int64_t vertexCount = 0;
    std::shared_ptr<const scene::ByteBuffer> positions;  // never null
    std::shared_ptr<const scene::ByteBuffer> normals;    // null unless hasNormals
    std::shared_ptr<const scene::ByteBuffer> colors;     // null unless hasColor
    // Bit 0: the vertex has a normal, bit 1: a colour. Empty when every vertex has exactly
    // the body's hasNormals and hasColor.
    std::vector<std::uint8_t> vertexFlags;
    std::vector<std::int32_t> faceIndices;  // three per triangle, each below vertexCount
    // Of the positions that took part (finite ones); +inf and -inf when none did.
    scene::Vec3 boundsMin{std::numeric_limits<float>::infinity()};
    scene::Vec3 boundsMax{-std::numeric_limits<float>::infinity()};
    bool hasNormals = false;
    bool hasColor = false;

    ParsedBody();

    PLYVertex vertex(std::int64_t index) const;
    // Every vertex in file order (a copy: for small bodies and inspection).
    std::vector<PLYVertex> vertices() const;
    // True when at least one position took part in the bounds.
    bool hasBounds() const { return boundsMin.x <= boundsMax.x; }
  };

  // Throws PLYParseError.
  static ParsedHeader parseHeader(std::span<const std::byte> data);
  // Never fail: unreadable lines and records are lost, a short body gives what fits.
  static ParsedBody parseASCIIBody(std::span<const std::byte> data, const ParsedHeader& header);
  static ParsedBody parseBinaryBody(std::span<const std::byte> data, const ParsedHeader& header);
};

// The body of a whole PLY file in the one calling order: parseHeader(), then the body reader
// of the header's format. Throws PLYParseError.
PLYParser::ParsedBody parsePLYFile(std::span<const std::byte> data);

}  // namespace vf
