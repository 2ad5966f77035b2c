/*
 * Lays out the panel once, in the constructor, in the order the rows appear. The kind of file
 * picks the heading and the count rows, then both branches meet in the shared extent and data
 * rows.
 */
#include "ui/info/ply_info_view.h"

#include "ui/info/detail/mesh_info_rows.h"
#include "ui/info_row.h"

namespace vf {

PLYInfoView::PLYInfoView(const PLYFileInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
  auto* layout = info_rows::makePanelLayout(this);
  if (info.isPointCloud()) {
    layout->addWidget(new InfoSectionHeader(QStringLiteral("Point Cloud"), this));
    layout->addWidget(
        new InfoRow(QStringLiteral("Points"), info_rows::formattedCount(info.pointCount), this));
  } else {
    layout->addWidget(new InfoSectionHeader(QStringLiteral("Polygon Mesh"), this));
    layout->addWidget(
        new InfoRow(QStringLiteral("Triangles"), info_rows::formattedCount(info.faceCount), this));
    // The same pointCount that is shown as "Points" for a cloud is the vertex count of a mesh.
    layout->addWidget(
        new InfoRow(QStringLiteral("Vertices"), info_rows::formattedCount(info.pointCount), this));
  }
  info_rows::addExtentAndDataRows(layout, this, info.boundsWidth, info.boundsHeight,
                                  info.boundsDepth, info.hasColor, info.hasNormals);
}

}  // namespace vf
