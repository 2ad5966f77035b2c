/*
 * Describes PLY to the viewer as one record of display options plus the loader that opens such
 * files. Each call makes a new loader, and that loader calls back here to build the capabilities
 * of its results.
 */
#include "core/meshes/ply/ply_model_file_type.h"

#include "core/meshes/ply/ply_file_loader.h"

namespace vf {

ModelCapabilities PLYModelFileType() {
  return makeModelFileType({.displayName = "PLY",
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<PLYFileLoader>());
}

}  // namespace vf
