/*
 * Presents DXF to the viewer as a flat drawing that is panned and first seen from above, and ties
 * these settings to a shared DXFFileLoader.
 */
#include "core/meshes/dxf_model_file_type.h"

#include "core/meshes/dxf/dxf_file_loader.h"

namespace vf {

ModelCapabilities DXFModelFileType() {
  return makeModelFileType({.displayName = "DXF",
                            .defaultCameraPreset = CameraViewPreset::topDown,
                            .mouseHelp = kPanMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<DXFFileLoader>());
}

}  // namespace vf
