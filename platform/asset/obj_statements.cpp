// OBJ statements through tinyobjloader's streaming interface (LoadObjWithCallback), which
// tokenises lines and numbers; the callbacks only record what it reports. Parts of whole lines
// are read on the shared pool, each through a stream over its own bytes, so the text is never
// copied whole. tinyobjloader ends lines at "\n", "\r" or "\r\n" and skips empty ones, so a part
// that ends inside "\r\n" leaves an empty line and reads as the whole text would.
#include "platform/asset/detail/obj_statements.h"

#include <algorithm>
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

// No material reader is passed, so "mtllib" lines are skipped unopened.
void readPart(std::string_view text, const tinyobj::callback_t& cb, OBJStatements& out) {
  ReadOnlyBuffer buffer(text);
  std::istream stream(&buffer);
  std::string warnings, errors;
  tinyobj::LoadObjWithCallback(stream, cb, &out, nullptr, &warnings, &errors);
}

}  // namespace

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
  const tinyobj::callback_t cb = callbacks();
  std::vector<OBJStatements> parts(starts.size());
  const auto read = [&](std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    readPart(text.substr(starts[i], end - starts[i]), cb, parts[i]);
  };
  concurrency::parallelFor(parts.size(), read);
  return parts;
}

}  // namespace vf::asset::detail
