/*
 * Turns format settings into the descriptor values the viewer reads, and converts projection modes
 * to and from text. The STL and OBJ descriptor functions pass a row of values and a new loader to
 * makeModelFileType, which writes them over a default-built descriptor. That default is itself the
 * mock descriptor, so MockModelFileType just returns it.
 */
#include "core/viewer/model_file_type.h"

#include "core/viewer/model_file_loader.h"
#include "core/viewer/obj_file_loader.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {

std::string_view toString(CameraProjectionMode mode) {
  return mode == CameraProjectionMode::orthographic ? "orthographic" : "perspective";
}

// Matching is case-sensitive: both texts from toString convert back, while an empty text or
// "Perspective" gives nullopt.
std::optional<CameraProjectionMode> cameraProjectionModeFromString(std::string_view text) {
  if (text == "perspective") return CameraProjectionMode::perspective;
  if (text == "orthographic") return CameraProjectionMode::orthographic;
  return std::nullopt;
}

// These initialisers win over the defaults in the class definition: supportsOrbit starts true
// here, not false. Each default construction also allocates a new mock loader.
ModelCapabilities::ModelCapabilities()
    : displayName("Mock"),
      supportsColorModes(true),
      supportsPlateRendering(true),
      supportsTransformDebug(true),
      supportsEmbeddedThumbnail(true),
      supportsProjectionToggle(true),
      supportsCameraPresets(true),
      loader(std::make_shared<MockModelFileLoader>()),
      supportsOrbit(true),
      cameraOrbitStyle(CameraOrbitStyle::turntable),
      cameraPanStyle(CameraPanStyle::cameraSpace),
      defaultCameraPreset(CameraViewPreset::home),
      mouseHelp(kOrbitMouseHelp),
      prefersContrastingBackground(false) {}

ModelCapabilities ModelCapabilities::copying(const ModelCapabilities& type,
                                             std::optional<bool> supportsColorModes) {
  ModelCapabilities copy = type;
  // The test is for presence, not truth: an explicit false switches the flag off, while nullopt
  // keeps the type's own. The copy shares the type's loader.
  if (supportsColorModes) copy.supportsColorModes = *supportsColorModes;
  return copy;
}

// The loader is left out because the descriptor functions make a new one per call: comparing
// pointers would make two STLModelFileType() results unequal. A field added to the struct has to
// be added here by hand.
bool operator==(const ModelCapabilities& a, const ModelCapabilities& b) {
  return a.displayName == b.displayName && a.supportsColorModes == b.supportsColorModes &&
         a.supportsPlateRendering == b.supportsPlateRendering &&
         a.supportsTransformDebug == b.supportsTransformDebug &&
         a.supportsEmbeddedThumbnail == b.supportsEmbeddedThumbnail &&
         a.supportsProjectionToggle == b.supportsProjectionToggle &&
         a.supportsCameraPresets == b.supportsCameraPresets && a.supportsOrbit == b.supportsOrbit &&
         a.cameraOrbitStyle == b.cameraOrbitStyle && a.cameraPanStyle == b.cameraPanStyle &&
         a.defaultCameraPreset == b.defaultCameraPreset && a.mouseHelp == b.mouseHelp &&
         a.prefersContrastingBackground == b.prefersContrastingBackground;
}

ModelCapabilities makeModelFileType(const ModelFileTypeValues& values,
                                    std::shared_ptr<const ModelFileLoader> loader) {
  // Starts with the mock values, many of them true, so each field has to be overwritten below. A
  // new field left out here would silently keep the mock's value in the other formats.
  ModelCapabilities type;
  type.displayName = std::string(values.displayName);
  type.supportsColorModes = values.supportsColorModes;
  type.supportsPlateRendering = values.supportsPlateRendering;
  type.supportsTransformDebug = values.supportsTransformDebug;
  type.supportsEmbeddedThumbnail = values.supportsEmbeddedThumbnail;
  type.supportsProjectionToggle = values.supportsProjectionToggle;
  type.supportsCameraPresets = values.supportsCameraPresets;
  type.loader = std::move(loader);
  type.supportsOrbit = values.supportsOrbit;
  type.cameraOrbitStyle = values.cameraOrbitStyle;
  type.cameraPanStyle = values.cameraPanStyle;
  type.defaultCameraPreset = values.defaultCameraPreset;
  type.mouseHelp = std::string(values.mouseHelp);
  type.prefersContrastingBackground = values.prefersContrastingBackground;
  return type;
}

// The row does not name supportsColorModes, so it stays false, and the pan style stays
// cameraSpace. Designated initialisers must keep the order of the struct's fields.
ModelCapabilities STLModelFileType() {
  return makeModelFileType({.displayName = "STL",
                            .supportsPlateRendering = true,
                            .supportsTransformDebug = true,
                            .supportsEmbeddedThumbnail = true,
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<STLFileLoader>());
}

// Plate rendering, transform debug and embedded thumbnail are not named here and so stay off,
// unlike in the STL row.
ModelCapabilities OBJModelFileType() {
  return makeModelFileType({.displayName = "OBJ",
                            .supportsProjectionToggle = true,
                            .supportsCameraPresets = true,
                            .supportsOrbit = true,
                            .cameraOrbitStyle = CameraOrbitStyle::turntable,
                            .defaultCameraPreset = CameraViewPreset::home,
                            .mouseHelp = kOrbitMouseHelp,
                            .prefersContrastingBackground = true},
                           std::make_shared<OBJFileLoader>());
}

ModelCapabilities MockModelFileType() {
  return ModelCapabilities();
}

}  // namespace vf
