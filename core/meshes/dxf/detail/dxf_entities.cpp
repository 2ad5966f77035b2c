// The ENTITIES walk and the readers of each entity kind.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/meshes/dxf/detail/dxf_sections.h"
#include "platform/text/unicode.h"

namespace vf::dxf {
namespace {

// Raise this when readEntity learns a longer name, or feedSections will blank that name and the
// entity will be dropped.
constexpr std::size_t kLongestKindName = std::string_view("LWPOLYLINE").size();

// Bit 1 of group 70 marks a closed shape; a missing or unreadable flag counts as open.
bool hasClosedFlag(GroupRun groups) {
  const auto flags = integerValue(70, groups);
  return flags && (*flags & 1) != 0;
}

// The three codes name the x, y and z groups. A missing x or y makes the point unusable, while a
// missing z means 0, as in flat drawings.
std::optional<DXFPoint3D> requiredPoint(GroupRun groups, std::int32_t x, std::int32_t y,
                                        std::int32_t z) {
  const auto px = realValue(x, groups);
  const auto py = realValue(y, groups);
  if (!px || !py) return std::nullopt;
  return DXFPoint3D{*px, *py, realValue(z, groups).value_or(0.0)};
}

std::optional<DXFEntity> readLine(GroupRun groups) {
  const auto start = requiredPoint(groups, 10, 20, 30);
  const auto end = requiredPoint(groups, 11, 21, 31);
  if (!start || !end) return std::nullopt;
  return DXFLine{*start, *end, lineTypeName(groups)};
}

std::optional<DXFEntity> readCircle(GroupRun groups) {
  const auto center = requiredPoint(groups, 10, 20, 30);
  const auto radius = realValue(40, groups);
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!center || !radius || !(*radius > 0)) return std::nullopt;
  return DXFCircle{*center, *radius, lineTypeName(groups)};
}

std::optional<DXFEntity> readArc(GroupRun groups) {
  const auto center = requiredPoint(groups, 10, 20, 30);
  const auto radius = realValue(40, groups);
  const auto startAngle = realValue(50, groups);
  const auto endAngle = realValue(51, groups);
  if (!center || !radius || !(*radius > 0) || !startAngle || !endAngle) return std::nullopt;
  return DXFArc{*center, *radius, *startAngle, *endAngle, lineTypeName(groups)};
}

std::optional<DXFEntity> readPoint(GroupRun groups) {
  const auto position = requiredPoint(groups, 10, 20, 30);
  if (!position) return std::nullopt;
  return DXFPoint{*position};
}

// Vertices repeat the same codes, so this walks the groups in order instead of looking codes up: a
// 10 opens a vertex, and the 20 and 42 after it belong to that vertex.
std::optional<DXFEntity> readLightweightPolyline(GroupRun groups) {
  const bool closed = hasClosedFlag(groups);
  const double elevation = realValue(38, groups).value_or(0.0);
  std::vector<DXFPoint3D> vertices;
  std::vector<double> bulges;
  // The declared count only reserves, and never more than the groups can hold.
  if (const auto declared = integerValue(90, groups); declared && *declared > 0) {
    // A vertex needs at least two groups, its 10 and 20. A declared count of a million in a run of
    // 40 groups thus reserves room for 20.
    const auto capacity =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(*declared), groups.size() / 2);
    vertices.reserve(capacity);
    bulges.reserve(capacity);
  }
  struct Pending {
    std::optional<double> x, y;
    double bulge = 0;
  };
  std::optional<Pending> pending;
  // Adds to both lists or to neither, so that `bulges[i]` always belongs to `vertices[i]`. A
  // vertex without a readable x and y is dropped with its bulge.
  const auto flush = [&] {
    if (pending && pending->x && pending->y) {
      vertices.push_back({*pending->x, *pending->y, elevation});
      bulges.push_back(pending->bulge);
    }
  };
  for (const auto& group : groups) {
    if (group.code == 10) {
      flush();
      // An unreadable x still opens a new vertex; otherwise the 20 that follows would overwrite
      // the y of the vertex before.
      pending = Pending{strictReal(group.value()), std::nullopt, 0};
    } else if (group.code == 20 && pending) {
      pending->y = strictReal(group.value());
    } else if (group.code == 42 && pending) {
      pending->bulge = strictReal(group.value()).value_or(0.0);
    }
  }
  // The last vertex has no following 10 to store it.
  flush();
  if (vertices.size() < 2) return std::nullopt;
  return DXFPolyline(std::move(vertices), std::move(bulges), closed, lineTypeName(groups));
}

