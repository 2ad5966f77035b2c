#pragma once
// The information panel of XCS laser projects: machine, material, canvas count and type, then
// the layers that hold elements.

#include <QWidget>

#include "core/viewer/file_info/xcs_file_info.h"

namespace vf {

class XCSInfoView : public QWidget {
  Q_OBJECT
 public:
  // Rows in this order, each under its condition: "Machine" (when named), "Material ID" (when
  // present and not 0), "Canvases" (two or more), "Type" ("3D" or "2D", always); then the
  // layer section (ui/info/layer_section.h).
  explicit XCSInfoView(const XCSFileInfo& info, QWidget* parent = nullptr);

  const XCSFileInfo& info() const { return info_; }

 private:
  XCSFileInfo info_;
};

}  // namespace vf
