/*
 * Supplies the camera pictures from the resource folder, or drawn in code when that fails, and
 * keeps each one for the life of the process. A request goes through the name check, the cache,
 * the folder and finally the drawing code. The folder search runs at the first picture that is not
 * cached, and its outcome is kept, even when nothing was found.
 */
#include "core/viewer/core_resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "core/resources/camera_face_pictures.h"
#include "platform/image/decoder.h"
#include "platform/io/read_file.h"
#include "platform/log/logger.h"

namespace vf {
namespace {

constexpr std::uint64_t kMaxPictureBytes = 4u << 20;

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "resources");
  return instance;
}

// The lambda runs once, inside the static's initialisation, so a missing folder is searched for
// and logged a single time.
const std::optional<std::filesystem::path>& coreResourceBundle() {
  static const std::optional<std::filesystem::path> bundle = [] {
    const auto candidates = coreResourceBundleCandidates();
    auto found = findCoreResourceBundle(candidates);
    if (!found) {
      logger().error(
          "unable to find bundle named VistaformCore_VistaformCore; using the built-in "
          "pictures");
    }
    return found;
  }();
  return bundle;
}

// A read that throws Error and a file that cannot be decoded both end as null, which tells
// coreResourceImage to draw the picture instead.
std::shared_ptr<const image::Image> readBundlePicture(const std::filesystem::path& bundle,
                                                      std::string_view name) {
  const auto path = bundle / (std::string(name) + ".png");
  try {
    const auto bytes = io::readRegularFile(path, kMaxPictureBytes);
    if (auto picture = image::decodeImage(bytes)) {
      return std::make_shared<const image::Image>(std::move(*picture));
    }
    logger().error("cannot decode " + path.string() + "; using the built-in picture");
  } catch (const Error& error) {
    logger().error(error.localizedDescription() + " Using the built-in picture.");
  }
  return nullptr;
}

}  // namespace

std::vector<std::filesystem::path> coreResourceBundleCandidates() {
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  // On Linux this link names the running program. If it cannot be read, the folder stays empty and
  // both candidates built on it are left out.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto executableFolder = error ? std::filesystem::path() : executable.parent_path();
  if (!executableFolder.empty())
    candidates.push_back(executableFolder / ".." / "share" / "vistaform");
  // A variable that is set but empty counts as unset.
  if (const char* folder = std::getenv("VISTAFORM_RESOURCES");
      folder != nullptr && *folder != '\0') {
    candidates.emplace_back(folder);
  }
  if (!executableFolder.empty()) candidates.push_back(executableFolder);
  return candidates;
}

std::optional<std::filesystem::path> findCoreResourceBundle(
    std::span<const std::filesystem::path> candidateFolders) {
  for (const auto& folder : candidateFolders) {
    const auto bundle = folder / resources::kCoreResourceBundleName;
    std::error_code error;
    // With the error code overload a missing or unreadable path is simply not a directory, and the
    // search goes on. The normalising is purely textual: "bin/../share" becomes "share".
    if (std::filesystem::is_directory(bundle, error)) return bundle.lexically_normal();
  }
  return std::nullopt;
}

std::shared_ptr<const image::Image> coreResourceImage(std::string_view name) {
  const auto names = resources::cameraFacePictureNames();
  // Unknown names leave before the cache is touched, so it never holds more entries than the name
  // list.
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;

  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const image::Image>, std::less<>> cache;
  // Held through loading as well, so two threads asking for the same picture do not both read it;
  // the second waits and gets the cached pointer.
  const std::lock_guard<std::mutex> lock(mutex);
  if (const auto cached = cache.find(name); cached != cache.end()) return cached->second;
  std::shared_ptr<const image::Image> picture;
  if (const auto& bundle = coreResourceBundle()) picture = readBundlePicture(*bundle, name);
  if (!picture) picture = resources::drawCameraFacePicture(name);
  // A drawn picture is cached too, so an unreadable file is tried and logged once per name.
  cache.emplace(std::string(name), picture);
  return picture;
}

}  // namespace vf
