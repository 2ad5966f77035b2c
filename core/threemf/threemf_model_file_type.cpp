/*
 * Describes the 3MF format to the viewer by joining its capability flags and camera defaults to
 * the loader that reads such files.
 */
#include "core/threemf/threemf_model_file_type.h"

#include "core/threemf/threemf_file_loader.h"

namespace vf {

ModelCapabilities ThreeMFModelFileType() {
  // Designated initialisers must follow the order in which the struct declares its fields; a field
  // left out keeps its default.
  return makeModelFileType({.displayName = "3MF",
                            .supportsColorModes = true,
                            .supportsPlateRendering = true,
                            .supportsTransformDebug = true,
                            .supportsEmbeddedThumbnail = true,
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp},
                           std::make_shared<ThreeMFFileLoader>());
}

}  // namespace vf
