/*
 * Fills one layout from top to bottom in the constructor, so moving a call moves its row on
 * screen.
 */
#include "ui/info/xs_info_view.h"

#include "ui/info/detail/mesh_info_rows.h"
#include "ui/info/layer_section.h"
#include "ui/info_row.h"

namespace vf {

XSInfoView::XSInfoView(const XSFileInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
  auto* layout = info_rows::makePanelLayout(this);
  // The project name is not optional here, so an empty one still gets its row, unlike the machine
  // name below.
  layout->addWidget(
      new InfoRow(QStringLiteral("Project"), QString::fromStdString(info.projectName), this));
  if (info.machineName) {
    layout->addWidget(
        new InfoRow(QStringLiteral("Machine"), QString::fromStdString(*info.machineName), this));
  }
  addCanvasRows(layout, info.canvasCount, info.is3D, this);
  layout->addWidget(
      new InfoRow(QStringLiteral("Version"), QString::fromStdString(info.appVersion), this));
  addLayerSection(layout, info.layers, this);
}

}  // namespace vf
