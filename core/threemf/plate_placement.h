#pragma once
// Where the plates of a slicer project and their objects stand in the scene, and the plate
// nodes. One plate leaves the build where it is and draws the printable area around it;
// several plates are laid out in a centred grid of cells, each plate's objects moved with it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/threemf/metadata/slicer_metadata.h"
#include "core/threemf/package/model.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/transform_helpers.h"
#include "platform/scene/node.h"

namespace vf::threemf {

struct PlacedPlate {
  PlateInfo plate;
  // The printable-area outline at the plate's place, in the area's point order, z 0.
  std::vector<glm::vec3> polygon;
};

struct PlatePlacement {
  // The plates that have objects with anchors, ascending by plate id.
  std::vector<PlacedPlate> placedPlates;
  std::map<std::int64_t, glm::vec2> offsetsByObjectID;
  std::map<std::int64_t, std::int64_t> plateIDsByObjectID;
};

// Plate names longer than this many characters are cut, with an ellipsis, in labels.
inline constexpr std::size_t kMaxPlateLabelCharacters = 256;
// The outline points of all placed plates together. Every plate repeats the printable area, so
// a small project of thousands of plates over an area of thousands of corners would otherwise
// hold their product several times over (outline, fill, labels). Plates past the limit are
// still placed, and their objects moved, but get no outline (an empty polygon) and are not
// drawn. Real projects hold a few dozen plates over beds of a few dozen corners.
inline constexpr std::size_t kMaxPlacedPlateOutlinePoints = 1'000'000;

// The translation of the item's own transform, (0, 0, 0) without one.
glm::vec3 itemPosition(const BuildItem& item);

// Per object id, one anchor per build item: the centre of its XY footprint weighted by the
// footprint's area (at least 1), or the item's translation with weight 1 when no component has
// vertices.
std::map<std::int64_t, std::vector<WeightedAnchor2D>> weightedAnchorsByObjectID(const Model& model);

// None without plate render data or when no plate has an object with an anchor.
std::optional<PlatePlacement> placePlates(const Model& model,
                                          const std::optional<PlateRenderData>& plateRenderData);

// Per placed plate its fill, outline ("plateOutlineNode") and labels, in one unnamed group;
// null when there is no placement or no plate could be drawn.
std::shared_ptr<scene::Node> makePlatesNode(const std::optional<PlatePlacement>& placement,
                                            const ModelColors& colors);

// The name label (when the name is not empty) above the outline's top left, then the number
// label ("01", "12", "123") beside its bottom right.
std::vector<std::shared_ptr<scene::Node>> makePlateLabels(std::int64_t plateID,
                                                          const std::optional<std::string>& name,
                                                          const std::vector<glm::vec3>& polygon,
                                                          const ModelColors& colors);

// The plate number with at least two digits: 1 → "01", -1 → "-01", 123 → "123".
std::string plateNumberText(std::int64_t plateID);

}  // namespace vf::threemf
