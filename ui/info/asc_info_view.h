#pragma once
// The information panel of ASC point clouds: point count, extents and the kinds of data the
// file's columns carry.

#include <QWidget>

#include "core/viewer/file_info/asc_file_info.h"

namespace vf {

class ASCInfoView : public QWidget {
  Q_OBJECT
 public:
  explicit ASCInfoView(const ASCFileInfo& info, QWidget* parent = nullptr);

  const ASCFileInfo& info() const { return info_; }

 private:
  ASCFileInfo info_;
};

}  // namespace vf
