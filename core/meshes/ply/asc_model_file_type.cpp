/*
 * Presents ASC to the viewer as a cloud to orbit on a turntable, starting from the home view, with
 * a shared ASCFileLoader. The loader comes back to this description for each file and copies it
 * with that file's colour support.
 */
#include "core/meshes/ply/asc_model_file_type.h"

#include "core/meshes/ply/asc_file_loader.h"

namespace vf {

ModelCapabilities ASCModelFileType() {
  return makeModelFileType({.displayName = "ASC",
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<ASCFileLoader>());
}

}  // namespace vf
