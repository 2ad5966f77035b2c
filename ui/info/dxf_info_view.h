#pragma once
// The information panel of DXF drawings: entity count, units and the drawing's extents.

#include <QString>
#include <QWidget>

#include "core/viewer/file_info/dxf_file_info.h"

namespace vf {

class DXFInfoView : public QWidget {
  Q_OBJECT
 public:
  // Rows in this order, each only when its value is there: "Entities" (grouped in the user's
  // locale), "Units" (the short label), "Width" and "Height" (with the unit label after a
  // space when there is one).
  explicit DXFInfoView(const DXFFileInfo& info, QWidget* parent = nullptr);

  const DXFFileInfo& info() const { return info_; }

  // Whole numbers without decimals ("100"), everything else with three ("12.500", "inf").
  static QString formattedLength(double value);

 private:
  DXFFileInfo info_;
};

}  // namespace vf
