#pragma once
// The control strip: up to three groups of icon tiles (projection, colour mode, camera
// presets), each shown only while the model's capabilities allow it. It reads and changes one
// ControlsViewModel, which must outlive it, and follows the model's projection, colour mode
// and capabilities as they change.

#include <QWidget>
#include <array>

#include "platform/observation/observation_registrar.h"
#include "ui/controls_view_model.h"

namespace vf {

namespace ui {
class ControlGroup;
class IconTileButton;
}  // namespace ui

class ControlsView : public QWidget {
  Q_OBJECT
 public:
  explicit ControlsView(ControlsViewModel& model, QWidget* parent = nullptr);
  ~ControlsView() override;

  ControlsViewModel& model() const { return model_; }

  // The groups and tiles, for the window's layout and for tests.
  ui::ControlGroup* projectionGroup() const { return projectionGroup_; }
  ui::ControlGroup* colorModeGroup() const { return colorGroup_; }
  ui::ControlGroup* cameraPresetGroup() const { return presetGroup_; }
  ui::IconTileButton* perspectiveButton() const { return perspective_; }
  ui::IconTileButton* orthographicButton() const { return orthographic_; }
  ui::IconTileButton* fullColorButton() const { return fullColor_; }
  ui::IconTileButton* monochromeButton() const { return monochrome_; }
  ui::IconTileButton* topViewButton() const { return topView_; }
  ui::IconTileButton* frontViewButton() const { return frontView_; }
  ui::IconTileButton* homeButton() const { return home_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildGroups();
  void retranslate();
  void refresh();

  ControlsViewModel& model_;
  ui::ControlGroup* projectionGroup_ = nullptr;
  ui::ControlGroup* colorGroup_ = nullptr;
  ui::ControlGroup* presetGroup_ = nullptr;
  ui::IconTileButton* perspective_ = nullptr;
  ui::IconTileButton* orthographic_ = nullptr;
  ui::IconTileButton* fullColor_ = nullptr;
  ui::IconTileButton* monochrome_ = nullptr;
  ui::IconTileButton* topView_ = nullptr;
  ui::IconTileButton* frontView_ = nullptr;
  ui::IconTileButton* home_ = nullptr;
  std::array<observation::Subscription, 3> subscriptions_;
};

}  // namespace vf
