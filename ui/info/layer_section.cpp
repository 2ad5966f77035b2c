/*
 * Builds the layer list of a panel and, separately, its canvas rows. For the list,
 * layerSectionRows filters and sorts copies of the layers, addLayerSection puts a divider and a
 * title before them, and each LayerRow resolves its swatch colour through layerSwatchColor.
 * Widgets are created as children of the given parent, which owns them. The rows are a snapshot
 * and do not follow later changes to the layers.
 */
#include "ui/info/layer_section.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "core/viewer/swatch_color.h"
#include "ui/info/detail/divider.h"
#include "ui/info_row.h"
#include "ui/panel_style.h"

namespace vf {
namespace {

constexpr double kHiddenLayerOpacity = 0.4;

// The standard grey of swatches whose colour text does not parse.
constexpr Color kStandardGray{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0, 1.0};

class LayerSwatch final : public QWidget {
 public:
  LayerSwatch(const Color& color, QWidget* parent) : QWidget(parent), color_(color) {
    setObjectName(QStringLiteral("layerSwatch"));
    setFixedSize(10, 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the circle gets no outline and fills the 10-point widget exactly.
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        QColor::fromRgbF(static_cast<float>(color_.red), static_cast<float>(color_.green),
                         static_cast<float>(color_.blue), static_cast<float>(color_.alpha)));
    painter.drawEllipse(QRectF(0, 0, 10, 10));
  }

 private:
  Color color_;
};

// The text as Unicode scalar values after canonical composition.
QList<uint> comparableScalars(const std::string& text) {
  // Composition makes "é" equal to "e" plus a combining accent. Full scalar values are needed
  // because UTF-16 surrogates would sort characters beyond U+FFFF before those from U+E000 up.
  return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toUcs4();
}

}  // namespace

std::vector<XCSLayerInfo> layerSectionRows(const std::vector<XCSLayerInfo>& layers) {
  // Each name is normalised once and kept beside its layer, so the sort does not repeat that work
  // in every comparison.
  std::vector<std::pair<QList<uint>, XCSLayerInfo>> keyed;
  for (const XCSLayerInfo& layer : layers) {
    if (layer.objectCount > 0) keyed.emplace_back(comparableScalars(layer.name), layer);
  }
  // The sort must be stable to keep equal names in their given order: "b", "a" and two layers "B"
  // come out as both "B", then "a", then "b".
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(),
                                        b.first.end());
  });
  std::vector<XCSLayerInfo> rows;
  rows.reserve(keyed.size());
  // The entries can be moved from because keyed is not used afterwards.
  for (auto& entry : keyed)
    rows.push_back(std::move(entry.second));
  return rows;
}

Color layerSwatchColor(const XCSLayerInfo& layer) {
  return swatchColorFromHex(layer.colorHex).value_or(kStandardGray);
}

LayerRow::LayerRow(const XCSLayerInfo& layer, QWidget* parent) : QWidget(parent), layer_(layer) {
  setObjectName(QStringLiteral("layerRow"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new LayerSwatch(layerSwatchColor(layer), this), 0, Qt::AlignVCenter);

  auto* name = new QLabel(QString::fromStdString(layer.name), this);
  name->setObjectName(QStringLiteral("layerName"));
  // Names come from the file; as plain text, one like "<b>x</b>" shows its characters and is not
  // read as markup.
  name->setTextFormat(Qt::PlainText);
  name->setFont(ui::captionFont());
  layout->addWidget(name, 0, Qt::AlignVCenter);
  // The stretch takes the spare width and pushes the count to the trailing edge.
  layout->addStretch(1);

  auto* count = new QLabel(QString::number(static_cast<qlonglong>(layer.objectCount)), this);
  count->setObjectName(QStringLiteral("layerCount"));
  count->setFont(ui::captionFont());
  QPalette secondary = count->palette();
  secondary.setColor(QPalette::WindowText, ui::secondaryLabelColor(palette()));
  count->setPalette(secondary);
  layout->addWidget(count, 0, Qt::AlignVCenter);

  // The effect covers the row with its children, so swatch, name and count dim together. The row
  // takes ownership of it; a visible row has none.
  if (!layer.visible) {
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(kHiddenLayerOpacity);
    setGraphicsEffect(dim);
  }
}

double LayerRow::rowOpacity() const {
  // Reads the installed effect, so the answer is the opacity actually drawn; no effect means 1.
  const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

void addCanvasRows(QVBoxLayout* layout, std::int64_t canvasCount, bool is3D, QWidget* parent) {
  if (canvasCount >= 2) {
    layout->addWidget(new InfoRow(QStringLiteral("Canvases"),
                                  QString::number(static_cast<qlonglong>(canvasCount)), parent));
  }
  layout->addWidget(new InfoRow(QStringLiteral("Type"),
                                is3D ? QStringLiteral("3D") : QStringLiteral("2D"), parent));
}

bool addLayerSection(QVBoxLayout* layout, const std::vector<XCSLayerInfo>& layers,
                     QWidget* parent) {
  const std::vector<XCSLayerInfo> rows = layerSectionRows(layers);
  // Checked after filtering, so a list whose layers all have zero objects gets neither divider nor
  // title.
  if (rows.empty()) return false;
  layout->addWidget(new info_rows::Divider(parent));
  layout->addWidget(new InfoSectionHeader(QStringLiteral("Layers"), parent));
  for (const XCSLayerInfo& layer : rows)
    layout->addWidget(new LayerRow(layer, parent));
  return true;
}

}  // namespace vf
