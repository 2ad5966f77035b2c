// The ASCII body: one line per record, elements in header order.

#include <algorithm>

#include "core/meshes/ply/detail/ascii_body.h"
#include "core/meshes/ply/detail/ascii_records.h"
#include "core/meshes/ply/detail/body_columns.h"
#include "platform/concurrency/background_pool.h"

namespace vf {
namespace meshes::detail {

PLYParser::ParsedBody readASCIIBodySequential(std::string_view text, TextEncoding encoding,
                                              const PLYParser::ParsedHeader& header) {
  LineReader lines(text, encoding);
  const auto& layout = header.vertexLayout;
  const auto* vertexElement = elementNamed(header, "vertex");
  const auto* faceElement = header.faceLayout ? elementNamed(header, "face") : nullptr;
  // A vertex line needs at least "0 0 0" and a line end; a triangle "3 0 1 2" and one.
  const auto byteCount = static_cast<std::int64_t>(text.size());
  BodyAppender vertices(layout.nxi >= 0 || layout.nyi >= 0 || layout.nzi >= 0,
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
      line = trimBlanks(line, encoding);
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

}  // namespace meshes::detail

PLYParser::ParsedBody PLYParser::parseASCIIBody(std::span<const std::byte> data,
                                                const ParsedHeader& header) {
  const auto offset = static_cast<std::size_t>(
      std::clamp<std::int64_t>(header.bodyOffset, 0, static_cast<std::int64_t>(data.size())));
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + offset,
                              data.size() - offset);
  const auto encoding = meshes::detail::classifyText(text);
  // Small enough pieces that the vertex lines and the face lines, each a part of the text,
  // still keep every thread busy; large enough that counting them costs little.
  constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  const auto threads = static_cast<std::size_t>(std::max(1, concurrency::poolConcurrency()));
  const std::size_t pieces = std::min(text.size() / kPieceBytes, 16 * threads);
  if (encoding != meshes::detail::TextEncoding::ascii || pieces < 2 || threads < 2) {
    return meshes::detail::readASCIIBodySequential(text, encoding, header);
  }
  return meshes::detail::readASCIIBodyInChunks(text, header, pieces);
}

}  // namespace vf
