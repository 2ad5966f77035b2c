#include "core/meshes/ply/asc_model_file_type.h"

#include "core/meshes/ply/asc_file_loader.h"

namespace vf {

ModelCapabilities ASCModelFileType() {
  ModelCapabilities type;
  type.displayName = "ASC";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.supportsOrbit = true;
  type.loader = std::make_shared<ASCFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::cameraSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

}  // namespace vf
