/*
 * Builds two capability records that share the display name "XS" and the loader class but differ
 * in how the view is handled: one pans over a top-down view, the other also orbits and offers
 * camera presets.
 */
#include "core/xs/xs_model_file_type.h"

#include "core/xs/xs_file_loader.h"

namespace vf {

// No orbit or projection option is set here, so those fields keep their defaults.
ModelCapabilities XSModelFileType() {
  return makeModelFileType({.displayName = "XS",
                            .cameraPanStyle = CameraPanStyle::worldSpace,
                            .defaultCameraPreset = CameraViewPreset::topDown,
                            .mouseHelp = kPanMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<XSFileLoader>());
}

// Each call makes a loader of its own, so the two records share no loader instance.
ModelCapabilities XS3DModelFileType() {
  return makeModelFileType({.displayName = "XS",
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .cameraPanStyle = CameraPanStyle::worldSpace,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp},
                           std::make_shared<XSFileLoader>());
}

}  // namespace vf
