#pragma once
// The ASC file type.

#include "core/viewer/model_file_type.h"

namespace vf {

ModelCapabilities ASCModelFileType();

}  // namespace vf
