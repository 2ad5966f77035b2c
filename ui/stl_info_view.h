#pragma once
// The information panel of STL and OBJ files: triangle and vertex counts.

#include <QWidget>

#include "core/viewer/file_info/stl_file_info.h"

namespace vf {

class STLInfoView : public QWidget {
  Q_OBJECT
 public:
  explicit STLInfoView(const STLFileInfo& info, QWidget* parent = nullptr);

  const STLFileInfo& info() const { return info_; }

 private:
  STLFileInfo info_;
};

}  // namespace vf
