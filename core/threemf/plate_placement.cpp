/*
 * Works out where each plate of a slicer project stands and builds the nodes that draw it. Build
 * items become weighted anchors per object id, and placePlates() averages the anchors of a plate's
 * objects into the plate's centre. From that centre follow the outline polygon and one offset per
 * object, which the scene builder hands on with its jobs. makePlatesNode() later draws the
 * finished placement and takes the polygons as they stand.
 */
#include "core/threemf/plate_placement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/viewer/scene_helpers.h"
#include "platform/text/unicode.h"

namespace vf::threemf {
namespace {

// Distance between neighbouring cells as a multiple of the bed's size: a bed 200 wide gives a
// pitch of 240, so a gap of 40.
constexpr float kCellSpacing = 1.2f;
constexpr float kSmallestExtent = 1.0f;
constexpr float kSmallestAnchorWeight = 1.0f;
constexpr float kLabelInset = 4.0f;
constexpr float kNameLabelLift = 8.0f;
constexpr float kLabelHeight = 0.2f;

// Unites the mesh boxes of the item's components after transforming their corners, since a
// rotation can make a different corner the outermost. A footprint of 20 × 10 weighs 200, one of
// 0.5 × 0.5 is raised to 1.
WeightedAnchor2D anchorOf(const BuildItem& item, const Model& model) {
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  bool any = false;
  for (const Component& component : item.components) {
    if (component.meshIndex < 0 ||
        static_cast<std::uint64_t>(component.meshIndex) >= model.meshes.size()) {
      continue;
    }
    const Mesh& mesh = model.meshes[static_cast<std::size_t>(component.meshIndex)];
    if (!mesh.bounds.valid) continue;
    glm::mat4 accumulated(1.0f);
    // Each matrix is multiplied on the right, so the last transform in the list acts on the corner
    // first.
    for (const TransformRows& rows : component.transforms)
      accumulated = accumulated * makeTransformMatrix(rows);
    for (const glm::vec3& corner : boundingBoxCorners(mesh.bounds.min, mesh.bounds.max)) {
      const glm::vec4 placed = accumulated * glm::vec4(corner, 1.0f);
      minX = std::min(minX, placed.x);
      minY = std::min(minY, placed.y);
      maxX = std::max(maxX, placed.x);
      maxY = std::max(maxY, placed.y);
    }
    any = true;
  }
  // The limits still hold their FLT_MAX start values here, and the area computed from them would
  // overflow to an infinite weight.
  if (!any) {
    const glm::vec3 position = itemPosition(item);
    return {glm::vec2(position.x, position.y), 1.0f};
  }
  return {glm::vec2((minX + maxX) / 2, (minY + maxY) / 2),
          std::max(kSmallestAnchorWeight, (maxX - minX) * (maxY - minY))};
}

struct KeptPlate {
  const PlateInfo* plate;
  glm::vec2 centre;
  std::vector<glm::vec3> polygon;
};

// The name as a label shows it: at most kMaxPlateLabelCharacters code points.
std::string labelText(const std::string& name) {
  // Cutting by code points keeps a multi-byte character whole. The ellipsis comes on top of the
  // limit, so a cut label has 257 code points.
  if (text::utf8CodePointCount(name) <= kMaxPlateLabelCharacters) return name;
  std::string cut;
  std::size_t position = 0;
  for (std::size_t i = 0; i < kMaxPlateLabelCharacters; ++i)
    text::appendUtf8(cut, text::decodeUtf8(name, position));
  return cut + "…";
}

}  // namespace

glm::vec3 itemPosition(const BuildItem& item) {
  if (!item.transform) return glm::vec3(0.0f);
  const auto& row = (*item.transform)[3];
  return {static_cast<float>(row[0]), static_cast<float>(row[1]), static_cast<float>(row[2])};
}

std::map<std::int64_t, std::vector<WeightedAnchor2D>> weightedAnchorsByObjectID(
    const Model& model) {
  std::map<std::int64_t, std::vector<WeightedAnchor2D>> anchors;
  // An object placed by two build items gets two anchors under its one id. Both pull on the
  // plate's centre, and both items later share one offset.
  for (const BuildItem& item : model.buildItems)
    anchors[item.objectID].push_back(anchorOf(item, model));
  return anchors;
}

std::optional<PlatePlacement> placePlates(const Model& model,
                                          const std::optional<PlateRenderData>& plateRenderData) {
  if (!plateRenderData) return std::nullopt;
  const auto anchors = weightedAnchorsByObjectID(model);

  const std::vector<glm::vec2>& area = plateRenderData->printableArea;
  // An empty area leaves these at zero, so the pitch falls back to 1.2 in both directions and the
  // polygons stay empty.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (!area.empty()) {
    minX = maxX = area.front().x;
    minY = maxY = area.front().y;
    for (const glm::vec2& p : area) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  const glm::vec2 bedCentre = centroid(area);
  const float width = maxX - minX;
  const float height = maxY - minY;
  const float pitchX = width > kSmallestExtent ? width * kCellSpacing : kCellSpacing;

  std::vector<const PlateInfo*> plates;
  for (const PlateInfo& plate : plateRenderData->plates)
    plates.push_back(&plate);
  // Grid cells are handed out in this order; the stable sort keeps plates with equal ids in the
  // order the project lists them.
  std::stable_sort(plates.begin(), plates.end(),
                   [](const PlateInfo* a, const PlateInfo* b) { return a->id < b->id; });

  std::vector<KeptPlate> kept;
  std::size_t outlinePoints = 0;
  for (const PlateInfo* plate : plates) {
    float total = 0;
    glm::vec2 weighted(0.0f);
    bool any = false;
    // Weighted mean of the anchors: x = 0 with weight 100 and x = 30 with weight 200 give a centre
    // at x = 20. Ids without a build item are passed over.
    for (const std::int64_t objectID : plate->objectIDs) {
      const auto found = anchors.find(objectID);
      if (found == anchors.end()) continue;
      for (const WeightedAnchor2D& anchor : found->second) {
        total += anchor.weight;
        weighted += anchor.point * anchor.weight;
        any = true;
      }
    }
    // A plate dropped here takes no grid cell, so the grid has no hole for it.
    if (!any) continue;
    const glm::vec2 centre = total > 0 ? weighted / total : glm::vec2(0.0f);
    std::vector<glm::vec3> polygon;
    // The subtraction cannot wrap, because outlinePoints grows only after this test has passed.
    // With a four-cornered area the first 250,000 kept plates get an outline.
    if (area.size() <= kMaxPlacedPlateOutlinePoints - outlinePoints) {
      outlinePoints += area.size();
      polygon.reserve(area.size());
      // Moves the bed's centre onto the plate's centre: with the bed centred at (128, 128) and the
      // objects at (300, 100), corner (0, 0) lands at (172, -28).
      for (const glm::vec2& p : area)
        polygon.emplace_back(p.x + centre.x - bedCentre.x, p.y + centre.y - bedCentre.y, 0.0f);
    }
    kept.push_back({plate, centre, std::move(polygon)});
  }
  if (kept.empty()) return std::nullopt;

  PlatePlacement placement;
  // A single plate's objects stay put, but still get zero offsets so that their plate id can be
  // looked up.
  if (kept.size() == 1) {
    for (const std::int64_t objectID : kept.front().plate->objectIDs) {
      placement.offsetsByObjectID[objectID] = glm::vec2(0.0f);
      placement.plateIDsByObjectID[objectID] = kept.front().plate->id;
    }
    placement.placedPlates.push_back({*kept.front().plate, std::move(kept.front().polygon)});
    return placement;
  }

  const auto count = static_cast<int>(kept.size());
  // The grid is as near to square as the count allows: five plates give 3 columns and 2 rows, with
  // the last cell left empty.
  const int columns =
      std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
  const int rows = (count + columns - 1) / columns;
  const float pitchY = std::max(kSmallestExtent, height) * kCellSpacing;
  for (int k = 0; k < count; ++k) {
    KeptPlate& plate = kept[static_cast<std::size_t>(k)];
    const int column = k % columns;
    const int row = k / columns;
    // Cells are centred on the origin and rows run towards -y. With five plates and a pitch of 100
    // both ways, plate 0 goes to (-100, 50) and plate 4 to (0, -50).
    const glm::vec2 cell(
        (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * pitchX,
        (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * pitchY);
    // The polygon is already centred on the plate's objects, so one offset moves both into the
    // cell and keeps them aligned.
    const glm::vec2 offset = cell - plate.centre;
    for (glm::vec3& point : plate.polygon) {
      point.x += offset.x;
      point.y += offset.y;
    }
    placement.placedPlates.push_back({*plate.plate, std::move(plate.polygon)});
    // An object listed on several plates keeps the offset and id of the last one, since later
    // plates overwrite the entry.
    for (const std::int64_t objectID : plate.plate->objectIDs) {
      placement.offsetsByObjectID[objectID] = offset;
      placement.plateIDsByObjectID[objectID] = plate.plate->id;
    }
  }
  return placement;
}

std::shared_ptr<scene::Node> makePlatesNode(const std::optional<PlatePlacement>& placement,
                                            const ModelColors& colors) {
  if (!placement) return nullptr;
  auto group = scene::Node::make();
  bool drawn = false;
  // Every plate repeats the printable area: one budget keeps a concave area with many corners
  // from costing the tessellator its full allowance once per plate.
  glyphs::TriangulationBudget budget;
  for (const PlacedPlate& placed : placement->placedPlates) {
    // The outline decides whether a plate is drawn at all: without it fill and labels are skipped
    // too, while a missing fill costs only the fill.
    auto outline = makePlateLineNode(placed.polygon, colors.lightPlateGrid);
    if (!outline) continue;
    outline->setName("plateOutlineNode");
    if (auto fill = makePlateFillNode(placed.polygon, colors.lightPlate, budget)) {
      group->addChildNode(std::move(fill));
    }
    group->addChildNode(std::move(outline));
    for (auto& label : makePlateLabels(placed.plate.id, placed.plate.name, placed.polygon, colors))
      group->addChildNode(std::move(label));
    drawn = true;
  }
  return drawn ? group : nullptr;
}

std::vector<std::shared_ptr<scene::Node>> makePlateLabels(std::int64_t plateID,
                                                          const std::optional<std::string>& name,
                                                          const std::vector<glm::vec3>& polygon,
                                                          const ModelColors& colors) {
  std::vector<std::shared_ptr<scene::Node>> labels;
  // The limits below start from the first point, which an empty polygon does not have.
  if (polygon.empty()) return labels;
  float minX = polygon.front().x, maxX = minX, minY = polygon.front().y, maxY = minY;
  for (const glm::vec3& p : polygon) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // For an outline from (0, 0) to (256, 256) the name is placed at (4, 264) and the number at
  // (260, 4), both at z = 0.2.
  if (name && !name->empty()) {
    if (auto label = makePlateLabelNode(
            labelText(*name), colors, {minX + kLabelInset, maxY + kNameLabelLift, kLabelHeight})) {
      labels.push_back(std::move(label));
    }
  }
  if (auto label = makePlateLabelNode(plateNumberText(plateID), colors,
                                      {maxX + kLabelInset, minY + kLabelInset, kLabelHeight})) {
    labels.push_back(std::move(label));
  }
  return labels;
}

std::string plateNumberText(std::int64_t plateID) {
  // Negating as unsigned keeps the smallest 64-bit value from overflowing. The zero is padded
  // before the sign is added, so -1 becomes "-01" and not "-1".
  const bool negative = plateID < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(plateID) : static_cast<std::uint64_t>(plateID);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace vf::threemf
