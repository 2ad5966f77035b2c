#pragma once
// One button of the control strip: an icon tile 30 x 28 points with no bezel, the whole tile
// being the hit area. Selectable tiles draw a rounded outline, strong when selected.

#include <QAbstractButton>

#include "ui/control_icons.h"

namespace vf::ui {

class IconTileButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 30;
  static constexpr int kHeight = 28;

  IconTileButton(ControlIcon icon, bool selectable, QWidget* parent = nullptr);

  ControlIcon icon() const { return icon_; }
  bool isSelectable() const { return selectable_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ControlIcon icon_;
  bool selectable_;
  bool selected_ = false;
};

}  // namespace vf::ui