std::optional<DXFEntity> readSpline(GroupRun groups) {
  DXFSpline spline;
  spline.isClosed = hasClosedFlag(groups);
  spline.degree = integerValue(71, groups).value_or(3);
  spline.controlPoints = pointList(10, 20, 30, groups);
  spline.fitPoints = pointList(11, 21, 31, groups);
  // Either list is enough by itself, so a spline given only by fit points is kept. Knot and weight
  // counts are not compared with the control points here.
  if (spline.controlPoints.size() < 2 && spline.fitPoints.size() < 2) return std::nullopt;
  spline.knots = realValues(40, groups);
  spline.weights = realValues(41, groups);
  spline.lineTypeName = lineTypeName(groups);
  return spline;
}

// Copies the pieces between matches into a new string in one pass, which avoids shifting the tail
// at every match. Inserted text is not searched again. `from` must not be empty, or the search
// would never advance.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (; at != std::string::npos; at = text.find(from, copied)) {
    out.append(text, copied, at - copied).append(to);
    copied = at + from.size();
  }
  out.append(text, copied);
  text = std::move(out);
}

std::optional<DXFEntity> readText(std::string raw, GroupRun groups) {
  if (raw.empty()) return std::nullopt;
  const auto position = requiredPoint(groups, 10, 20, 30);
  if (!position) return std::nullopt;
  // The form with two backslashes goes first: the single-backslash pass would match its second
  // half and leave a stray backslash before the line break.
  replaceAll(raw, "\\\\P", "\n");
  replaceAll(raw, "\\P", "\n");
  DXFText text;
  text.value = std::string(text::trimWhitespaceAndNewlines(raw));
  text.position = *position;
  text.height = realValue(40, groups).value_or(2.5);
  text.rotationDegrees = realValue(50, groups).value_or(0.0);
  return text;
}

std::optional<DXFEntity> readMultilineText(GroupRun groups) {
  std::string raw;
  // Long text is split over code 3 groups, with the last piece in code 1. The pieces are joined
  // before readText looks for line breaks, so a marker split between two pieces is still found.
  for (const auto& group : groups) {
    if (group.code == 3) raw.append(group.value());
  }
  raw.append(groupValue(1, groups).value_or(std::string_view()));
  return readText(std::move(raw), groups);
}

// The shortest distance in x and y between consecutive vertices.
double shortestStep(const std::vector<DXFPoint3D>& v) {
  double shortest = std::numeric_limits<double>::infinity();
  // Written as i + 1 < size because size() - 1 would wrap on an empty list. Fewer than two
  // vertices give infinity.
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    shortest = std::min(shortest, std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y));
  return shortest;
}

}  // namespace

// Expects the kind already in upper case. An unknown kind, including the empty name feedSections
// sets for overlong ones, gives nullopt and is skipped by the walk.
std::optional<DXFEntity> readEntity(std::string_view upperType, GroupRun groups) {
  if (upperType == "LINE") return readLine(groups);
  if (upperType == "CIRCLE") return readCircle(groups);
  if (upperType == "ARC") return readArc(groups);
  if (upperType == "LWPOLYLINE") return readLightweightPolyline(groups);
  if (upperType == "POINT") return readPoint(groups);
  if (upperType == "SPLINE") return readSpline(groups);
  if (upperType == "TEXT") {
    return readText(std::string(groupValue(1, groups).value_or(std::string_view())), groups);
  }
  if (upperType == "MTEXT") return readMultilineText(groups);
  return std::nullopt;
}

std::optional<DXFEntity> makeVertexPolyline(GroupRun header, std::vector<DXFPoint3D> vertices,
                                            std::vector<double> bulges) {
  if (vertices.size() < 2) return std::nullopt;
  bool closed = false;
  // A readable flag decides alone, even if the ends meet. Without one, the shape counts as closed
  // when the gap between its ends is about as short as its shortest step: a square of side 10 has
  // a gap of 10, within 10.5, and is closed, whereas three points in a row 10 apart have a gap of
  // 20 and stay open.
  if (const auto flags = integerValue(70, header)) {
    closed = (*flags & 1) != 0;
  } else if (vertices.size() > 2) {
    const double gap =
        std::hypot(vertices.back().x - vertices.front().x, vertices.back().y - vertices.front().y);
    closed = gap <= 1.05 * shortestStep(vertices);
  }
  return DXFPolyline(std::move(vertices), std::move(bulges), closed, lineTypeName(header));
}

