#pragma once
// The PLY file type.

#include "core/viewer/model_file_type.h"

namespace vf {

ModelCapabilities PLYModelFileType();

}  // namespace vf
