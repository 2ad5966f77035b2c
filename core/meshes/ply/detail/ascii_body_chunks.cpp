// The PLY text body read in pieces on the shared pool. Each piece ends at a line end; a line
// that is blank after trimming counts for nothing, so the record lines of the pieces, counted
// first, tell every piece which record its lines are.

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/meshes/ply/detail/ascii_body.h"
#include "core/meshes/ply/detail/ascii_records.h"
#include "core/meshes/ply/detail/body_columns.h"
#include "platform/concurrency/background_pool.h"

namespace vf::meshes::detail {
namespace {

constexpr std::uint8_t kLost = 4;  // with kHasNormal and kHasColor in the per-slot flags

struct Piece {
  std::string_view text;
  std::int64_t firstRecord = 0;  // index of its first record line in the whole body
  std::int64_t records = 0;
};

std::vector<Piece> cutIntoPieces(std::string_view text, std::size_t count) {
  std::vector<Piece> pieces;
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    std::size_t end = i == count ? text.size() : std::max(begin, text.size() / count * i);
    while (end < text.size() && (end == 0 || (text[end - 1] != '\n' && text[end - 1] != '\r')))
      ++end;
    pieces.push_back({text.substr(begin, end - begin)});
    begin = end;
  }
  return pieces;
}

bool isRecordLine(std::string_view line) {
  return line.find_first_not_of(" \t") != std::string_view::npos;
}

std::int64_t countRecordLines(std::string_view text) {
  LineReader lines(text, TextEncoding::ascii);
  std::string_view line;
  std::int64_t count = 0;
  while (lines.next(line))
    count += isRecordLine(line) ? 1 : 0;
  return count;
}

// Calls visit(record, line) for the trimmed record lines of the piece whose record index lies
// in [first, last).
template <typename Visit>
void forRecordsOf(const Piece& piece, std::int64_t first, std::int64_t last, Visit&& visit) {
  if (piece.firstRecord + piece.records <= first || piece.firstRecord >= last) return;
  LineReader lines(piece.text, TextEncoding::ascii);
  std::string_view line;
  std::int64_t record = piece.firstRecord;
  while (record < last && lines.next(line)) {
    line = trimBlanks(line, TextEncoding::ascii);
    if (line.empty()) continue;
    if (record >= first) visit(record, line);
    ++record;
  }
}

struct Range {
  std::int64_t first = 0;
  std::int64_t last = 0;  // one past; clipped to the record lines present
  std::int64_t size() const { return last - first; }
};

Range recordsOf(const PLYParser::ParsedHeader& header, const PLYParser::Element* wanted,
                std::int64_t totalRecords) {
  std::int64_t start = 0;
  for (const auto& element : header.elements) {
    const std::int64_t end = element.count > std::numeric_limits<std::int64_t>::max() - start
                                 ? std::numeric_limits<std::int64_t>::max()
                                 : start + element.count;
    if (&element == wanted) return {std::min(start, totalRecords), std::min(end, totalRecords)};
    start = end;
  }
  return {};
}

// The vertex slots: one per vertex line, filled by the pieces in parallel.
struct VertexSlots {
  std::shared_ptr<scene::ByteBuffer> positions;
  std::shared_ptr<scene::ByteBuffer> normals;
  std::shared_ptr<scene::ByteBuffer> colors;
  std::vector<std::uint8_t> flags;

  VertexSlots(std::int64_t count, bool mayHaveNormals, bool mayHaveColors) {
    const auto n = static_cast<std::size_t>(count);
    positions = std::make_shared<scene::ByteBuffer>(n * 12);
    if (mayHaveNormals) normals = std::make_shared<scene::ByteBuffer>(n * 12);
    if (mayHaveColors) colors = std::make_shared<scene::ByteBuffer>(n * 16);
    flags.resize(n);
  }

  void store(std::size_t slot, const PLYVertex& v) {
    const float position[3] = {v.x, v.y, v.z};
    std::memcpy(positions->data() + slot * sizeof position, position, sizeof position);
    if (normals) {
      const float normal[3] = {v.nx, v.ny, v.nz};
      std::memcpy(normals->data() + slot * sizeof normal, normal, sizeof normal);
    }
    if (colors) {
      const float color[4] = {v.r, v.g, v.b, 1.0f};
      std::memcpy(colors->data() + slot * sizeof color, color, sizeof color);
    }
    flags[slot] =
        static_cast<std::uint8_t>((v.hasNormal ? kHasNormal : 0) | (v.hasColor ? kHasColor : 0));
  }

  // Moves the vertices of readable lines together; answers the line-to-vertex map.
  std::vector<std::int32_t> dropLost() {
    std::vector<std::int32_t> fileToBody(flags.size());
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < flags.size(); ++slot) {
      if (flags[slot] & kLost) {
        fileToBody[slot] = -1;
        continue;
      }
      fileToBody[slot] = static_cast<std::int32_t>(kept);
      if (kept != slot) {
        std::memmove(positions->data() + kept * 12, positions->data() + slot * 12, 12);
        if (normals) std::memmove(normals->data() + kept * 12, normals->data() + slot * 12, 12);
        if (colors) std::memmove(colors->data() + kept * 16, colors->data() + slot * 16, 16);
        flags[kept] = flags[slot];
      }
      ++kept;
    }
    flags.resize(kept);
    positions->resize(kept * 12);
    if (normals) normals->resize(kept * 12);
    if (colors) colors->resize(kept * 16);
    return fileToBody;
  }
};

