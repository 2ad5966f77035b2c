#include "core/meshes/ply/ply_model_file_type.h"

#include "core/meshes/ply/ply_file_loader.h"

namespace vf {

ModelCapabilities PLYModelFileType() {
  ModelCapabilities type;
  type.displayName = "PLY";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = true;
  type.supportsCameraPresets = true;
  type.supportsOrbit = true;
  type.loader = std::make_shared<PLYFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::turntable;
  type.cameraPanStyle = CameraPanStyle::cameraSpace;
  type.defaultCameraPreset = CameraViewPreset::home;
  type.mouseHelp = std::string(kOrbitMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

}  // namespace vf
