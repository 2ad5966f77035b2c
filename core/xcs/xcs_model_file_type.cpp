/*
 * Describes the flat and the 3D variant of the file type to the viewer; both carry the same
 * display name and a loader of the same class, which chooses between them once the document is
 * decoded.
 */
#include "core/xcs/xcs_model_file_type.h"

#include "core/xcs/xcs_file_loader.h"

namespace vf {

ModelCapabilities XCSModelFileType() {
  // Orbit, camera presets and the projection toggle are not set here, so they keep the defaults of
  // the options type.
  return makeModelFileType({.displayName = "XCS",
                            .cameraPanStyle = CameraPanStyle::worldSpace,
                            .defaultCameraPreset = CameraViewPreset::topDown,
                            .mouseHelp = kPanMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<XCSFileLoader>());
}

// Opens on the home view instead of the top-down one and allows orbiting; panning works as in the
// flat type.
ModelCapabilities XCS3DModelFileType() {
  return makeModelFileType({.displayName = "XCS",
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .cameraPanStyle = CameraPanStyle::worldSpace,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp},
                           std::make_shared<XCSFileLoader>());
}

}  // namespace vf
