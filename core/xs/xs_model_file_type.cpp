#include "core/xs/xs_model_file_type.h"

#include "core/xs/xs_file_loader.h"

namespace vf {

ModelCapabilities XSModelFileType() {
  ModelCapabilities type;
  type.displayName = "XS";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = false;
  type.supportsCameraPresets = false;
  type.supportsOrbit = false;
  type.loader = std::make_shared<XSFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  type.cameraPanStyle = CameraPanStyle::worldSpace;
  type.defaultCameraPreset = CameraViewPreset::topDown;
  type.mouseHelp = std::string(kPanMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

ModelCapabilities XS3DModelFileType() {
  ModelCapabilities type;
  type.displayName = "XS";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.supportsOrbit = true;
  type.loader = std::make_shared<XSFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::worldSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = false;
  return type;
}

}  // namespace vf
