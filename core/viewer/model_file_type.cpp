#include "core/viewer/model_file_type.h"

#include "core/viewer/model_file_loader.h"
#include "core/viewer/obj_file_loader.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {
namespace {

// The values every mesh-like format shares: turntable orbit, presets, projection toggle,
// home view, orbit help, contrasting background.
ModelCapabilities meshType(std::string displayName, std::shared_ptr<const ModelFileLoader> loader) {
  ModelCapabilities type;
  type.displayName = std::move(displayName);
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.loader = std::move(loader);
  type.supportsOrbit = true;
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::cameraSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

}  // namespace

std::string_view toString(CameraProjectionMode mode) {
  return mode == CameraProjectionMode::orthographic ? "orthographic" : "perspective";
}

std::optional<CameraProjectionMode> cameraProjectionModeFromString(std::string_view text) {
  if (text == "perspective") return CameraProjectionMode::perspective;
  if (text == "orthographic") return CameraProjectionMode::orthographic;
  return std::nullopt;
}

ModelCapabilities::ModelCapabilities()
    : displayName("Mock"),
      supportsColorModes(true),
      supportsPlateRendering(true),
      supportsTransformDebug(true),
      supportsEmbeddedThumbnail(true),
      supportsProjectionToggle(true),
      supportsCameraPresets(true),
      loader(std::make_shared<MockModelFileLoader>()),
      supportsOrbit(true),
      cameraOrbitStyle(CameraOrbitStyle::turntable),
      cameraPanStyle(CameraPanStyle::cameraSpace),
      defaultCameraPreset(CameraViewPreset::home),
      mouseHelp(kOrbitMouseHelp),
      prefersContrastingBackground(false) {}

ModelCapabilities ModelCapabilities::copying(const ModelCapabilities& type,
                                             std::optional<bool> supportsColorModes) {
  ModelCapabilities copy = type;
  if (supportsColorModes) copy.supportsColorModes = *supportsColorModes;
  return copy;
}

bool operator==(const ModelCapabilities& a, const ModelCapabilities& b) {
  return a.displayName == b.displayName && a.supportsColorModes == b.supportsColorModes &&
         a.supportsPlateRendering == b.supportsPlateRendering &&
         a.supportsTransformDebug == b.supportsTransformDebug &&
         a.supportsEmbeddedThumbnail == b.supportsEmbeddedThumbnail &&
         a.supportsProjectionToggle == b.supportsProjectionToggle &&
         a.supportsCameraPresets == b.supportsCameraPresets && a.supportsOrbit == b.supportsOrbit &&
         a.cameraOrbitStyle == b.cameraOrbitStyle && a.cameraPanStyle == b.cameraPanStyle &&
         a.defaultCameraPreset == b.defaultCameraPreset && a.mouseHelp == b.mouseHelp &&
         a.prefersContrastingBackground == b.prefersContrastingBackground;
}

ModelCapabilities STLModelFileType() {
  auto type = meshType("STL", std::make_shared<STLFileLoader>());
  type.supportsPlateRendering = true;
  type.supportsTransformDebug = true;
  type.supportsEmbeddedThumbnail = true;
  return type;
}

ModelCapabilities OBJModelFileType() {
  return meshType("OBJ", std::make_shared<OBJFileLoader>());
}

ModelCapabilities MockModelFileType() {
  return ModelCapabilities();
}

}  // namespace vf
