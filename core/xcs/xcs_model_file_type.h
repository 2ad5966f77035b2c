#pragma once
// The XCS file type and its 3D variant, which the loader picks for three-dimensional projects.

#include "core/viewer/model_file_type.h"

namespace vf {

ModelCapabilities XCSModelFileType();
ModelCapabilities XCS3DModelFileType();

}  // namespace vf
