// The three walks exactly as the drawing format's reading rules state them: index-based
// passes over the whole group list, for comparison with the parser's single streaming pass.
#include "tests/core/meshes/dxf/dxf_reference_walks.h"

#include <cmath>
#include <limits>

#include "core/meshes/dxf/detail/dxf_sections.h"
#include "platform/text/unicode.h"

namespace vf::testing {
namespace {

using namespace vf::dxf;

// Must grow if readEntity learns a kind with a longer name; otherwise the length check in the
// entity walk would skip those entities without a sign.
constexpr std::size_t kLongestKindName = 10;

// Returns groups.size() when no code 0 group follows, so callers can use the result as an
// exclusive end for subspan even for the last entity in the list. A `from` equal to the size is
// fine.
std::size_t nextEntityStart(GroupRun groups, std::size_t from) {
  for (std::size_t i = from; i < groups.size(); ++i) {
    if (groups[i].code == 0) return i;
  }
  return groups.size();
}

bool isCodeZero(const DXFGroup& group, std::string_view keyword) {
  return group.code == 0 && isKeyword(group.value(), keyword);
}

// The group after `i` names this section or table kind (code 2).
bool nextNames(GroupRun groups, std::size_t i, std::string_view kind) {
  // Reads groups[i + 1] without a bounds check, so callers first make sure that `i` is not the
  // last group.
  return groups[i + 1].code == 2 && isKeyword(groups[i + 1].value(), kind);
}

// `next` is where the caller's walk resumes, and it is set even when no entity came out.
struct VertexPolylineRead {
  std::optional<DXFEntity> entity;
  std::size_t next;
  bool closureInferred = false;
};

// `start` is the index of the POLYLINE group itself. Its own fields run up to the next code 0
// group, and the vertices follow as separate entities. If the list ends within the header, there
// is no polyline and `next` ends the caller's walk.
VertexPolylineRead readVertexPolyline(GroupRun groups, std::size_t start) {
  const std::size_t count = groups.size();
  const std::size_t headerEnd = nextEntityStart(groups, start + 1);
  if (headerEnd == count) return {std::nullopt, count};
  const GroupRun header = groups.subspan(start + 1, headerEnd - (start + 1));

  std::vector<DXFPoint3D> vertices;
  std::vector<double> bulges;
  std::size_t i = headerEnd;
  while (i < count) {
    const DXFGroup& group = groups[i];
    if (group.code != 0) {
      i += 1;
    } else if (isKeyword(group.value(), "VERTEX")) {
      const std::size_t end = nextEntityStart(groups, i + 1);
      const GroupRun vertex = groups.subspan(i + 1, end - (i + 1));
      const auto x = realValue(10, vertex);
      const auto y = realValue(20, vertex);
      // A vertex lacking x or y is dropped together with its bulge, which keeps both lists the
      // same length and index k about the same vertex in each. A missing z or bulge counts as 0.
      if (x && y) {
        vertices.push_back({*x, *y, realValue(30, vertex).value_or(0.0)});
        bulges.push_back(realValue(42, vertex).value_or(0.0));
      }
      i = end;
    } else {
      // SEQEND closes the list; any other entity ends it and is read next.
      if (isKeyword(group.value(), "SEQEND")) i += 1;
      break;
    }
  }
  // The vertices already passed are still consumed: returning `i` rather than the header's end
  // keeps the caller from reading them again as entities.
  if (vertices.size() < 2) return {std::nullopt, i};

  const auto flags = integerValue(70, header);
  // Bit 0 alone decides closure: flags of 9 give 9 & 1 = 1, closed, while 8 gives 0, open.
  const bool closed = flags && (*flags & 1) != 0;
  // Computed before the vertices are moved away below. The entity itself still says open in this
  // case; the mark tells describe() not to compare that value.
  const bool inferred = !flags && vertices.size() > 2;
  return {DXFPolyline(std::move(vertices), std::move(bulges), closed, lineTypeName(header)), i,
          inferred};
}

// The two lists run in parallel, so each entity pushed needs a mark pushed with it.
struct EntitiesRead {
  std::vector<DXFEntity> entities;
  std::vector<bool> closureInferred;
};

EntitiesRead readEntitiesReference(GroupRun groups) {
  std::vector<DXFEntity> entities;
  std::vector<bool> closureInferred;
  bool inEntities = false;
  const std::size_t count = groups.size();
  std::size_t i = 0;
  while (i < count) {
    const DXFGroup& group = groups[i];
    if (group.code != 0) {
      i += 1;
    } else if (isKeyword(group.value(), "SECTION")) {
      if (i + 1 == count) break;
      inEntities = groups[i + 1].code == 2 && isKeyword(groups[i + 1].value(), "ENTITIES");
      // Steps onto the group after SECTION instead of over it. A name with code 2 is then skipped
      // as an ordinary group, while a code 0 group there is still read in its own right. The other
      // two walks step over both.
      i += 1;
    } else if (isKeyword(group.value(), "ENDSEC")) {
      inEntities = false;
      i += 1;
    } else if (!inEntities) {
      i += 1;
    } else if (isKeyword(group.value(), "POLYLINE")) {
      auto read = readVertexPolyline(groups, i);
      if (read.entity) {
        entities.push_back(std::move(*read.entity));
        closureInferred.push_back(read.closureInferred);
      }
      i = read.next;
    } else {
      const std::size_t end = nextEntityStart(groups, i + 1);
      // No kind read here has a longer name; longer values need no upper-cased copy.
      if (group.value().size() <= kLongestKindName) {
        const std::string type = upperASCII(group.value());
        if (auto entity = readEntity(type, groups.subspan(i + 1, end - (i + 1)))) {
          entities.push_back(std::move(*entity));
          closureInferred.push_back(false);
        }
      }
      i = end;
    }
  }
  return {std::move(entities), std::move(closureInferred)};
}

std::map<std::string, DXFLineType> readLineTypesReference(GroupRun groups) {
  std::map<std::string, DXFLineType> lineTypes;
  bool inTables = false;
  bool inLineTypeTable = false;
  const std::size_t count = groups.size();
  std::size_t i = 0;
  while (i < count) {
    const DXFGroup& group = groups[i];
    const bool hasNext = i + 1 < count;
    if (hasNext && isCodeZero(group, "SECTION")) {
      inTables = nextNames(groups, i, "TABLES");
      // Keeps the invariant that inLineTypeTable implies inTables. The flag survives only when one
      // TABLES section runs straight into another without ENDSEC.
      inLineTypeTable = inLineTypeTable && inTables;
      i += 2;
    } else if (isCodeZero(group, "ENDSEC")) {
      inTables = false;
      inLineTypeTable = false;
      i += 1;
    } else if (!inTables) {
      i += 1;
    } else if (hasNext && isCodeZero(group, "TABLE")) {
      inLineTypeTable = nextNames(groups, i, "LTYPE");
      i += 2;
    } else if (isCodeZero(group, "ENDTAB")) {
      inLineTypeTable = false;
      i += 1;
    } else if (inLineTypeTable && isCodeZero(group, "LTYPE")) {
      const std::size_t end = nextEntityStart(groups, i + 1);
      const GroupRun entry = groups.subspan(i + 1, end - (i + 1));
      if (const auto name = groupValue(2, entry); name && !name->empty()) {
        std::string key = upperASCII(*name);
        // Names differing only in letter case share a key, and the last definition wins: "Dashed"
        // followed by "DASHED" leaves one entry with the second pattern.
        lineTypes.insert_or_assign(key, DXFLineType{key, realValues(49, entry)});
      }
      i = end;
    } else {
      i += 1;
    }
  }
  return lineTypes;
}

std::optional<DXFUnits> readUnitsReference(GroupRun groups) {
  bool inHeader = false;
  const std::size_t count = groups.size();
  std::size_t i = 0;
  while (i < count) {
    const DXFGroup& group = groups[i];
    if (i + 1 < count && isCodeZero(group, "SECTION")) {
      inHeader = nextNames(groups, i, "HEADER");
      i += 2;
      continue;
    }
    // The end of the first closed HEADER section ends the search, so a later HEADER is not
    // consulted.
    if (inHeader && isCodeZero(group, "ENDSEC")) return std::nullopt;
    if (inHeader && group.code == 9 && isKeyword(group.value(), "$INSUNITS")) {
      // Looks for the value up to the next header variable or ENDSEC. Blank or unparsable code 70
      // values are passed over: "" followed by "4" yields code 4. If none parses, the outer walk
      // goes on and may meet the variable again.
      for (std::size_t j = i + 1; j < count; ++j) {
        const DXFGroup& candidate = groups[j];
        if (candidate.code == 9 || isCodeZero(candidate, "ENDSEC")) break;
        if (candidate.code != 70) continue;
        const auto trimmed = text::trimWhitespaceAndNewlines(candidate.value());
        if (trimmed.empty()) continue;
        if (const auto code = decimalInteger(trimmed)) return dxfUnits(*code);
      }
    }
    i += 1;
  }
  return std::nullopt;
}

}  // namespace

ReferenceReading parseByReference(std::string text) {
  std::vector<DXFGroup> groups;
  GroupReader reader(text);
  while (const auto group = reader.next())
    groups.push_back(*group);
  // Held in a local because its two lists go to different members of the result.
  EntitiesRead entities = readEntitiesReference(groups);
  return {
      {std::move(entities.entities), readLineTypesReference(groups), readUnitsReference(groups)},
      std::move(entities.closureInferred)};
}

}  // namespace vf::testing

