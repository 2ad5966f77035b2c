#pragma once
// The core's own resources: the control panel's camera-preset images "Camera Top Face" and
// "Camera Front Face", read from the installed resource folder
// "VistaformCore_VistaformCore.bundle". The folder is looked up once, thread-safely; when it is
// missing (or a picture in it is unreadable) that is logged once and the picture drawn in code
// is answered instead, so the program never stops over a decorative icon.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/image/image.h"

namespace vf {

// The picture of a named core resource; null only for a name the core does not have.
std::shared_ptr<const image::Image> coreResourceImage(std::string_view name);

// The folders searched for the resource folder, in order: the installed resources
// (<executable folder>/../share/vistaform), the folder named by $VISTAFORM_RESOURCES, and the
// executable's own folder. Folders that cannot be determined are left out.
std::vector<std::filesystem::path> coreResourceBundleCandidates();

// The first candidate folder that holds a "VistaformCore_VistaformCore.bundle" directory, as
// the path of that directory; none when no candidate does.
std::optional<std::filesystem::path> findCoreResourceBundle(
    std::span<const std::filesystem::path> candidateFolders);

}  // namespace vf
