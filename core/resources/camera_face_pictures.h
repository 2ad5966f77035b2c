#pragma once
// The control panel's camera-preset pictures, drawn in code: a cube in outline with its top
// face ("Camera Top Face") or its front face ("Camera Front Face") filled. Black on
// transparent (straight alpha), so the panel can tint them; 32 × 32 pixels, meant for
// 16 × 16 points at two pixels per point. The installed resource folder holds the same
// pictures as PNG files, written at build time from this code.

#include <memory>
#include <span>
#include <string_view>

#include "platform/image/image.h"

namespace vf::resources {

// "VistaformCore_VistaformCore.bundle": the folder name of the core's installed resources.
inline constexpr std::string_view kCoreResourceBundleName = "VistaformCore_VistaformCore.bundle";

// The names of the pictures the resource folder holds (each stored as "<name>.png").
std::span<const std::string_view> cameraFacePictureNames();

// The drawn picture of that name, or null for any other name.
std::shared_ptr<const image::Image> drawCameraFacePicture(std::string_view name);

}  // namespace vf::resources
