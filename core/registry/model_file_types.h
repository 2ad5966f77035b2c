#pragma once
// The file-type registry: the descriptor of a file by its extension.

#include <optional>

#include "core/viewer/model_file_type.h"
#include "platform/url/url.h"

namespace vf {

// The descriptor for the URL's path extension, lower-cased and compared exactly with "3mf",
// "stl", "obj", "dxf", "asc", "ply", "xcs" and "xs"; none for any other extension. Neither
// the scheme nor the file is examined. Never answers the 3D laser variants or the Mock type.
std::optional<ModelCapabilities> modelFileType(const Url& url);

}  // namespace vf