// Takes the groups one at a time, in file order, with `next` as a look-ahead. An entity's end
// shows only when the next code 0 arrives, so that group first finishes what was being collected
// and then usually goes on to feedSections to start something new.
void EntityWalk::feed(const DXFGroup& group, const DXFGroup* next) {
  switch (mode_) {
    case Mode::entity:
      if (group.code != 0) {
        run_.push_back(group);
        return;
      }
      finishEntity();
      break;
    case Mode::polylineHeader:
    case Mode::vertex:
    case Mode::vertices:
      if (group.code != 0) {
        if (mode_ == Mode::polylineHeader) run_.push_back(group);
        if (mode_ == Mode::vertex) vertexRun_.push_back(group);
        return;
      }
      // Stores the vertex before the list goes on or ends, since the next VERTEX clears
      // `vertexRun_`.
      if (mode_ == Mode::vertex) finishVertex();
      if (isKeyword(group.value(), "VERTEX")) {
        mode_ = Mode::vertex;
        vertexRun_.clear();
        return;
      }
      // SEQEND closes the list; any other entity ends it and is read next.
      finishPolyline();
      if (isKeyword(group.value(), "SEQEND")) return;
      break;
    case Mode::sections:
      break;
  }
  feedSections(group, next);
}

void EntityWalk::feedSections(const DXFGroup& group, const DXFGroup* next) {
  if (group.code != 0) return;
  const std::string_view value = group.value();
  if (isKeyword(value, "SECTION")) {
    // The section's name is in the group after SECTION, hence the look-ahead. Any other section
    // switches reading off.
    inEntities_ = next && next->code == 2 && isKeyword(next->value(), "ENTITIES");
  } else if (isKeyword(value, "ENDSEC")) {
    inEntities_ = false;
  } else if (!inEntities_) {
    return;
  } else if (isKeyword(value, "POLYLINE")) {
    // From here on feed collects the header groups in `run_` and each VERTEX in `vertexRun_`, so
    // the header's flag and line type are not mixed with those of its vertices.
    mode_ = Mode::polylineHeader;
    run_.clear();
    vertices_.clear();
    bulges_.clear();
  } else {
    mode_ = Mode::entity;
    run_.clear();
    // No kind read here has a longer name; longer values need no upper-cased copy.
    type_ = value.size() <= kLongestKindName ? upperASCII(value) : std::string();
  }
}

void EntityWalk::finishEntity() {
  mode_ = Mode::sections;
  if (auto entity = readEntity(type_, run_)) entities_.push_back(std::move(*entity));
}

// A vertex without x or y is left out of both lists, which keeps vertices and bulges paired.
void EntityWalk::finishVertex() {
  mode_ = Mode::vertices;
  const auto x = realValue(10, vertexRun_);
  const auto y = realValue(20, vertexRun_);
  if (!x || !y) return;
  vertices_.push_back({*x, *y, realValue(30, vertexRun_).value_or(0.0)});
  bulges_.push_back(realValue(42, vertexRun_).value_or(0.0));
}

void EntityWalk::finishPolyline() {
  mode_ = Mode::sections;
  auto entity = makeVertexPolyline(run_, std::move(vertices_), std::move(bulges_));
  // A moved-from vector has an unspecified content, so both are cleared before they are used
  // again.
  vertices_.clear();
  bulges_.clear();
  if (entity) entities_.push_back(std::move(*entity));
}

// To be called once after the last group: the end of the input takes the place of the code 0 group
// that would have ended the open entity or polyline. It moves the collected entities out.
std::vector<DXFEntity> EntityWalk::finish() {
  switch (mode_) {
    case Mode::entity:
      finishEntity();
      break;
    case Mode::polylineHeader:  // a POLYLINE without any entity after its header
      mode_ = Mode::sections;
      break;
    case Mode::vertex:
      finishVertex();
      finishPolyline();
      break;
    case Mode::vertices:
      finishPolyline();
      break;
    case Mode::sections:
      break;
  }
  return std::move(entities_);
}

}  // namespace vf::dxf
