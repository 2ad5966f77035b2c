#pragma once
// A group of the control strip: its tiles in a row on a faint rounded background, optionally
// outlined and with thin separators between tiles.

#include <QFrame>
#include <QHBoxLayout>

namespace vf::ui {

class ControlGroup : public QFrame {
  Q_OBJECT
 public:
  ControlGroup(int spacing, bool outlined, QWidget* parent = nullptr);

  void addTile(QWidget* tile);
  // A 1 x 16 point bar between two tiles.
  void addSeparator();
  int separatorCount() const { return separators_; }
  bool isOutlined() const { return outlined_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* row_;
  bool outlined_;
  int separators_ = 0;
};

}  // namespace vf::ui
