/*
 * Builds the strip of icon tiles and keeps it in step with its model. Control runs in a circle: a
 * click only calls the model, the model's observers call refresh, and refresh reads the state back
 * and sets which groups show and which tiles are selected. The click handlers therefore never
 * touch a tile's selection. The groups must be built before anything else, since retranslate and
 * refresh use the tile pointers without checking them.
 */
#include "ui/controls_view.h"

#include <QEvent>
#include <QHBoxLayout>

#include "ui/control_group.h"
#include "ui/icon_tile_button.h"

namespace vf {

using ui::ControlIcon;
using ui::IconTileButton;

ControlsView::ControlsView(ControlsViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  buildGroups();
  retranslate();
  using Field = ControlsViewModel::Field;
  // These are the three fields refresh reads. The camera preset is left out because its tiles show
  // no selected state. The subscriptions are held in a member so that they last as long as the
  // view.
  subscriptions_ = {model_.subscribe(Field::capabilities, [this] { refresh(); }),
                    model_.subscribe(Field::projectionMode, [this] { refresh(); }),
                    model_.subscribe(Field::colorMode, [this] { refresh(); })};
  // Shows what the model already holds; the observers above take care of later changes.
  refresh();
}

ControlsView::~ControlsView() = default;

void ControlsView::buildGroups() {
  auto* strip = new QHBoxLayout(this);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(8);

  projectionGroup_ = new ui::ControlGroup(6, false, this);
  perspective_ = new IconTileButton(ControlIcon::perspective, true, projectionGroup_);
  orthographic_ = new IconTileButton(ControlIcon::orthographic, true, projectionGroup_);
  projectionGroup_->addTile(perspective_);
  projectionGroup_->addTile(orthographic_);

  colorGroup_ = new ui::ControlGroup(6, false, this);
  fullColor_ = new IconTileButton(ControlIcon::fullColor, true, colorGroup_);
  monochrome_ = new IconTileButton(ControlIcon::monochrome, true, colorGroup_);
  colorGroup_->addTile(fullColor_);
  colorGroup_->addTile(monochrome_);

  // Unlike the other two groups, this one has an outline and no spacing, so only the separators
  // divide its tiles.
  presetGroup_ = new ui::ControlGroup(0, true, this);
  topView_ = new IconTileButton(ControlIcon::cameraTopFace, false, presetGroup_);
  frontView_ = new IconTileButton(ControlIcon::cameraFrontFace, false, presetGroup_);
  home_ = new IconTileButton(ControlIcon::home, false, presetGroup_);
  presetGroup_->addTile(topView_);
  presetGroup_->addSeparator();
  presetGroup_->addTile(frontView_);
  presetGroup_->addSeparator();
  presetGroup_->addTile(home_);

  // Hidden groups take neither space nor spacing in the row.
  for (QWidget* group : {static_cast<QWidget*>(projectionGroup_),
                         static_cast<QWidget*>(colorGroup_), static_cast<QWidget*>(presetGroup_)})
    strip->addWidget(group, 0, Qt::AlignVCenter);
  // Given more room than it needs, the strip keeps its groups together at the leading edge.
  strip->addStretch(1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  // Passing this as the context object ends the connections when the view is destroyed, so the
  // lambdas cannot run on a dead view.
  connect(perspective_, &QAbstractButton::clicked, this,
          [this] { model_.setProjectionMode(CameraProjectionMode::perspective); });
  connect(orthographic_, &QAbstractButton::clicked, this,
          [this] { model_.setProjectionMode(CameraProjectionMode::orthographic); });
  connect(fullColor_, &QAbstractButton::clicked, this,
          [this] { model_.setColorMode(ColorMode::fullColor); });
  // The monochrome tile stands for ColorMode::objectColor; refresh uses the same pairing to mark
  // it selected.
  connect(monochrome_, &QAbstractButton::clicked, this,
          [this] { model_.setColorMode(ColorMode::objectColor); });
  // Presets are requests rather than states: pressing Home twice makes two requests, even though
  // the preset stays the same.
  connect(topView_, &QAbstractButton::clicked, this,
          [this] { model_.requestCameraPreset(CameraViewPreset::topDown); });
  connect(frontView_, &QAbstractButton::clicked, this,
          [this] { model_.requestCameraPreset(CameraViewPreset::front); });
  connect(home_, &QAbstractButton::clicked, this,
          [this] { model_.requestCameraPreset(CameraViewPreset::home); });
}

// Tooltips and accessible names are translatable; a tile without a name of its own is named
// by its tooltip, so a screen reader has something to say for every tile.
void ControlsView::retranslate() {
  // The full-colour tile, for instance, shows "Full Color" but is announced as "View in Color",
  // while the perspective tile uses "Perspective" for both.
  const auto name = [](IconTileButton* tile, const QString& tooltip, const QString& accessible) {
    tile->setToolTip(tooltip);
    tile->setAccessibleName(accessible.isEmpty() ? tooltip : accessible);
  };
  name(perspective_, tr("Perspective"), {});
  name(orthographic_, tr("Orthographic"), {});
  name(fullColor_, tr("Full Color"), tr("View in Color"));
  name(monochrome_, tr("Monochrome"), tr("View in Monochrome"));
  name(topView_, tr("Top View"), {});
  name(frontView_, tr("Front View"), {});
  name(home_, tr("Home"), {});
  presetGroup_->setAccessibleName(tr("Camera Presets"));
}

// Sets everything from the model on each call, whichever field changed, so one handler serves all
// the subscriptions and repeated calls do no harm.
void ControlsView::refresh() {
  const ModelCapabilities& capabilities = model_.capabilities();
  projectionGroup_->setVisible(capabilities.supportsProjectionToggle);
  colorGroup_->setVisible(capabilities.supportsColorModes);
  presetGroup_->setVisible(capabilities.supportsCameraPresets);
  // Showing or hiding a group changes the size the strip wants, and its size policy is fixed, so
  // the surrounding layout has to be told to ask again.
  updateGeometry();

  const CameraProjectionMode projection = model_.projectionMode();
  // Both tiles are set from the one model value, so at most one of the pair is selected.
  perspective_->setSelected(projection == CameraProjectionMode::perspective);
  orthographic_->setSelected(projection == CameraProjectionMode::orthographic);
  const ColorMode colorMode = model_.colorMode();
  fullColor_->setSelected(colorMode == ColorMode::fullColor);
  monochrome_->setSelected(colorMode == ColorMode::objectColor);
}

void ControlsView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends this event when a translator is installed or removed. The first set of names comes
  // from the constructor.
  if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace vf
