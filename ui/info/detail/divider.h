#pragma once
// The hairline between the sections of an information panel.

#include <QEvent>
#include <QFrame>

namespace vf::info_rows {

// A horizontal hairline in the faint separator colour of the current look, named "divider".
class Divider final : public QFrame {
  Q_OBJECT
 public:
  explicit Divider(QWidget* parent);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColor();
};

}  // namespace vf::info_rows
