// OBJ statements: the common lines by readCommonOBJLine, the others through tinyobjloader's
// streaming interface (LoadObjWithCallback), whose callbacks only record what it reports.
// Consecutive lines for tinyobjloader go to it together, through a stream over their own
// bytes, so the text is never copied. Parts of whole lines are read on the shared pool. Lines
// end at "\n", "\r" or "\r\n" and empty ones are skipped, as tinyobjloader does, so a part that
// ends inside "\r\n" leaves an empty line and reads as the whole text would; whether a line is
// read by our parser or by tinyobjloader depends on the line alone, never on the part.
#include "platform/asset/detail/obj_statements.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <streambuf>

#include <tiny_obj_loader.h>

#include "platform/concurrency/background_pool.h"

namespace vf::asset::detail {

void OBJStatements::add(Kind kind, std::uint32_t count) {
  const bool listed = kind == Kind::position || kind == Kind::normal || kind == Kind::texcoord ||
                      kind == Kind::face;
  if (listed && !runs.empty() && runs.back().kind == kind) {
    runs.back().count += count;
  } else {
    runs.push_back({kind, count});
  }
}

namespace {

using Kind = OBJStatements::Kind;

// Reads the caller's bytes in place; tinyobjloader only ever gets characters from it.
class ReadOnlyBuffer : public std::streambuf {
 public:
  explicit ReadOnlyBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

OBJStatements& statementsOf(void* data) {
  return *static_cast<OBJStatements*>(data);
}

void addNamed(void* data, Kind kind, std::string name) {
  OBJStatements& out = statementsOf(data);
  out.names.push_back(std::move(name));
  out.add(kind, static_cast<std::uint32_t>(out.names.size() - 1));
}

tinyobj::callback_t callbacks() {
  tinyobj::callback_t cb;
  cb.vertex_cb = [](void* data, float x, float y, float z, float) {
    statementsOf(data).positions.emplace_back(x, y, z);
    statementsOf(data).add(Kind::position);
  };
  cb.normal_cb = [](void* data, float x, float y, float z) {
    statementsOf(data).normals.emplace_back(x, y, z);
    statementsOf(data).add(Kind::normal);
  };
  cb.texcoord_cb = [](void* data, float u, float v, float) {
    statementsOf(data).texcoords.emplace_back(u, v);
    statementsOf(data).add(Kind::texcoord);
  };
  cb.index_cb = [](void* data, tinyobj::index_t* indices, int count) {
    OBJStatements& out = statementsOf(data);
    for (int i = 0; i < count; ++i) {
      out.corners.push_back(
          {indices[i].vertex_index, indices[i].texcoord_index, indices[i].normal_index});
    }
    out.faceSizes.push_back(static_cast<std::uint32_t>(count));
    out.add(Kind::face);
  };
  cb.usemtl_cb = [](void* data, const char* name, int) { addNamed(data, Kind::material, name); };
  cb.object_cb = [](void* data, const char* name) { addNamed(data, Kind::object, name); };
  cb.group_cb = [](void* data, const char** names, int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
      if (i > 0) joined += ' ';
      joined += names[i];
    }
    addNamed(data, Kind::group, std::move(joined));
  };
  return cb;
}

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// Finds line ends with memchr, many bytes at a time. The next "\n" is kept until passed, so
// texts whose lines end in a lone "\r" are still read in linear time.
class LineEnds {
 public:
  explicit LineEnds(const char* end) : end_(end) {}

  // The first "\n" or "\r" from `at`, or the end.
  const char* from(const char* at) {
    if (newline_ == nullptr || newline_ < at) {
      newline_ =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end_ - at)));
      if (newline_ == nullptr) newline_ = end_;
    }
    const auto* ret =
        static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(newline_ - at)));
    return ret != nullptr ? ret : newline_;
  }

 private:
  const char* end_;
  const char* newline_ = nullptr;
};

// Appends a statement list of one line to `out`.
void append(OBJStatements& out, const OBJStatements& line) {
  for (const auto& run : line.runs)
    out.add(run.kind, run.count);
  out.positions.insert(out.positions.end(), line.positions.begin(), line.positions.end());
  out.normals.insert(out.normals.end(), line.normals.begin(), line.normals.end());
  out.texcoords.insert(out.texcoords.end(), line.texcoords.begin(), line.texcoords.end());
  out.faceSizes.insert(out.faceSizes.end(), line.faceSizes.begin(), line.faceSizes.end());
  out.corners.insert(out.corners.end(), line.corners.begin(), line.corners.end());
}

void clear(OBJStatements& statements) {
  statements.runs.clear();
  statements.positions.clear();
  statements.normals.clear();
  statements.texcoords.clear();
  statements.faceSizes.clear();
  statements.corners.clear();
}

void readPart(std::string_view text, OBJStatements& out) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const char* handedOver = nullptr;  // the first of the lines waiting for tinyobjloader
  OBJStatements line;                // a common line read while lines wait
  LineEnds lineEnds(end);
  while (at != end) {
    const char* lineEnd = lineEnds.from(at);
    const std::string_view content(at, static_cast<std::size_t>(lineEnd - at));
    const char* next = lineEnd;
    if (next != end) next += *next == '\r' && next + 1 != end && next[1] == '\n' ? 2 : 1;
    if (handedOver == nullptr) {
      if (!readCommonOBJLine(content, out)) handedOver = at;
    } else if (readCommonOBJLine(content, line)) {
      readOBJLinesWithTinyObj(
          std::string_view(handedOver, static_cast<std::size_t>(at - handedOver)), out);
      handedOver = nullptr;
      append(out, line);
      clear(line);
    }
    at = next;
  }
  if (handedOver != nullptr)
    readOBJLinesWithTinyObj(
        std::string_view(handedOver, static_cast<std::size_t>(end - handedOver)), out);
}

}  // namespace

// No material reader is passed, so "mtllib" lines are skipped unopened.
void readOBJLinesWithTinyObj(std::string_view lines, OBJStatements& out) {
  static const tinyobj::callback_t cb = callbacks();
  ReadOnlyBuffer buffer(lines);
  std::istream stream(&buffer);
  std::string warnings, errors;
  tinyobj::LoadObjWithCallback(stream, cb, &out, nullptr, &warnings, &errors);
}

std::vector<OBJStatements> parseOBJStatements(std::string_view text, std::size_t bytesPerPart) {
  bytesPerPart = std::max<std::size_t>(bytesPerPart, 1);
  std::vector<std::size_t> starts{0};
  for (std::size_t at = bytesPerPart; at < text.size(); at += bytesPerPart) {
    std::size_t cut = std::max(at, starts.back());
    while (cut < text.size() && !isLineEnd(text[cut]))
      ++cut;
    if (cut + 1 >= text.size()) break;
    starts.push_back(cut + 1);
    at = cut + 1;
  }
  std::vector<OBJStatements> parts(starts.size());
  const auto read = [&](std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    readPart(text.substr(starts[i], end - starts[i]), parts[i]);
  };
  concurrency::parallelFor(parts.size(), read);
  return parts;
}

}  // namespace vf::asset::detail
