#pragma once
// The DXF file type.

#include "core/viewer/model_file_type.h"

namespace vf {

ModelCapabilities DXFModelFileType();

}  // namespace vf
