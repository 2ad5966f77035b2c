#pragma once
// What the laser-project panels (XCS and XS) share: their canvas rows, and the layer list (a
// divider, the "Layers" title and one row per layer that holds elements, with its colour swatch
// and element count).

#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/viewer/file_info/xcs_file_info.h"
#include "platform/base/color.h"

namespace vf {

// The layers the section lists: those with at least one element, by name in ascending order
// (compared by Unicode scalar values after canonical composition, so "B" < "a" < "b"); layers
// of equal names keep their given order.
std::vector<XCSLayerInfo> layerSectionRows(const std::vector<XCSLayerInfo>& layers);

// The swatch colour of a layer key: the panel colour of six or eight hexadecimal digits
// (opacity last), the standard grey for any other text.
Color layerSwatchColor(const XCSLayerInfo& layer);

// One layer: a 10-point circle of its colour, its name verbatim, and its element count at the
// trailing edge in the secondary colour. The whole row is drawn at 0.4 opacity when the layer
// is hidden.
class LayerRow : public QWidget {
  Q_OBJECT
 public:
  explicit LayerRow(const XCSLayerInfo& layer, QWidget* parent = nullptr);

  const XCSLayerInfo& layer() const { return layer_; }
  // 1 for a visible layer, 0.4 for a hidden one.
  double rowOpacity() const;

 private:
  XCSLayerInfo layer_;
};

// "Canvases" with the count when there are two or more, then "Type" ("3D" or "2D"), as rows of
// `parent` added to `layout`.
void addCanvasRows(QVBoxLayout* layout, std::int64_t canvasCount, bool is3D, QWidget* parent);

// Adds the section to `layout` (divider, title, rows, all children of `parent`) when at least
// one layer holds elements; adds nothing otherwise. Answers whether it added the section.
bool addLayerSection(QVBoxLayout* layout, const std::vector<XCSLayerInfo>& layers, QWidget* parent);

}  // namespace vf
