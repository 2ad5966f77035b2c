#include "core/meshes/dxf_model_file_type.h"

#include "core/meshes/dxf_file_loader.h"

namespace vf {

ModelCapabilities DXFModelFileType() {
  ModelCapabilities type;
  type.displayName = "DXF";
  type.supportsColorModes = false;
  type.supportsPlateRendering = false;
  type.supportsTransformDebug = false;
  type.supportsEmbeddedThumbnail = false;
  type.supportsProjectionToggle = false;
  type.supportsCameraPresets = false;
  type.supportsOrbit = false;
  type.loader = std::make_shared<DXFFileLoader>();
  type.cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  type.cameraPanStyle = CameraPanStyle::cameraSpace;
  type.defaultCameraPreset = CameraViewPreset::topDown;
  type.mouseHelp = std::string(kPanMouseHelp);
  type.prefersContrastingBackground = true;
  return type;
}

}  // namespace vf
