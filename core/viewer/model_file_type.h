#pragma once
// File types and their capabilities. A descriptor says how the viewer treats a format (name,
// controls, camera behaviour, mouse help, background preference) and which loader reads it.
//
// Descriptors are values: each format's descriptor function (STLModelFileType(), …) answers a
// ModelCapabilities with the format's fixed values and a new loader. A snapshot can therefore be
// used wherever a file type is. The descriptors of the other formats live with their formats
// (core/threemf, core/meshes, core/xcs, core/xs); modelFileType(url) is in core/registry.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vf {

class ModelFileLoader;

enum class CameraOrbitStyle { sceneKit, turntable };
enum class CameraPanStyle { cameraSpace, worldSpace };
enum class CameraViewPreset { topDown, front, home };
enum class CameraProjectionMode { perspective, orthographic };

std::string_view toString(CameraProjectionMode mode);  // "perspective", "orthographic"
std::optional<CameraProjectionMode> cameraProjectionModeFromString(std::string_view text);  // exact

// The two mouse-help texts (Markdown).
inline constexpr std::string_view kOrbitMouseHelp =
    "**Left Mouse**: Orbit, **Scroll Wheel**: Zoom, **Right Mouse**: Pan/Move";
inline constexpr std::string_view kPanMouseHelp =
    "**Left/Right Mouse**: Pan/Move, **Scroll Wheel**: Zoom";

struct ModelCapabilities {
  std::string displayName;
  bool supportsColorModes = false;
  bool supportsPlateRendering = false;
  bool supportsTransformDebug = false;
  bool supportsEmbeddedThumbnail = false;
  bool supportsProjectionToggle = false;
  bool supportsCameraPresets = false;
  // The loader read from the descriptor when the snapshot was made (shared, stateless).
  std::shared_ptr<const ModelFileLoader> loader;
  bool supportsOrbit = false;
  CameraOrbitStyle cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  CameraPanStyle cameraPanStyle = CameraPanStyle::cameraSpace;
  CameraViewPreset defaultCameraPreset = CameraViewPreset::home;
  std::string mouseHelp;
  bool prefersContrastingBackground = false;

  // The snapshot of MockModelFileType().
  ModelCapabilities();

  // A copy of `type`; when `supportsColorModes` is given it replaces the type's own flag.
  static ModelCapabilities copying(const ModelCapabilities& type,
                                   std::optional<bool> supportsColorModes);

  // Every field except the loader.
  friend bool operator==(const ModelCapabilities& a, const ModelCapabilities& b);
};

// One row of the descriptor table: a format's fixed values in field order. Flags default to
// no and the styles to the interface defaults (sceneKit orbit, camera-space pan).
struct ModelFileTypeValues {
  std::string_view displayName;
  bool supportsColorModes = false;
  bool supportsPlateRendering = false;
  bool supportsTransformDebug = false;
  bool supportsEmbeddedThumbnail = false;
  bool supportsProjectionToggle = false;
  bool supportsCameraPresets = false;
  bool supportsOrbit = false;
  CameraOrbitStyle cameraOrbitStyle = CameraOrbitStyle::sceneKit;
  CameraPanStyle cameraPanStyle = CameraPanStyle::cameraSpace;
  CameraViewPreset defaultCameraPreset;
  std::string_view mouseHelp;
  bool prefersContrastingBackground = false;
};

// The descriptor of those values with its loader.
ModelCapabilities makeModelFileType(const ModelFileTypeValues& values,
                                    std::shared_ptr<const ModelFileLoader> loader);

// The core's own descriptors.
ModelCapabilities STLModelFileType();
ModelCapabilities OBJModelFileType();
ModelCapabilities MockModelFileType();

}  // namespace vf
