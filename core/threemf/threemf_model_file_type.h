#pragma once
// The 3MF file type.

#include "core/viewer/model_file_type.h"

namespace vf {

ModelCapabilities ThreeMFModelFileType();

}  // namespace vf
