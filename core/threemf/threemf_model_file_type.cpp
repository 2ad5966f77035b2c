#include "core/threemf/threemf_model_file_type.h"

#include "core/threemf/threemf_file_loader.h"

namespace vf {

ModelCapabilities ThreeMFModelFileType() {
  ModelCapabilities type;
  type.displayName = "3MF";
  type.supportsColorModes = true;
  type.supportsPlateRendering = true;
  type.supportsTransformDebug = true;
  type.supportsEmbeddedThumbnail = true;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.supportsOrbit = true;
  type.loader = std::make_shared<ThreeMFFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::cameraSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = false;
  return type;
}

}  // namespace vf
