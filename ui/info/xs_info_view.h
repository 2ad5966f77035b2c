#pragma once
// The information panel of XS laser projects: project, machine, canvas count, type and
// version, then the layers that hold elements.

#include <QWidget>

#include "core/viewer/file_info/xs_file_info.h"

namespace vf {

class XSInfoView : public QWidget {
  Q_OBJECT
 public:
  // Rows in this order, each under its condition: "Project" (always), "Machine" (when named),
  // "Canvases" (two or more), "Type" ("3D" or "2D"), "Version" (always); then the layer
  // section (ui/info/layer_section.h). The device id is not shown.
  explicit XSInfoView(const XSFileInfo& info, QWidget* parent = nullptr);

  const XSFileInfo& info() const { return info_; }

 private:
  XSFileInfo info_;
};

}  // namespace vf
