// The ASCII body: one line per record, elements in header order.

#include <algorithm>
#include <limits>

#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/detail/text_scan.h"
#include "core/meshes/ply/ply_parser.h"
#include "platform/text/number_parsing.h"

namespace vf {
namespace {

using meshes::detail::TextEncoding;
using meshes::detail::TokenReader;

// Whole-token numbers, locale-free. Infinities, not-a-number and values out of range are not
// numbers: they would poison the bounds and the normalisation of the model.
constexpr text::RealParseOptions kRealOptions{
    .allowLeadingPlus = true, .allowNonFinite = false, .allowOverflow = false,
    .allowUnderflow = true, .allowHexFloat = true};
constexpr text::IntegerParseOptions kIntegerOptions{.allowLeadingPlus = true};

std::optional<std::int32_t> parseInt32(std::string_view token) {
  const auto value = text::parseInt64(token, kIntegerOptions);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

// Reads vertex lines by the layout: token i is property i, unless the vertex element has list
// properties, whose items are walked over.
class VertexLineReader {
 public:
  explicit VertexLineReader(const PLYParser::VertexLayout& layout) : layout_(layout) {
    for (const auto role : {layout.xi, layout.yi, layout.zi, layout.nxi, layout.nyi, layout.nzi,
                            layout.ri, layout.gi, layout.bi}) {
      neededProperties_ = std::max(neededProperties_, role + 1);
    }
  }

  bool read(std::string_view line, PLYVertex& v) {
    mapTokens(line);
    float x, y, z;
    if (!triple(layout_.xi, layout_.yi, layout_.zi, x, y, z)) return false;
    v = PLYVertex{};
    v.x = x;
    v.y = y;
    v.z = z;
    if (triple(layout_.nxi, layout_.nyi, layout_.nzi, x, y, z)) {
      v.nx = x;
      v.ny = y;
      v.nz = z;
      v.hasNormal = true;
    }
    if (triple(layout_.ri, layout_.gi, layout_.bi, x, y, z)) {
      const float divisor = layout_.colorIsFloat ? 1.0f : 255.0f;
      v.r = x / divisor;
      v.g = y / divisor;
      v.b = z / divisor;
      v.hasColor = true;
    }
    return true;
  }

 private:
  // Fills propertyTokens_ with the token of each property up to the last role.
  void mapTokens(std::string_view line) {
    propertyTokens_.clear();
    TokenReader reader(line);
    std::string_view token;
    const auto& properties = layout_.properties;
    for (std::int64_t i = 0; i < neededProperties_; ++i) {
      if (!reader.next(token)) return;
      propertyTokens_.push_back(token);
      if (!properties[static_cast<std::size_t>(i)].isList) continue;
      const auto items = text::parseInt64(token, kIntegerOptions);
      if (!items || *items < 0) return;
      for (std::int64_t k = 0; k < *items; ++k) {
        if (!reader.next(token)) return;
      }
    }
  }

  std::optional<float> value(std::int64_t property) const {
    if (property < 0 || property >= static_cast<std::int64_t>(propertyTokens_.size())) {
      return std::nullopt;
    }
    if (layout_.properties[static_cast<std::size_t>(property)].isList) return std::nullopt;
    return text::parseFloat(propertyTokens_[static_cast<std::size_t>(property)], kRealOptions);
  }

  bool triple(std::int64_t a, std::int64_t b, std::int64_t c, float& x, float& y,
              float& z) const {
    const auto va = value(a);
    const auto vb = value(b);
    const auto vc = value(c);
    if (!va || !vb || !vc) return false;
    x = *va;
    y = *vb;
    z = *vc;
    return true;
  }

  const PLYParser::VertexLayout& layout_;
  std::int64_t neededProperties_ = 0;
  std::vector<std::string_view> propertyTokens_;
};

// Reads face lines: the vertex-index list (after whatever properties come before it) becomes
// a triangle fan when it has at least three indices, all naming vertices that were read.
class FaceLineReader {
 public:
  FaceLineReader(const PLYParser::Element& face, std::int64_t listIndex)
      : face_(face), listIndex_(listIndex) {}

  // `vertexLines` is how many vertex lines were consumed; `fileToBody` maps a vertex line to
  // its vertex (-1 for an unreadable line), empty when every line gave its vertex.
  void read(std::string_view line, std::int64_t vertexLines,
            const std::vector<std::int32_t>& fileToBody, std::vector<std::int32_t>& out) {
    TokenReader reader(line);
    if (listIndex_ < 0 || !skipPropertiesBeforeList(reader)) return;
    std::string_view token;
    if (!reader.next(token)) return;
    const auto n = text::parseInt64(token, kIntegerOptions);
    if (!n || *n < 3) return;
    indices_.clear();
    bool parsing = true;
    for (std::int64_t i = 0; i < *n; ++i) {
      if (!reader.next(token)) return;  // fewer tokens than the list declares
      if (!parsing) continue;
      const auto index = parseInt32(token);
      if (index) {
        indices_.push_back(*index);
      } else {
        parsing = false;
      }
    }
    for (auto& index : indices_) {
      if (index < 0 || index >= vertexLines) return;
      if (!fileToBody.empty()) {
        index = fileToBody[static_cast<std::size_t>(index)];
        if (index < 0) return;  // the face touches a vertex whose line was lost
      }
    }
    if (indices_.size() >= 3) meshes::detail::appendFan(out, indices_.data(), indices_.size());
  }

 private:
  bool skipPropertiesBeforeList(TokenReader& reader) const {
    std::string_view token;
    for (std::int64_t i = 0; i < listIndex_; ++i) {
      if (!reader.next(token)) return false;
      if (!face_.properties[static_cast<std::size_t>(i)].isList) continue;
      const auto items = text::parseInt64(token, kIntegerOptions);
      if (!items || *items < 0) return false;
      for (std::int64_t k = 0; k < *items; ++k) {
        if (!reader.next(token)) return false;
      }
    }
    return true;
  }

  const PLYParser::Element& face_;
  std::int64_t listIndex_;
  std::vector<std::int32_t> indices_;
};

const PLYParser::Element* elementNamed(const PLYParser::ParsedHeader& header,
                                       std::string_view name) {
  for (const auto& element : header.elements) {
    if (element.name == name) return &element;
  }
  return nullptr;
}

}  // namespace

PLYParser::ParsedBody PLYParser::parseASCIIBody(std::span<const std::byte> data,
                                                const ParsedHeader& header) {
  const auto offset = static_cast<std::size_t>(
      std::clamp<std::int64_t>(header.bodyOffset, 0, static_cast<std::int64_t>(data.size())));
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + offset,
                              data.size() - offset);
  const TextEncoding encoding = meshes::detail::classifyText(text);
  meshes::detail::LineReader lines(text, encoding);

