/*
 * Turns contours into triangles and, on request, outline loops by running the GLU tessellator,
 * whose callbacks write into a Sink. A pass feeds in the contour points, and the callbacks gather
 * indices between begin and end. Filling and outlining use separate sinks with their own vertex
 * numbering, so the result takes vertices and triangles from the first and loops, as plain points,
 * from the second. Triangles are then brought to one winding before they are returned.
 */
#include "platform/glyphs/tessellation.h"

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include <GL/glu.h>

namespace vf::glyphs {
namespace {

// Well inside the tessellator's own coordinate limit, and far beyond any drawing.
constexpr double kMaxCoordinate = 1e15;

// GLU returns the pointer registered with a vertex, so the index travels beside the coordinates
// and onVertex can recover it.
struct TessVertex {
  GLdouble xyz[3];
  std::uint32_t index;
};

// Collects the tessellator's output for one pass.
struct Sink {
  std::deque<TessVertex> vertices;  // stable addresses: the tessellator keeps pointers
  std::vector<std::uint32_t> triangles;
  std::vector<Contour> loops;
  std::vector<std::uint32_t> primitive;
  GLenum primitiveType = GL_TRIANGLES;
  bool failed = false;

  // The index is the vertex count before the push, so the first vertex gets 0 and an index equals
  // its position in the deque.
  TessVertex& addVertex(double x, double y) {
    vertices.push_back({{x, y, 0.0}, static_cast<std::uint32_t>(vertices.size())});
    return vertices.back();
  }
};

void GLAPIENTRY onBegin(GLenum type, void* data) {
  auto* sink = static_cast<Sink*>(data);
  sink->primitiveType = type;
  sink->primitive.clear();
}

void GLAPIENTRY onVertex(void* vertex, void* data) {
  auto* sink = static_cast<Sink*>(data);
  sink->primitive.push_back(static_cast<TessVertex*>(vertex)->index);
}

void GLAPIENTRY onEnd(void* data) {
  auto* sink = static_cast<Sink*>(data);
  if (sink->primitiveType == GL_TRIANGLES) {
    // Rounds down to whole triples: 8 indices would contribute 6, keeping the triangle list
    // aligned.
    const std::size_t whole = sink->primitive.size() / 3 * 3;
    sink->triangles.insert(sink->triangles.end(), sink->primitive.begin(),
                           sink->primitive.begin() + static_cast<std::ptrdiff_t>(whole));
  } else if (sink->primitiveType == GL_LINE_LOOP) {
    Contour loop;
    loop.reserve(sink->primitive.size());
    for (const std::uint32_t i : sink->primitive) {
      // Coordinates are copied because the outline pass's indices mean nothing among the fill
      // pass's vertices.
      loop.push_back({sink->vertices[i].xyz[0], sink->vertices[i].xyz[1]});
    }
    if (loop.size() >= 3) sink->loops.push_back(std::move(loop));
  }
  sink->primitive.clear();
}

// GLU calls this where edges cross or vertices merge. The new vertex goes after those already
// stored, so the result can hold more vertices than the contours have points.
void GLAPIENTRY onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4],
                          void** out, void* data) {
  auto* sink = static_cast<Sink*>(data);
  *out = &sink->addVertex(coords[0], coords[1]);
}

// Registering an edge-flag callback makes the tessellator emit plain triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean /*flag*/, void* /*data*/) {}

// GLU reports errors through this callback, not a return value, so the flag stays set until
// runPass reads it after the polygon ends.
void GLAPIENTRY onError(GLenum /*error*/, void* data) {
  static_cast<Sink*>(data)->failed = true;
}

// GLU registers callbacks of different signatures through one generic function pointer type.
template <typename F>
_GLUfuncptr callback(F* function) {
  return reinterpret_cast<_GLUfuncptr>(function);
}

struct TessDeleter {
  void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

// One tessellator pass over the contours: triangles, or the boundary loops.
bool runPass(std::span<const Contour> contours, FillRule rule, bool boundaryOnly, Sink& sink) {
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return false;
  GLUtesselator* t = tess.get();
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, callback(&onBegin));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, callback(&onVertex));
  gluTessCallback(t, GLU_TESS_END_DATA, callback(&onEnd));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, callback(&onCombine));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, callback(&onError));
  if (!boundaryOnly) gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, callback(&onEdgeFlag));
  gluTessProperty(t, GLU_TESS_WINDING_RULE,
                  rule == FillRule::evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  gluTessProperty(t, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? GL_TRUE : GL_FALSE);
  // A fixed normal makes GLU work in the xy plane seen from +Z, instead of deriving a plane and
  // its facing from the points.
  gluTessNormal(t, 0.0, 0.0, 1.0);

  // GLU passes this pointer back as the last argument of the _DATA callbacks.
  gluTessBeginPolygon(t, &sink);
  for (const Contour& contour : contours) {
    gluTessBeginContour(t);
    for (const Point2& p : contour) {
      // GLU keeps this vertex's address until gluTessEndPolygon, while onCombine may append more
      // vertices, so the storage must not move earlier ones.
      TessVertex& v = sink.addVertex(p.x, p.y);
      gluTessVertex(t, v.xyz, &v);
    }
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);
  return !sink.failed;
}

bool acceptable(std::span<const Contour> contours) {
  std::uint64_t points = 0;
  for (const Contour& contour : contours) {
    points += contour.size();
    for (const Point2& p : contour) {
      // Written as a negated "within range" test because comparisons with NaN are false, which
      // makes NaN fail too.
      if (!(std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate)) return false;
    }
  }
  // A quarter of the index range leaves room for vertices added at crossings.
  return points < std::numeric_limits<std::uint32_t>::max() / 4;
}

// Gives twice the area, which is enough for its sign: (0,0), (1,0), (0,1) yields 1, and the
// reverse order yields -1.
double signedArea(const std::vector<Point2>& v, const std::uint32_t* tri) {
  const Point2 a = v[tri[0]], b = v[tri[1]], c = v[tri[2]];
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

}  // namespace

Tessellation tessellate(std::span<const Contour> contours, FillRule rule, bool withBoundaries) {
  Tessellation result;
  if (contours.empty() || !acceptable(contours)) return result;

  Sink fill;
  if (!runPass(contours, rule, false, fill)) return result;
  Sink outline;
  if (withBoundaries && !runPass(contours, rule, true, outline)) return result;

  // Vertices are copied in full and in order, even if no triangle ends up using them, so the
  // indices stay valid.
  result.vertices.reserve(fill.vertices.size());
  for (const TessVertex& v : fill.vertices)
    result.vertices.push_back({v.xyz[0], v.xyz[1]});
  result.triangles.reserve(fill.triangles.size());
  for (std::size_t i = 0; i + 2 < fill.triangles.size(); i += 3) {
    std::uint32_t* tri = &fill.triangles[i];
    const double area = signedArea(result.vertices, tri);
    // A triangle without area has no winding to correct and covers nothing.
    if (area == 0.0) continue;
    if (area < 0.0) std::swap(tri[1], tri[2]);
    result.triangles.insert(result.triangles.end(), tri, tri + 3);
  }
  // Returns a fresh value because the vertices are already filled in; an empty result then has no
  // leftovers.
  if (result.triangles.empty()) return Tessellation{};
  result.boundaries = std::move(outline.loops);
  return result;
}

}  // namespace vf::glyphs
