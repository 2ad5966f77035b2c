#pragma once
// Scene building shared by every format: the default light rig, normalisation of a model to a
// standard size about the origin, the offscreen thumbnail camera, and the plate nodes.
// Stateless; called while a loader or thumbnail provider assembles a scene no view shows yet.

#include <memory>
#include <span>
#include <string_view>

#include "core/viewer/model_colors.h"
#include "platform/base/color.h"
#include "platform/glyphs/polygon_triangulation.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

// Adds omni 900 at (2, 2, 3), omni 500 at (-3, 1, -2) and ambient 250, in that order.
void addDefaultLights(scene::Scene& scene);

// Pivot = translation to the box centre, scale = 1.5 / largest extent; a node with an empty,
// zero-sized or non-finite box is left unchanged.
void normalizeNode(scene::Node& node);

// A perspective camera node (fov 38, near 0.01, far 100) looking at the origin from the
// (0.8, -0.8, 0.7) side, far enough back to show the normalised model. Attached to nothing.
std::shared_ptr<scene::Node> makeThumbnailCameraNode(const scene::Node& model);

// The closed outline through the points, at z offset 0.05, constant colour; null for fewer
// than 3 points. Unnamed.
std::shared_ptr<scene::Node> makePlateLineNode(std::span<const scene::Vec3> vertices,
                                               const Color& color);

// The filled polygon, double-sided constant colour, named "plateFillNode"; null for fewer
// than 3 points.
std::shared_ptr<scene::Node> makePlateFillNode(std::span<const scene::Vec3> polygon,
                                               const Color& color);

// The same, filling concave outlines from a budget shared with other plates of one file.
std::shared_ptr<scene::Node> makePlateFillNode(std::span<const scene::Vec3> polygon,
                                               const Color& color,
                                               glyphs::TriangulationBudget& budget);

// Bold 12-point extruded text named "plateLabelNode" whose box's lower left corner sits at
// `position`, coloured with the set's light plate-information colour.
std::shared_ptr<scene::Node> makePlateLabelNode(std::string_view text, const ModelColors& colors,
                                                const scene::Vec3& position);

}  // namespace vf