  const auto& layout = header.vertexLayout;
  const Element* vertexElement = elementNamed(header, "vertex");
  const Element* faceElement = header.faceLayout ? elementNamed(header, "face") : nullptr;
  // A vertex line needs at least "0 0 0" and a line end; a triangle "3 0 1 2" and one.
  const auto byteCount = static_cast<std::int64_t>(text.size());
  meshes::detail::BodyAppender vertices(layout.nxi >= 0 || layout.nyi >= 0 || layout.nzi >= 0,
                                        layout.ri >= 0 || layout.gi >= 0 || layout.bi >= 0,
                                        std::min(layout.count, byteCount / 6 + 1));
  std::vector<std::int32_t> faces;
  if (faceElement) {
    faces.reserve(static_cast<std::size_t>(std::min(faceElement->count, byteCount / 8 + 1)) * 3);
  }

  VertexLineReader vertexReader(layout);
  std::optional<FaceLineReader> faceReader;
  if (faceElement) faceReader.emplace(*faceElement, header.faceLayout->listIndex);
  std::vector<std::int32_t> fileToBody;
  std::int64_t vertexLines = 0;
  std::string_view line;
  for (const auto& element : header.elements) {
    for (std::int64_t remaining = element.count; remaining > 0;) {
      if (!lines.next(line)) return vertices.finish(std::move(faces));
      line = meshes::detail::trimBlanks(line, encoding);
      if (line.empty()) continue;  // blank lines count for nothing
      --remaining;
      if (&element == vertexElement) {
        PLYVertex v;
        const bool read = vertexReader.read(line, v);
        if (read) vertices.append(v);
        if (!read && fileToBody.empty()) {
          // The first lost line: from here on faces name vertices through the map.
          fileToBody.reserve(static_cast<std::size_t>(std::min(layout.count, byteCount / 2 + 1)));
          for (std::int32_t i = 0; i < vertexLines; ++i)
            fileToBody.push_back(i);
        }
        if (!fileToBody.empty() || !read) {
          fileToBody.push_back(read ? static_cast<std::int32_t>(vertices.count() - 1) : -1);
        }
        ++vertexLines;
      } else if (&element == faceElement) {
        faceReader->read(line, vertexLines, fileToBody, faces);
      }
    }
  }
  return vertices.finish(std::move(faces));
}

}  // namespace vf