namespace vf::testing {
namespace {

// std::to_string writes six decimals, so coordinates that differ by less than that can give equal
// text.
void put(std::string& out, const DXFPoint3D& p) {
  out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

void putAll(std::string& out, const std::vector<DXFPoint3D>& points) {
  for (const auto& p : points)
    put(out, p);
}

void putAll(std::string& out, const std::vector<double>& values) {
  for (const double v : values)
    out += std::to_string(v) + " ";
}

// Visitor for std::visit that appends to the caller's string. It has no catch-all overload, so an
// entity kind without a matching one fails to compile.
struct Describe {
  std::string& out;
  bool closureInferred;
  void operator()(const DXFLine& e) {
    out += "LINE ";
    put(out, e.start);
    put(out, e.end);
    out += e.lineTypeName;
  }
  void operator()(const DXFCircle& e) {
    out += "CIRCLE ";
    put(out, e.center);
    out += std::to_string(e.radius) + e.lineTypeName;
  }
  void operator()(const DXFArc& e) {
    out += "ARC ";
    put(out, e.center);
    out += std::to_string(e.radius) + " " + std::to_string(e.startAngleDegrees) + " " +
           std::to_string(e.endAngleDegrees) + e.lineTypeName;
  }
  void operator()(const DXFPolyline& e) {
    out += "POLYLINE ";
    putAll(out, e.vertices);
    putAll(out, e.bulges);
    // The inferred mark outranks isClosed, so a polyline the parser closed and the reference left
    // open reads the same in both texts.
    out += (closureInferred ? "closure inferred "
            : e.isClosed    ? "closed "
                            : "open ") +
           e.lineTypeName;
  }
  void operator()(const DXFPoint& e) {
    out += "POINT ";
    put(out, e.position);
  }
  void operator()(const DXFSpline& e) {
    out += "SPLINE ";
    putAll(out, e.controlPoints);
    // The bars keep control points and fit points apart; without them, a point moved from one list
    // to the other could leave the text unchanged.
    out += "|";
    putAll(out, e.fitPoints);
    out += "|";
    putAll(out, e.knots);
    putAll(out, e.weights);
    out += std::to_string(e.degree) + (e.isClosed ? " closed " : " open ") + e.lineTypeName;
  }
  void operator()(const DXFText& e) {
    // The brackets make leading and trailing blanks in the value visible.
    out += "TEXT [" + e.value + "] ";
    put(out, e.position);
    out += std::to_string(e.height) + " " + std::to_string(e.rotationDegrees);
  }
};

}  // namespace

std::string describe(const DXFDocument& document, const std::vector<bool>& closureInferred) {
  std::string out;
  for (std::size_t k = 0; k < document.entities.size(); ++k) {
    // Entities beyond the end of the marks count as not inferred, so with the default empty list
    // real closures are printed throughout.
    const bool inferred = k < closureInferred.size() && closureInferred[k];
    std::visit(Describe{out, inferred}, document.entities[k]);
    out += "\n";
  }
  for (const auto& [key, lineType] : document.lineTypes) {
    out += "LTYPE " + key + "=" + lineType.name + " ";
    putAll(out, lineType.pattern);
    out += "\n";
  }
  out += "UNITS " + (document.units ? std::to_string(rawValue(*document.units)) : "none") + "\n";
  return out;
}

}  // namespace vf::testing
