// DXF drawings from arbitrary text: the parser must end with a document or its error, and the
// document must keep its invariants (one bulge per vertex, finite numbers, upper-cased
// line-type names). The document is then tessellated, dashed and built into a scene under
// small limits, so that no curve, pattern or label of a hostile drawing can hang or blow up.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/meshes/dxf/dxf_dashes.h"
#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_scene_builder.h"
#include "core/meshes/dxf/dxf_tessellation.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool finite(const vf::DXFPoint3D& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool upperCased(const std::string& name) {
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return !name.empty();
}

struct Invariants {
  void operator()(const vf::DXFLine& e) const {
    check(finite(e.start) && finite(e.end) && upperCased(e.lineTypeName));
  }
  void operator()(const vf::DXFCircle& e) const { check(finite(e.center) && e.radius > 0); }
  void operator()(const vf::DXFArc& e) const {
    check(finite(e.center) && e.radius > 0 && std::isfinite(e.startAngleDegrees) &&
          std::isfinite(e.endAngleDegrees));
  }
  void operator()(const vf::DXFPolyline& e) const {
    check(e.vertices.size() >= 2 && e.bulges.size() == e.vertices.size());
    for (const auto& v : e.vertices)
      check(finite(v));
  }
  void operator()(const vf::DXFPoint& e) const { check(finite(e.position)); }
  void operator()(const vf::DXFSpline& e) const {
    check(e.controlPoints.size() >= 2 || e.fitPoints.size() >= 2);
    for (const double k : e.knots)
      check(std::isfinite(k));
  }
  void operator()(const vf::DXFText& e) const {
    check(finite(e.position) && std::isfinite(e.height));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vf::DXFDocument document;
  try {
    document = vf::DXFParser().parse(text);
  } catch (const vf::DXFParseError&) {
    return 0;
  }
  for (const auto& [key, lineType] : document.lineTypes)
    check(key == lineType.name);
  constexpr std::size_t kPathPoints = 1 << 16;
  // One budget of path points for the whole drawing, as the viewer's scene limits have: a few
  // thousand huge circles must not cost a few thousand full tessellations and dashings.
  std::size_t pointsLeft = std::size_t{1} << 18;
  const auto pattern = vf::dashPattern("DASHED", document.lineTypes);
  for (const auto& entity : document.entities) {
    std::visit(Invariants{}, entity);
    if (pointsLeft < 2) continue;
    const auto path = vf::entityPath(entity, std::min(kPathPoints, pointsLeft));
    if (!path) continue;
    check(path->points.size() >= 2 && path->points.size() <= kPathPoints);
    pointsLeft -= std::min(pointsLeft, path->points.size());
    if (pattern) vf::dashSegments(path->points, path->closed, *pattern, 1 << 14);
  }
  vf::DXFSceneBuilder::Limits limits;
  limits.sceneVertices = 1 << 16;
  limits.batchVertices = 1 << 12;
  limits.pointMarkers = 64;
  limits.textLabels = 16;
  limits.maximumFontSize = 100;
  vf::DXFSceneBuilder::makeDXFScene(document, vf::DXFColors(), limits);
  return 0;
}
