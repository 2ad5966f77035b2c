#pragma once
// The viewer's 3D view: an OpenGL 3.3 core widget (4x multisampling) that draws a scene
// through the shared renderer and drives its camera from the mouse by the file type's orbit
// style (SceneViewCamera). It repaints on demand: when a scene changes (the scene revision
// counter), while camera animations run, once more after a frame drawn mid-animation (so the
// final state is drawn however long a frame takes), while a big mesh's buffers are still
// going up (a budget of bytes per frame, the mesh drawn once complete), and after input.
//
// Input: left drag orbits (or pans, for types without orbit), right and middle drag pan, the
// wheel zooms. Appearance: dark when the palette's window colour is dark, or as
// VISTAFORM_APPEARANCE=dark|light forces it.

#include <QOpenGLWidget>
#include <QPointF>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "ui/scene_appearance.h"
#include "ui/scene_view_camera.h"
#include "ui/scene_view_embedding.h"

namespace vf::render {
class SceneRenderer;
}

namespace vf {

// The look of a widget with this palette, unless VISTAFORM_APPEARANCE forces one.
ViewAppearance viewAppearance(const QPalette& palette);

class ModelSceneView : public QOpenGLWidget {
  Q_OBJECT
 public:
  // Makes the view for the inputs; the scene gains the view's camera node.
  explicit ModelSceneView(const SceneViewInputs& inputs, QWidget* parent = nullptr);
  ~ModelSceneView() override;

  // Brings the view up to date with the inputs when any of them differs from the last ones;
  // answers whether it did. A scene other than the current one (or none) starts the camera
  // logic over as a newly made view would, in the same widget and GL surface: a window keeps
  // one view from loading to scene and across reloads.
  bool applyInputs(const SceneViewInputs& inputs);
  const SceneViewInputs& inputs() const { return inputs_; }

  SceneViewCamera& camera() { return *camera_; }
  const SceneViewCamera& camera() const { return *camera_; }

  // Recolours the scene and sets the background for the current look.
  void applyAppearance();

  // Frames painted so far (for tests of repainting on demand).
  std::uint64_t paintedFrameCount() const { return paintedFrames_; }

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layoutCamera();
  void pollForChanges();
  void releaseRenderer();

  SceneViewInputs inputs_;
  std::unique_ptr<SceneViewCamera> camera_;
  std::unique_ptr<render::SceneRenderer> renderer_;
  bool rendererFailed_ = false;
  QTimer changePoll_;
  std::uint64_t paintedRevision_ = 0;
  std::uint64_t paintedFrames_ = 0;
  // The last frame showed an animation in progress: its end still has to be drawn.
  bool paintedMidAnimation_ = false;
  // The last frame left buffer uploads to finish: the poll asks for the next frame.
  bool uploadsPending_ = false;
  QPointF lastMousePosition_;
};

}  // namespace vf
