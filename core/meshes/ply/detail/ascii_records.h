#pragma once
// Reading one line of a PLY text body as a vertex or a face, shared by the sequential and the
// chunked readers so that both give the same body.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/meshes/ply/ply_parser.h"

namespace vf::meshes::detail {

// A whole decimal integer with one optional sign ("+3", "-1", "007"); none when the token is
// anything else or leaves the type's range.
std::optional<std::int64_t> parseDecimal64(std::string_view token);

// Whole-token 32-bit floats, locale-free (hexadecimal and a leading "+" included).
// Infinities, not-a-number and values out of range are not numbers: they would poison the
// bounds and the normalisation of the model.
std::optional<float> parseCoordinate(std::string_view token);

// Vertex lines by the layout: token i is property i, unless the vertex element has list
// properties, whose items are walked over. Not thread-safe (reuses its token list).
class VertexLineReader {
 public:
  explicit VertexLineReader(const PLYParser::VertexLayout& layout);

  // False when the line has no position (a missing or unreadable x, y or z).
  bool read(std::string_view line, PLYVertex& vertex);

 private:
  void mapTokens(std::string_view line);
  std::optional<float> value(std::int64_t property) const;
  bool triple(std::int64_t a, std::int64_t b, std::int64_t c, float* out) const;

  const PLYParser::VertexLayout& layout_;
  std::int64_t neededProperties_ = 0;
  std::vector<std::string_view> propertyTokens_;
};

// Face lines: the vertex-index list (after whatever properties come before it) becomes a
// triangle fan when it has at least three indices, all naming vertices that were read.
class FaceLineReader {
 public:
  FaceLineReader(const PLYParser::Element& face, std::int64_t listIndex);

  // `vertexLines` is how many vertex lines were consumed; `fileToBody` maps a vertex line to
  // its vertex (-1 for an unreadable line), empty when every line gave its vertex.
  void read(std::string_view line, std::int64_t vertexLines,
            const std::vector<std::int32_t>& fileToBody, std::vector<std::int32_t>& out);

 private:
  const PLYParser::Element& face_;
  std::int64_t listIndex_;
  std::vector<std::int32_t> indices_;
};

// The first element of the name, or null.
const PLYParser::Element* elementNamed(const PLYParser::ParsedHeader& header,
                                       std::string_view name);

}  // namespace vf::meshes::detail
