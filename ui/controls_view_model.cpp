/*
 * Holds the state behind the control strip and passes reads and changes through an observation
 * registrar, so that subscribers can follow single fields. Getters report the read before
 * returning the value; the write functions assert the main thread before they store. The public
 * operations are built from these writes and differ in their side effects: a colour change may
 * reload the model, while a camera move is signalled by raising a request ID next to the preset.
 */
#include "ui/controls_view_model.h"

#include <utility>

#include "platform/concurrency/main_queue.h"

namespace vf {

// cameraPreset_ is read from capabilities_, so capabilities_ must be declared before it in the
// class: members are initialised in order of declaration, not in the order of this list. The
// starting preset does not count as a request.
ControlsViewModel::ControlsViewModel(const ModelCapabilities& fileType,
                                     ApplyColorMode applyColorMode, ReloadModel reloadModel)
    : capabilities_(ModelCapabilities::copying(fileType, std::nullopt)),
      cameraPreset_(capabilities_.defaultCameraPreset),
      applyColorMode_(std::move(applyColorMode)),
      reloadModel_(std::move(reloadModel)) {}

ColorMode ControlsViewModel::colorMode() const {
  registrar_.access(Field::colorMode);
  return colorMode_;
}

CameraProjectionMode ControlsViewModel::projectionMode() const {
  registrar_.access(Field::projectionMode);
  return projectionMode_;
}

const ModelCapabilities& ControlsViewModel::capabilities() const {
  registrar_.access(Field::capabilities);
  return capabilities_;
}

std::optional<CameraViewPreset> ControlsViewModel::cameraPreset() const {
  registrar_.access(Field::cameraPreset);
  return cameraPreset_;
}

std::int64_t ControlsViewModel::cameraPresetRequestID() const {
  registrar_.access(Field::cameraPresetRequestID);
  return cameraPresetRequestID_;
}

const ControlsViewModel::ApplyColorMode& ControlsViewModel::applyColorMode() const {
  registrar_.access(Field::applyColorMode);
  return applyColorMode_;
}

const ControlsViewModel::ReloadModel& ControlsViewModel::reloadModel() const {
  registrar_.access(Field::reloadModel);
  return reloadModel_;
}

void ControlsViewModel::writeColorMode(ColorMode mode) {
  concurrency::assertMainThread("ControlsViewModel::writeColorMode");
  registrar_.store(Field::colorMode, colorMode_, mode);
}

void ControlsViewModel::writeProjectionMode(CameraProjectionMode mode) {
  concurrency::assertMainThread("ControlsViewModel::writeProjectionMode");
  registrar_.store(Field::projectionMode, projectionMode_, mode);
}

// An equal value (capabilities: equal but for the loader) is still stored, silently, so the
// newest loader is the one kept.
void ControlsViewModel::writeCapabilities(ModelCapabilities capabilities) {
  concurrency::assertMainThread("ControlsViewModel::writeCapabilities");
  if (capabilities_ == capabilities) {
    capabilities_ = std::move(capabilities);
    return;
  }
  // The assignment runs inside the callback so that the registrar can treat it as a change of this
  // field, unlike the plain assignment above.
  registrar_.withMutation(Field::capabilities, [&] { capabilities_ = std::move(capabilities); });
}

void ControlsViewModel::writeCameraPreset(std::optional<CameraViewPreset> preset) {
  concurrency::assertMainThread("ControlsViewModel::writeCameraPreset");
  registrar_.store(Field::cameraPreset, cameraPreset_, preset);
}

void ControlsViewModel::writeCameraPresetRequestID(std::int64_t id) {
  concurrency::assertMainThread("ControlsViewModel::writeCameraPresetRequestID");
  registrar_.store(Field::cameraPresetRequestID, cameraPresetRequestID_, id);
}

// Only stores the callback. It is not run for the current colour mode and first matters at the
// next change of mode.
void ControlsViewModel::setApplyColorMode(ApplyColorMode callback) {
  concurrency::assertMainThread("ControlsViewModel::setApplyColorMode");
  registrar_.withMutation(Field::applyColorMode, [&] { applyColorMode_ = std::move(callback); });
}

void ControlsViewModel::setReloadModel(ReloadModel callback) {
  concurrency::assertMainThread("ControlsViewModel::setReloadModel");
  registrar_.withMutation(Field::reloadModel, [&] { reloadModel_ = std::move(callback); });
}

// Setting the current mode again does nothing, so it cannot cause a needless reload. Otherwise the
// mode is stored before the callbacks run, and they already read the new one.
void ControlsViewModel::setColorMode(ColorMode mode) {
  if (colorMode() == mode) return;
  writeColorMode(mode);
  // Copies: a callback may replace the model's callbacks while it runs.
  const ApplyColorMode apply = applyColorMode_;
  // False when there is no callback or when it reports that it could not switch; both lead to a
  // reload. The test for an empty callback comes first because calling an empty std::function
  // throws.
  const bool switchedInPlace = apply && apply(mode);
  if (!switchedInPlace) {
    const ReloadModel reload = reloadModel_;
    if (reload) reload();
  }
}

// Unlike a colour change, this runs no callback and never reloads; observers of the field do the
// rest.
void ControlsViewModel::setProjectionMode(CameraProjectionMode mode) {
  writeProjectionMode(mode);
}

// Takes on a file type's capabilities and its default preset. The preset is written without
// raising the request ID, so this is not a request to move the camera.
void ControlsViewModel::setFileType(const ModelCapabilities& fileType) {
  ModelCapabilities snapshot = ModelCapabilities::copying(fileType, std::nullopt);
  // Read before the snapshot is moved from on the next line.
  const CameraViewPreset preset = snapshot.defaultCameraPreset;
  writeCapabilities(std::move(snapshot));
  writeCameraPreset(preset);
}

// Requests the new default preset only when the default itself differs. Going from home to front
// raises the request ID by one; going from home to home leaves the camera preset alone, including
// one the user has picked since.
void ControlsViewModel::applyCapabilities(const ModelCapabilities& capabilities) {
  // A copy, because the write below replaces the capabilities it comes from.
  const CameraViewPreset previousDefault = capabilities_.defaultCameraPreset;
  writeCapabilities(capabilities);
  if (capabilities.defaultCameraPreset == previousDefault) return;
  requestCameraPreset(capabilities.defaultCameraPreset);
}

// The preset is written before the ID, so an observer of the ID finds the matching preset in
// place. The ID rises even when the preset is unchanged, which lets the same view be requested
// again after the camera has been moved.
void ControlsViewModel::requestCameraPreset(CameraViewPreset preset) {
  concurrency::assertMainThread("ControlsViewModel::requestCameraPreset");
  writeCameraPreset(preset);
  registrar_.withMutation(Field::cameraPresetRequestID, [this] { ++cameraPresetRequestID_; });
}

observation::Subscription ControlsViewModel::subscribe(Field field,
                                                       std::function<void()> observer) {
  return registrar_.subscribe(field, std::move(observer));
}

}  // namespace vf
