#pragma once
// The scene pieces both laser formats draw with: polylines, flat labels, the top-down and the
// perspective camera, the studio lights, the material block and the millimetre grid of a 3D
// canvas, and the font lookup of text elements. Stateless; safe on any thread. Canvas units
// are millimetres; X right, Y up, Z out of the canvas (callers negate the canvas's y).
//
// Lines and labels use the constant lighting model with the colour as diffuse and emission.
// Returned nodes are unnamed (only the block's edge child is, "wireframe").

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/viewer/model_colors.h"
#include "platform/base/color.h"
#include "platform/glyphs/font.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

// An open polyline (one vertex per point, 32-bit index pairs) at (0, 0, 0.1); null for fewer
// than 2 points. A non-finite point is left out and splits the line there; null when no
// segment remains.
std::shared_ptr<scene::Node> makeLineNode(std::span<const scene::Vec3> points, const Color& color);

// Flat text (depth 0, flatness 0.5) in the system font of `size`; the node's position names
// the bottom centre of the text's box. The geometry is named by the text.
std::shared_ptr<scene::Node> makeTextLabelNode(std::string_view text, double size,
                                               const Color& color);

// The camera of 2D plate scenes: orthographic, scale max(1, 0.6 span), zNear 0.1, zFar
// max(1000, 10 span), at (center, 2 span) looking down -Z; then an ambient light of 800.
void addTopDownCamera(scene::Scene& scene, const scene::Vec2& center, float span);

// The camera of 3D canvas scenes: perspective, 45 degrees, zNear 0.1, zFar 20 max(size),
// 1.8 |size| from (0, 0, size.z / 2) along (0.8, -0.8, 0.7), looking at it with +Z up.
// Callers without a material size pass (100, 100, 100).
void addPerspectiveCamera(scene::Scene& scene, const scene::Vec3& size);

// With m = max(size): omni 900 at (m, m, 1.5 size.z), omni 400 at (-m, -m / 2, size.z) and
// ambient 300, each on its own node added to the root in that order.
void addStudioLights(scene::Scene& scene, const scene::Vec3& size);

// The material block of a 3D canvas, centred on the origin in X and Y and standing on z 0:
// a child "wireframe" with the 12 edges in `color`, then a translucent white box (alpha 0.12,
// no depth writes) at (0, 0, sizeZ / 2).
std::shared_ptr<scene::Node> makeMaterialCubeNode(const Color& color, float sizeX, float sizeY,
                                                  float sizeZ);

// The 5 mm grid from the canvas origin to the block's far corner, with labels every 10 mm
// along the top and left edges, in the set's light plate-grid colour at alpha 0.6. `originX`
// and `originY` are the block's offset from the canvas origin. Children: the lines, then the
// top labels, then the left labels. Extents that are negative, not finite or need more than
// 2000 lines per axis give an empty node.
std::shared_ptr<scene::Node> makeBaseGridNode(const ModelColors& colors, float width, float height,
                                              float originX, float originY);

// Most lines per axis a base grid draws.
inline constexpr long kMaxBaseGridLinesPerAxis = 2000;

// The font of a text element: the PostScript name "FamilySubfamily" without spaces ("NotoSans-
// BoldItalic"; "" and "Regular" add no suffix), else a font named by the family, else the
// family with that face, else the system font of `size`. Nothing only when no font at all can
// be loaded.
std::optional<glyphs::Font> resolveFont(std::string_view family, std::string_view subfamily,
                                        double size);

}  // namespace vf
