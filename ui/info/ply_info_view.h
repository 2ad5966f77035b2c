#pragma once
// The information panel of PLY files: "Point Cloud" with its point count, or "Polygon Mesh"
// with triangle and vertex counts, then extents and the kinds of vertex data.

#include <QWidget>

#include "core/viewer/file_info/ply_file_info.h"

namespace vf {

class PLYInfoView : public QWidget {
  Q_OBJECT
 public:
  explicit PLYInfoView(const PLYFileInfo& info, QWidget* parent = nullptr);

  const PLYFileInfo& info() const { return info_; }

 private:
  PLYFileInfo info_;
};

}  // namespace vf
