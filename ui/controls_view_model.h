#pragma once
// The observable state of the control panel: colour mode, projection, what the file type
// allows, the requested camera preset with a counter that makes every request a distinct
// event, and the owner's two callbacks (recolour in place, reload). Main thread only (writes
// from another thread are a fault); no Qt.
//
// Writes notify a field's observers only when they change its value (capabilities compare
// without their loader); callback writes and counter increments always notify.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/viewer/color_mode.h"
#include "core/viewer/model_file_type.h"
#include "platform/observation/observation_registrar.h"

namespace vf {

class ControlsViewModel {
 public:
  enum class Field {
    colorMode,
    projectionMode,
    capabilities,
    cameraPreset,
    cameraPresetRequestID,
    applyColorMode,
    reloadModel,
  };

  // Answers true when the owner switched the loaded scene to the mode in place.
  using ApplyColorMode = std::function<bool(ColorMode)>;
  using ReloadModel = std::function<void()>;

  // Full colour, orthographic, the type's snapshot and default preset, counter 0. Notifies
  // nobody.
  ControlsViewModel(const ModelCapabilities& fileType, ApplyColorMode applyColorMode,
                    ReloadModel reloadModel);

  // --- reads (each marks an access)
  ColorMode colorMode() const;
  CameraProjectionMode projectionMode() const;
  const ModelCapabilities& capabilities() const;
  std::optional<CameraViewPreset> cameraPreset() const;
  std::int64_t cameraPresetRequestID() const;
  const ApplyColorMode& applyColorMode() const;
  const ReloadModel& reloadModel() const;

  // --- direct writes, under the notification rules above
  void writeColorMode(ColorMode mode);
  void writeProjectionMode(CameraProjectionMode mode);
  void writeCapabilities(ModelCapabilities capabilities);
  void writeCameraPreset(std::optional<CameraViewPreset> preset);
  void writeCameraPresetRequestID(std::int64_t id);
  void setApplyColorMode(ApplyColorMode callback);
  void setReloadModel(ReloadModel callback);

  // --- operations
  // A new mode is stored, then handed to applyColorMode; when that answers false (or there
  // is no callback), reloadModel runs once. The stored mode is a no-op.
  void setColorMode(ColorMode mode);
  void setProjectionMode(CameraProjectionMode mode);
  // The type's snapshot and default preset; no preset request.
  void setFileType(const ModelCapabilities& fileType);
  // Stores the capabilities; a default preset that differs from the previous default becomes a
  // preset request.
  void applyCapabilities(const ModelCapabilities& capabilities);
  // Writes the preset, then increments the request counter (which always notifies).
  void requestCameraPreset(CameraViewPreset preset);

  // Calls `observer` after every notified write of the field.
  [[nodiscard]] observation::Subscription subscribe(Field field, std::function<void()> observer);

 private:
  observation::ObservationRegistrar registrar_;
  ColorMode colorMode_ = ColorMode::fullColor;
  CameraProjectionMode projectionMode_ = CameraProjectionMode::orthographic;
  ModelCapabilities capabilities_;
  std::optional<CameraViewPreset> cameraPreset_;
  std::int64_t cameraPresetRequestID_ = 0;
  ApplyColorMode applyColorMode_;
  ReloadModel reloadModel_;
};

}  // namespace vf
