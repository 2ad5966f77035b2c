#pragma once
// The information panel of 3MF files: the build's object count and the slicer project's
// printer, plate, layer height, print time, filament use and build plate, then a swatch per
// filament colour.

#include <QLocale>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/viewer/file_info/threemf_file_info.h"
#include "platform/base/color.h"

namespace vf {

// One label/value row of the panel.
struct ThreeMFInfoItem {
  QString label;
  QString value;
  friend bool operator==(const ThreeMFInfoItem&, const ThreeMFInfoItem&) = default;
};

// One filament swatch: the colour and the filament's name.
struct FilamentSwatch {
  Color color;
  QString name;
  friend bool operator==(const FilamentSwatch&, const FilamentSwatch&) = default;
};

// The rows in panel order, absent values left out. Only the object count follows `locale`
// (its grouping separators); measures are printed the same everywhere ("0.20 mm").
std::vector<ThreeMFInfoItem> threeMFInfoItems(const ThreeMFFileInfo& info,
                                              const QLocale& locale = QLocale());

// The filaments whose colour text parses as a swatch colour, in order; the others are left out.
std::vector<FilamentSwatch> threeMFFilamentSwatches(const ThreeMFFileInfo& info);

class ThreeMFInfoView : public QWidget {
  Q_OBJECT
 public:
  explicit ThreeMFInfoView(const ThreeMFFileInfo& info, QWidget* parent = nullptr);

  const ThreeMFFileInfo& info() const { return info_; }

 private:
  ThreeMFFileInfo info_;
};

}  // namespace vf
