#pragma once
// The thumbnail provider of a file extension, for the thumbnail hosts.

#include <string_view>

#include "core/viewer/thumbnail_provider.h"

namespace vf {

// "3mf" → the package extractor, "stl" and "obj" → the STL provider, "dxf", "asc", "ply" and
// "xcs" and "xs" → theirs; null for an extension without a provider (unknown ones and the
// formats whose provider this build lacks). The extension must be lower-cased.
const ThumbnailProvider* thumbnailProviderFor(std::string_view lowerExtension);

}  // namespace vf
