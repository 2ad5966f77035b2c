/*
 * Builds the viewer window's widgets once, then fills them from each load's outcome. The
 * constructor wires the control model back to the window, so a colour change goes to recolor and a
 * reload request to startLoading, but it starts no load itself. A load's result comes back through
 * loadResultQueue() and goes to present or showError. present creates the scene view with the
 * first scene and updates that same view afterwards, while the information panel is rebuilt for
 * every result.
 */
#include "tools/view_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/registry/model_file_types.h"
#include "core/registry/scene_builder.h"
#include "core/viewer/markdown.h"
#include "core/viewer/scene_error.h"
#include "platform/base/error.h"
#include "ui/file_info_view.h"
#include "ui/load_result_queue.h"

namespace vf::tools {
namespace {

// Markdown runs as escaped rich text: only the inline styles.
QString richText(const StyledText& text) {
  QString html;
  for (const StyledRun& run : text.runs) {
    // Escaping comes before the tags are added; the other way round the tags themselves would show
    // as text.
    QString part = QString::fromStdString(run.text).toHtmlEscaped();
    if (run.code) part = "<code>" + part + "</code>";
    if (run.emphasis) part = "<i>" + part + "</i>";
    if (run.strong) part = "<b>" + part + "</b>";
    html += part;
  }
  return html;
}

QString describe(const std::exception_ptr& error) {
  return QString::fromStdString(localizedDescription(error));
}

}  // namespace

ViewWindow::ViewWindow(Url url, QWidget* parent)
    : QWidget(parent),
      url_(std::move(url)),
      colors_(modelColors(url_)),
      controls_(MockModelFileType(), {}, {}),
      strip_(new ControlsView(controls_, this)),
      sceneArea_(new QWidget(this)),
      status_(new QLabel(sceneArea_)),
      mouseHelp_(new QLabel(this)),
      error_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  auto* stripRow = new QHBoxLayout;
  stripRow->addStretch(1);
  stripRow->addWidget(strip_);
  stripRow->addStretch(1);
  column->addLayout(stripRow);
  auto* area = new QVBoxLayout(sceneArea_);
  area->setContentsMargins(0, 0, 0, 0);
  area->addWidget(status_, 1, Qt::AlignCenter);
  column->addWidget(sceneArea_, 1);
  column->addWidget(mouseHelp_, 0, Qt::AlignHCenter);
  column->addWidget(error_);
  error_->setStyleSheet(QStringLiteral("color: #d12f2f;"));
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignCenter);
  error_->hide();
  mouseHelp_->setTextFormat(Qt::RichText);

  // A file of no known type leaves the placeholder type in the controls and the status label
  // empty.
  if (const auto type = modelFileType(url_)) {
    controls_.setFileType(*type);
    status_->setText(tr("Loading %1…").arg(QString::fromStdString(type->displayName)));
  }
  controls_.setApplyColorMode([this](ColorMode mode) { return recolor(mode); });
  controls_.setReloadModel([this] { startLoading(); });
  mouseHelp_->setText(richText(asMarkdown(controls_.capabilities().mouseHelp)));
  resize(800, 800);
}

ViewWindow::~ViewWindow() {
  *alive_ = false;
}

void ViewWindow::startLoading() {
  // The continuation holds a raw `this`, so it must test this weak pointer before touching the
  // window. The window has the one strong reference, which goes when its members are destroyed.
  std::weak_ptr<bool> alive = alive_;
  SceneBuilder::loadScene(url_, controls_.colorMode(), colors_)
      .then(loadResultQueue(), [this, alive](concurrency::Result<SceneLoadResult> result) {
        if (alive.expired()) return;  // the window closed meanwhile
        if (result.hasValue()) {
          present(std::move(result).value());
        } else {
          showError(result.error());
        }
      });
}

bool ViewWindow::recolor(ColorMode mode) {
  // False means that nothing was recoloured: no scene is loaded yet, or its controller has no
  // entries.
  if (!loaded_.colorController || loaded_.colorController->entries.empty()) return false;
  loaded_.colorController->applyColorMode(mode);
  return true;
}

void ViewWindow::present(SceneLoadResult result) {
  // Stored before anything else, since the view, the panel and later recolor calls all read from
  // loaded_.
  loaded_ = std::move(result);
  error_->hide();
  // The mouse help is read again after this because new capabilities can change it.
  if (loaded_.capabilities) controls_.applyCapabilities(*loaded_.capabilities);
  mouseHelp_->setText(richText(asMarkdown(controls_.capabilities().mouseHelp)));

  if (!sceneView_) {
    status_->hide();
    sceneView_ = new ModelSceneView(sceneViewInputs(controls_, loaded_.scene, colors_), sceneArea_);
    sceneArea_->layout()->addWidget(sceneView_);
    binding_ = std::make_unique<SceneViewBinding>(controls_, *sceneView_);
    if (onSceneShown_) {
      // The timer starts with the first scene, so the action must be set before that scene
      // arrives. Exchanging the action for an empty one before calling it keeps it to a single
      // run.
      QTimer::singleShot(600, this, [this] {
        if (auto action = std::exchange(onSceneShown_, {})) action();
      });
    }
  } else {
    binding_->setScene(loaded_.scene, colors_);
  }

  // The old panel goes even when the new result has no file information; the null pointer then
  // makes placeInfoPanel do nothing.
  delete infoPanel_;
  infoPanel_ = nullptr;
  if (loaded_.fileInfo) {
    auto* frame = new QFrame(sceneArea_);
    frame->setObjectName(QStringLiteral("infoPanel"));
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->addWidget(makeInfoView(*loaded_.fileInfo).release());
    infoPanel_ = frame;
    placeInfoPanel();
  }
}

// A scene that is already shown stays in place under the error line. Clearing the status removes
// the loading text after a failed first load.
void ViewWindow::showError(const std::exception_ptr& error) {
  error_->setText(describe(error));
  error_->show();
  status_->setText(QString());
}

void ViewWindow::placeInfoPanel() {
  if (!infoPanel_) return;
  // Floats at the scene's top-right corner while the column is wide enough for it.
  infoPanel_->setVisible(sceneArea_->width() >= 400);
  // A scene area 784 wide gives min(260, 392) = 260 and a left edge at 784 - 260 - 12 = 512; one
  // 400 wide gives 200 and 188.
  const int width = std::min(260, sceneArea_->width() / 2);
  infoPanel_->setFixedWidth(width);
  // The width is fixed first, so that the height is worked out for that width.
  infoPanel_->adjustSize();
  infoPanel_->move(sceneArea_->width() - width - 12, 12);
  infoPanel_->raise();
}

void ViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Waits for the next pass of the event loop, so that the scene area is measured after the layout
  // has settled.
  QTimer::singleShot(0, this, [this] { placeInfoPanel(); });
}

}  // namespace vf::tools
