#include "extensions/preview/preview_content_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <limits>

#include "ui/content_widgets.h"
#include "ui/controls_view.h"
#include "ui/controls_view_model.h"
#include "ui/file_info_view.h"
#include "ui/styled_text.h"

namespace vf::preview {
namespace {

constexpr int kRootSpacing = 10;
constexpr int kSceneSpacing = 8;
constexpr int kRootPadding = 16;

// A page whose content sits in the middle.
QVBoxLayout* centredColumn(QWidget* page, int spacing) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addStretch(1);
  return column;
}

}  // namespace

PreviewContentView::PreviewContentView(ControlsViewModel& controls, SceneViewFactory sceneView,
                                       QWidget* parent)
    : QWidget(parent),
      controls_(controls),
      sceneViewFactory_(std::move(sceneView)),
      viewWidth_(std::numeric_limits<double>::infinity()) {
  if (!sceneViewFactory_.make) sceneViewFactory_ = SceneViewFactory::openGL();
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(kRootPadding, kRootPadding, kRootPadding, kRootPadding);
  root->setSpacing(kRootSpacing);
  stack_ = new QStackedLayout;
  pages_[std::size_t(State::loading)] = buildLoadingPage();
  pages_[std::size_t(State::scene)] = buildScenePage();
  pages_[std::size_t(State::error)] = buildErrorPage();
  pages_[std::size_t(State::placeholder)] = buildPlaceholderPage();
  for (QWidget* page : pages_)
    stack_->addWidget(page);
  root->addLayout(stack_, 1);
  stack_->setCurrentWidget(pages_[std::size_t(State::placeholder)]);

  using Field = ControlsViewModel::Field;
  for (Field field : {Field::capabilities, Field::projectionMode, Field::cameraPreset,
                      Field::cameraPresetRequestID})
    subscriptions_.push_back(controls_.subscribe(field, [this] { pushSceneViewInputs(); }));
}

PreviewContentView::~PreviewContentView() {
  subscriptions_.clear();
  // The children read the control model, which may go right after this view.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* PreviewContentView::buildScenePage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSceneSpacing);

  auto* controlRow = new QHBoxLayout;
  controlRow->addStretch(1);
  strip_ = new ControlsView(controls_, page);
  controlRow->addWidget(strip_);
  column->addLayout(controlRow);

  // The one scene view, made with the page before the window is first shown, so the native
  // window is made once with GL in it; scenes reach it as updates.
  sceneArea_ = new SceneArea(page);
  sceneArea_->setSceneView(
      sceneViewFactory_.make(sceneViewInputs(controls_, nullptr, state_.colors)));
  column->addWidget(sceneArea_, 1);

  auto* helpRow = new QHBoxLayout;
  mouseHelp_ = new QLabel(page);
  mouseHelp_->setObjectName(QStringLiteral("mouseHelp"));
  styleLabel(*mouseHelp_, TextStyle::footnote, true);
  helpRow->addWidget(mouseHelp_);
  helpRow->addStretch(1);
  column->addLayout(helpRow);
  return page;
}

QWidget* PreviewContentView::buildLoadingPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* column = centredColumn(page, 8);
  busy_ = new BusyIndicator(page);
  column->addWidget(busy_, 0, Qt::AlignHCenter);
  loadingText_ = new QLabel(page);
  loadingText_->setObjectName(QStringLiteral("loadingText"));
  styleLabel(*loadingText_, TextStyle::body, true);
  column->addWidget(loadingText_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* PreviewContentView::buildErrorPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* column = centredColumn(page, 0);
  errorBox_ = new ErrorBanner(page);
  column->addWidget(errorBox_);
  column->addStretch(1);
  return page;
}

QWidget* PreviewContentView::buildPlaceholderPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* column = centredColumn(page, 0);
  placeholder_ = new QLabel(tr("No preview available"), page);
  placeholder_->setObjectName(QStringLiteral("placeholder"));
  styleLabel(*placeholder_, TextStyle::body, true);
  column->addWidget(placeholder_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* PreviewContentView::sceneView() const {
  return sceneArea_->sceneView();
}

InfoPanel* PreviewContentView::infoPanel() const {
  return sceneArea_->infoPanel();
}

bool PreviewContentView::isInfoPanelShown() const {
  return shown_ == State::scene && infoPanel() != nullptr && !infoPanel()->isHidden();
}

void PreviewContentView::setState(PreviewState state) {
  state_ = std::move(state);
  const State next = state_.isLoading      ? State::loading
                     : state_.scene        ? State::scene
                     : state_.errorMessage ? State::error
                                           : State::placeholder;
  loadingText_->setText(
      tr("Loading %1 model...").arg(QString::fromStdString(state_.fileType.displayName)));
  mouseHelp_->setTextFormat(Qt::RichText);
  mouseHelp_->setText(markdownToRichText(QString::fromStdString(state_.fileType.mouseHelp)));
  errorBox_->setText(QString::fromStdString(state_.errorMessage.value_or(std::string())));
  if (next == State::scene) {
    showScene();
  } else if (shownScene_) {
    // Away from the scene the view lets go of it, and stays for the next one.
    shownScene_.reset();
    pushSceneViewInputs();
    sceneArea_->setInfoPanel(nullptr);
  }
  shown_ = next;
  stack_->setCurrentWidget(pages_[std::size_t(next)]);
}

void PreviewContentView::showScene() {
  // Each loaded scene starts the one view over and gets a panel of its own.
  if (shownScene_ == state_.scene) return;
  shownScene_ = state_.scene;
  pushSceneViewInputs();
  sceneArea_->setInfoPanel(
      state_.fileInfo ? new InfoPanel(makeInfoView(*state_.fileInfo), sceneArea_) : nullptr);
  updateInfoPanelVisibility();
}

void PreviewContentView::updateInfoPanelVisibility() {
  if (InfoPanel* panel = infoPanel()) {
    panel->setVisible(viewWidth_ >= kInfoPanelMinimumWidth);
    sceneArea_->placeInfoPanel();
  }
}

void PreviewContentView::pushSceneViewInputs() {
  if (QWidget* view = sceneView())
    sceneViewFactory_.update(view, sceneViewInputs(controls_, shownScene_, state_.colors));
}

void PreviewContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  viewWidth_ = event->size().width();
  updateInfoPanelVisibility();
}

}  // namespace vf::preview