struct PieceTally {
  Bounds bounds;
  std::int64_t lost = 0;
  std::int64_t withNormal = 0;
  std::int64_t withColor = 0;
};

}  // namespace

PLYParser::ParsedBody readASCIIBodyInChunks(std::string_view text,
                                            const PLYParser::ParsedHeader& header,
                                            std::size_t chunks) {
  auto pieces = cutIntoPieces(text, std::max<std::size_t>(chunks, 1));
  concurrency::parallelFor(
      pieces.size(), [&](std::size_t i) { pieces[i].records = countRecordLines(pieces[i].text); });
  std::int64_t totalRecords = 0;
  for (auto& piece : pieces) {
    piece.firstRecord = totalRecords;
    totalRecords += piece.records;
  }

  const auto& layout = header.vertexLayout;
  const auto* vertexElement = elementNamed(header, "vertex");
  const auto* faceElement = header.faceLayout ? elementNamed(header, "face") : nullptr;
  const Range vertexRecords = recordsOf(header, vertexElement, totalRecords);
  // Slots are made for every vertex line; a vertex needs at least "0 0 0" and a line end, so
  // more lines than that would allow are mostly unreadable ones: read them one by one instead
  // of making room the text cannot fill.
  if (vertexRecords.size() > static_cast<std::int64_t>(text.size() / 6) + 1) {
    return readASCIIBodySequential(text, TextEncoding::ascii, header);
  }
  VertexSlots slots(vertexRecords.size(), layout.nxi >= 0 || layout.nyi >= 0 || layout.nzi >= 0,
                    layout.ri >= 0 || layout.gi >= 0 || layout.bi >= 0);
  std::vector<PieceTally> tallies(pieces.size());
  concurrency::parallelFor(pieces.size(), [&](std::size_t i) {
    VertexLineReader reader(layout);
    auto& tally = tallies[i];
    forRecordsOf(pieces[i], vertexRecords.first, vertexRecords.last,
                 [&](std::int64_t record, std::string_view line) {
                   const auto slot = static_cast<std::size_t>(record - vertexRecords.first);
                   PLYVertex v;
                   if (!reader.read(line, v)) {
                     slots.flags[slot] = kLost;
                     ++tally.lost;
                     return;
                   }
                   slots.store(slot, v);
                   tally.bounds.include(v.x, v.y, v.z);
                   tally.withNormal += v.hasNormal ? 1 : 0;
                   tally.withColor += v.hasColor ? 1 : 0;
                 });
  });
  PieceTally all;
  for (const auto& tally : tallies) {
    all.bounds.include(tally.bounds);
    all.lost += tally.lost;
    all.withNormal += tally.withNormal;
    all.withColor += tally.withColor;
  }
  std::vector<std::int32_t> fileToBody;
  if (all.lost > 0) fileToBody = slots.dropLost();
  const std::int64_t vertexCount = vertexRecords.size() - all.lost;

  std::vector<std::int32_t> faces;
  if (faceElement) {
    const Range faceRecords = recordsOf(header, faceElement, totalRecords);
    // Faces before the vertices (in header order) find none read yet.
    const std::int64_t vertexLines =
        vertexRecords.first < faceRecords.first ? vertexRecords.size() : 0;
    if (vertexLines == 0) fileToBody.clear();
    std::vector<std::vector<std::int32_t>> pieceFaces(pieces.size());
    concurrency::parallelFor(pieces.size(), [&](std::size_t i) {
      FaceLineReader reader(*faceElement, header.faceLayout->listIndex);
      // A triangle line takes at least 8 bytes ("3 0 1 2" and its end); reserving touches no
      // memory, so polygons that need more simply grow the list.
      pieceFaces[i].reserve(pieces[i].text.size() / 8 * 3);
      forRecordsOf(pieces[i], faceRecords.first, faceRecords.last,
                   [&](std::int64_t, std::string_view line) {
                     reader.read(line, vertexLines, fileToBody, pieceFaces[i]);
                   });
    });
    std::vector<std::size_t> offsets(pieces.size() + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      offsets[i + 1] = offsets[i] + pieceFaces[i].size();
    faces.resize(offsets.back());
    concurrency::parallelFor(pieces.size(), [&](std::size_t i) {
      std::copy(pieceFaces[i].begin(), pieceFaces[i].end(), faces.begin() + offsets[i]);
    });
  }

  const bool hasNormals = all.withNormal > 0;
  const bool hasColor = all.withColor > 0;
  auto body = makeBody(vertexCount, slots.positions, hasNormals ? slots.normals : nullptr,
                       hasColor ? slots.colors : nullptr, all.bounds, std::move(faces));
  const bool uniform = (all.withNormal == 0 || all.withNormal == vertexCount) &&
                       (all.withColor == 0 || all.withColor == vertexCount);
  if (!uniform) body.vertexFlags = std::move(slots.flags);
  return body;
}

}  // namespace vf::meshes::detail
