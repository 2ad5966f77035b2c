#include "ui/model_scene_view.h"

#include <QByteArray>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <string>

#include "platform/log/logger.h"
#include "platform/log/signposter.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/revision.h"
#include "platform/scene/scene.h"

namespace vf {
namespace {

// The window backgrounds of the two looks when the appearance is forced.
constexpr Color kDarkWindowBackground = Color::rgb(0.196, 0.196, 0.196);
constexpr Color kLightWindowBackground = Color::rgb(0.925, 0.925, 0.925);

Color toColor(const QColor& color) {
  return Color::rgb(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// Buffer bytes a frame uploads: on software GL about a tenth of a second's copying, so a big
// mesh goes up over several frames that each leave the event loop free in between, and is
// drawn from the frame it is complete.
constexpr std::uint64_t kUploadBudgetBytes = std::uint64_t{48} << 20;

log::Logger& viewLog() {
  static log::Logger logger("com.tallowbrook.vistaform", "ModelSceneView");
  return logger;
}

const log::Signposter& frameSignposter() {
  static const log::Signposter signposter("com.tallowbrook.vistaform", "ModelSceneView");
  return signposter;
}

}  // namespace

ViewAppearance viewAppearance(const QPalette& palette) {
  const QByteArray forced = qgetenv("VISTAFORM_APPEARANCE");
  if (forced == "dark") return {true, kDarkWindowBackground};
  if (forced == "light") return {false, kLightWindowBackground};
  const QColor window = palette.color(QPalette::Window);
  return {window.lightness() < 128, toColor(window)};
}

ModelSceneView::ModelSceneView(const SceneViewInputs& inputs, QWidget* parent)
    : QOpenGLWidget(parent), inputs_(inputs), camera_(makeSceneViewCamera(inputs)) {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSamples(4);
  format.setDepthBufferSize(24);
  setFormat(format);
  setMinimumSize(1, 1);
  setFocusPolicy(Qt::ClickFocus);

  changePoll_.setInterval(16);
  connect(&changePoll_, &QTimer::timeout, this, &ModelSceneView::pollForChanges);
  changePoll_.start();
}

ModelSceneView::~ModelSceneView() {
  // The base class destroys the context after this destructor: no callback may reach us then.
  if (QOpenGLContext* current = context()) disconnect(current, nullptr, this, nullptr);
  releaseRenderer();
}

bool ModelSceneView::applyInputs(const SceneViewInputs& inputs) {
  if (inputs == inputs_) return false;
  const bool newScene = inputs.scene != inputs_.scene;
  inputs_ = inputs;
  if (newScene) {
    camera_ = makeSceneViewCamera(inputs_);
    camera_->applyAppearance(viewAppearance(palette()));
  } else {
    updateSceneViewCamera(*camera_, inputs_, viewAppearance(palette()));
  }
  update();
  return true;
}

void ModelSceneView::applyAppearance() {
  camera_->applyAppearance(viewAppearance(palette()));
  update();
}

void ModelSceneView::initializeGL() {
  // The renderer's buffers belong to this context: free them before it goes.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &ModelSceneView::releaseRenderer,
          Qt::UniqueConnection);
  rendererFailed_ = false;
  try {
    renderer_ = std::make_unique<render::SceneRenderer>();
  } catch (const std::exception& error) {
    rendererFailed_ = true;
    viewLog().error(std::string("the scene cannot be drawn: ") + error.what());
  }
}

void ModelSceneView::releaseRenderer() {
  if (!renderer_) return;
  makeCurrent();
  renderer_->releaseAll();
  renderer_.reset();
  doneCurrent();
}

void ModelSceneView::layoutCamera() {
  camera_->bounds = {static_cast<double>(width()), static_cast<double>(height())};
  camera_->layout();
}

void ModelSceneView::resizeGL(int, int) {
  layoutCamera();
}

void ModelSceneView::paintGL() {
  // The layout pass that frames the scene runs before the frame that shows it.
  layoutCamera();
  paintedRevision_ = scene::sceneRevision();
  ++paintedFrames_;
  // Sampled before the frame reads its presentation values: an animation that ends while this
  // frame is drawn (a frame may take longer than the whole move) is drawn once more at its end.
  paintedMidAnimation_ = camera_->scene && camera_->scene->hasActiveAnimations();
  const Color background = camera_->backgroundColor();
  uploadsPending_ = false;
  if (!renderer_ || !camera_->scene) {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(static_cast<float>(background.red), static_cast<float>(background.green),
                     static_cast<float>(background.blue), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  render::FrameSettings settings;
  const double ratio = devicePixelRatioF();
  settings.pixelWidth = std::max(1, static_cast<int>(width() * ratio + 0.5));
  settings.pixelHeight = std::max(1, static_cast<int>(height() * ratio + 0.5));
  settings.devicePixelRatio = ratio;
  settings.clearColor = background;
  settings.usePresentationValues = true;
  settings.uploadBudgetBytes = kUploadBudgetBytes;
  const log::Signposter::Interval frame = frameSignposter().interval("frame");
  renderer_->render(*camera_->scene, camera_->pointOfView.get(), settings);
  uploadsPending_ = renderer_->uploadsPending();
}

void ModelSceneView::pollForChanges() {
  if (!isVisible()) return;
  const bool changed = scene::sceneRevision() != paintedRevision_;
  const bool animating = camera_->scene && camera_->scene->hasActiveAnimations();
  const bool unframed = camera_->scene && !camera_->hasFramedInitialView;
  if (changed || animating || paintedMidAnimation_ || unframed || uploadsPending_) update();
}

void ModelSceneView::wheelEvent(QWheelEvent* event) {
  const double delta =
      event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y() / 8.0;
  if (camera_->scrollWheel(delta)) {
    event->accept();
    update();
  } else {
    event->ignore();
  }
}

void ModelSceneView::mousePressEvent(QMouseEvent* event) {
  lastMousePosition_ = event->position();
  event->accept();
}

void ModelSceneView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF delta = event->position() - lastMousePosition_;
  lastMousePosition_ = event->position();
  if (event->buttons() & Qt::LeftButton) {
    camera_->mouseDragged(delta.x(), delta.y());
  } else if (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) {
    camera_->rightMouseDragged(delta.x(), delta.y());
  } else {
    return;
  }
  event->accept();
  update();
}

void ModelSceneView::showEvent(QShowEvent* event) {
  QOpenGLWidget::showEvent(event);
  applyAppearance();
}

void ModelSceneView::changeEvent(QEvent* event) {
  QOpenGLWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
      applyAppearance();
      break;
    default:
      break;
  }
}

}  // namespace vf
