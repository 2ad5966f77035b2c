#pragma once
// The information panel of a loaded file, chosen by the case of its file information. The
// panel comes without frame, insets, title or scrolling: those belong to whoever shows it.

#include <QWidget>
#include <memory>

#include "core/viewer/model_file_info.h"

namespace vf {

std::unique_ptr<QWidget> makeInfoView(const ModelFileInfo& info);

}  // namespace vf
