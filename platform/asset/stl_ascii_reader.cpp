// ASCII STL: "solid name", facets of "facet normal x y z", "outer loop", "vertex x y z"…,
// "endloop", "endfacet", then "endsolid". Keywords in any letter case, numbers locale-free.
// The reader is lenient about structure (a missing "outer loop" or "endsolid" is fine) and
// strict about numbers: a facet with a vertex it cannot read is left out.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fast_float/fast_float.h>

#include "platform/asset/detail/stl_facets.h"

namespace vf::asset::detail {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}

bool equalsKeyword(std::string_view token, std::string_view lowerKeyword) {
  if (token.size() != lowerKeyword.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    if (lower != lowerKeyword[i]) return false;
  }
  return true;
}

class Tokens {
 public:
  explicit Tokens(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // The next white-space-separated token without consuming it; empty at the end.
  std::string_view peek() {
    while (at_ != end_ && isSpace(*at_))
      ++at_;
    const char* tokenEnd = at_;
    while (tokenEnd != end_ && !isSpace(*tokenEnd))
      ++tokenEnd;
    return {at_, static_cast<std::size_t>(tokenEnd - at_)};
  }
  std::string_view next() {
    std::string_view token = peek();
    at_ += token.size();
    return token;
  }
  // The rest of the current line without surrounding white space; consumes the line.
  std::string_view restOfLine() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t'))
      ++at_;
    const char* lineEnd = at_;
    while (lineEnd != end_ && *lineEnd != '\n' && *lineEnd != '\r')
      ++lineEnd;
    const char* last = lineEnd;
    while (last != at_ && isSpace(last[-1]))
      --last;
    std::string_view line(at_, static_cast<std::size_t>(last - at_));
    at_ = lineEnd;
    return line;
  }
  // Reads a number when the next token is one, consuming it; leaves other tokens in place.
  bool number(float& out) {
    std::string_view token = peek();
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // from_chars takes no plus sign; STL writers sometimes do.
    if (first != last && *first == '+') {
      ++first;
      if (first != last && (*first == '+' || *first == '-')) return false;
    }
    auto result = fast_float::from_chars(first, last, out);
    if (result.ec != std::errc() || result.ptr != last) return false;
    at_ += token.size();
    return true;
  }
  bool vector(glm::vec3& out) { return number(out.x) && number(out.y) && number(out.z); }

 private:
  const char* at_;
  const char* end_;
};

struct Solid {
  std::string name;
  ByteBuffer positions;
  ByteBuffer normals;  // empty when they are left out
};

void append(ByteBuffer& buffer, const glm::vec3& v) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&v);
  buffer.insert(buffer.end(), bytes, bytes + sizeof v);
}

enum class FacetOutcome { kept, malformed, nonFinite };

// Reads one facet after its "facet" keyword, up to and including "endfacet" (or up to the
// keyword that starts the next facet or solid, when "endfacet" is missing).
FacetOutcome readFacet(Tokens& tokens, std::vector<glm::vec3>& loop, STLNormals normals,
                       Solid& solid) {
  glm::vec3 stored(0.0f);
  loop.clear();
  bool malformed = false;
  for (;;) {
    const std::string_view token = tokens.peek();
    if (token.empty() || equalsKeyword(token, "facet") || equalsKeyword(token, "solid") ||
        equalsKeyword(token, "endsolid")) {
      break;
    }
    tokens.next();
    if (equalsKeyword(token, "endfacet")) break;
    if (equalsKeyword(token, "normal")) {
      if (!tokens.vector(stored)) stored = glm::vec3(0.0f);
    } else if (equalsKeyword(token, "vertex")) {
      glm::vec3 vertex;
      if (tokens.vector(vertex)) {
        loop.push_back(vertex);
      } else {
        malformed = true;
      }
    } else if (!equalsKeyword(token, "outer") && !equalsKeyword(token, "loop") &&
               !equalsKeyword(token, "endloop")) {
      malformed = true;
    }
  }
  if (malformed || loop.size() < 3) return FacetOutcome::malformed;
  for (const auto& vertex : loop) {
    if (!isFinite(vertex)) return FacetOutcome::nonFinite;
  }
  // Facets of more than three vertices are filled as a fan around the first.
  for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
    append(solid.positions, loop[0]);
    append(solid.positions, loop[i]);
    append(solid.positions, loop[i + 1]);
    if (normals == STLNormals::none) continue;
    const glm::vec3 normal = facetNormal(loop[0], loop[i], loop[i + 1], stored);
    for (int corner = 0; corner < 3; ++corner)
      append(solid.normals, normal);
  }
  return FacetOutcome::kept;
}

}  // namespace

std::size_t readASCIISTL(std::string_view text, MeshAsset& asset, STLNormals normals) {
  Tokens tokens(text);
  std::vector<Solid> solids;
  std::vector<glm::vec3> loop;
  bool inSolid = false;
  std::size_t malformed = 0;
  std::size_t nonFinite = 0;
  for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
    if (equalsKeyword(token, "solid")) {
      solids.push_back(Solid{std::string(tokens.restOfLine()), {}, {}});
      inSolid = true;
    } else if (equalsKeyword(token, "endsolid")) {
      tokens.restOfLine();
      inSolid = false;
    } else if (equalsKeyword(token, "facet")) {
      if (!inSolid) {
        // Facets outside solid … endsolid still belong to the file: an unnamed solid.
        solids.push_back(Solid{});
        inSolid = true;
      }
      switch (readFacet(tokens, loop, normals, solids.back())) {
        case FacetOutcome::kept:
          break;
        case FacetOutcome::malformed:
          ++malformed;
          break;
        case FacetOutcome::nonFinite:
          ++nonFinite;
          break;
      }
    }
  }
  if (malformed > 0) {
    asset.warnings.push_back(std::to_string(malformed) +
                             " ASCII STL facets could not be read and were left out.");
  }
  if (nonFinite > 0) {
    asset.warnings.push_back(std::to_string(nonFinite) +
                             " ASCII STL facets have non-finite coordinates and were left out.");
  }
  std::size_t triangles = 0;
  for (auto& solid : solids) {
    triangles += solid.positions.size() / (9 * sizeof(float));
    asset.objects.push_back(makeSolidObject(std::move(solid.name), std::move(solid.positions),
                                            std::move(solid.normals)));
  }
  return triangles;
}

}  // namespace vf::asset::detail
