#include "core/xcs/xcs_model_file_type.h"

#include "core/xcs/xcs_file_loader.h"

namespace vf {

ModelCapabilities XCSModelFileType() {
  ModelCapabilities type;
  type.displayName = "XCS";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = false;
  type.supportsCameraPresets = false;
  type.supportsOrbit = false;
  type.loader = std::make_shared<XCSFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  type.cameraPanStyle = CameraPanStyle::worldSpace;
  type.defaultCameraPreset = CameraViewPreset::topDown;
  type.mouseHelp = std::string(kPanMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

ModelCapabilities XCS3DModelFileType() {
  ModelCapabilities type;
  type.displayName = "XCS";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.supportsOrbit = true;
  type.loader = std::make_shared<XCSFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::worldSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = false;
  return type;
}

}  // namespace vf
