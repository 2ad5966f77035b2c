#pragma once
// The core's own resources: the control panel's camera-preset images "Camera Top Face" and
// "Camera Front Face". Looked up once, thread-safely; a missing resource folder is logged once
// and answers no image (the control panel then draws its icons itself).

#include <memory>
#include <optional>
#include <string_view>

#include "platform/image/image.h"

namespace vf {

// The picture of a named core resource, or null when it cannot be found or decoded.
std::shared_ptr<const image::Image> coreResourceImage(std::string_view name);

}  // namespace vf
