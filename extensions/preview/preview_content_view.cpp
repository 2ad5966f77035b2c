/*
 * Builds the four pages once, in a single stack, and afterwards only refills them and switches
 * between them. setState keeps the incoming state, derives the page from it, updates the pages,
 * hidden ones included, and raises the chosen one last. The State values serve as indexes into
 * pages_, so the enum and the array's size have to change together.
 */
#include "extensions/preview/preview_content_view.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/content_pages.h"
#include "ui/content_widgets.h"
#include "ui/styled_text.h"

namespace vf::preview {
namespace {

constexpr int kRootSpacing = 10;
constexpr int kRootPadding = 16;

}  // namespace

PreviewContentView::PreviewContentView(ControlsViewModel& controls, SceneViewFactory sceneView,
                                       QWidget* parent)
    : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(kRootPadding, kRootPadding, kRootPadding, kRootPadding);
  root->setSpacing(kRootSpacing);
  // Made without a parent; root takes ownership when addLayout is called below.
  stack_ = new QStackedLayout;
  loadingPage_ = new LoadingPage(this);
  pages_[std::size_t(State::loading)] = loadingPage_;
  scenePage_ = new ScenePage(controls, std::move(sceneView), state_.colors, this);
  pages_[std::size_t(State::scene)] = scenePage_;
  pages_[std::size_t(State::error)] = buildErrorPage();
  pages_[std::size_t(State::placeholder)] = buildPlaceholderPage();
  for (QWidget* page : pages_)
    stack_->addWidget(page);
  root->addLayout(stack_, 1);
  // A stacked layout shows the first page added, here the loading page, so the placeholder is
  // selected explicitly to match the initial value of shown_.
  stack_->setCurrentWidget(pages_[std::size_t(State::placeholder)]);
}

// Only direct children are listed, because each deletes its own descendants; a recursive list
// would hold pointers already freed along with their parents.
PreviewContentView::~PreviewContentView() {
  // The children read the control model, which may go right after this view.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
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
  addCentred(column, placeholder_);
  column->addStretch(1);
  return page;
}

ControlsView* PreviewContentView::controlStrip() const {
  return scenePage_->controlStrip();
}

SceneArea* PreviewContentView::sceneArea() const {
  return scenePage_->sceneArea();
}

QWidget* PreviewContentView::sceneView() const {
  return scenePage_->sceneView();
}

InfoPanel* PreviewContentView::infoPanel() const {
  return scenePage_->infoPanel();
}

QLabel* PreviewContentView::loadingLabel() const {
  return loadingPage_->label();
}

QLabel* PreviewContentView::mouseHelpLabel() const {
  return scenePage_->mouseHelpLabel();
}

double PreviewContentView::viewWidth() const {
  return scenePage_->infoPanelWidth();
}

// Asks isHidden rather than isVisible, so the answer does not depend on the window being on
// screen. The null check covers a scene page without a panel.
bool PreviewContentView::isInfoPanelShown() const {
  return shown_ == State::scene && infoPanel() != nullptr && !infoPanel()->isHidden();
}

void PreviewContentView::setState(PreviewState state) {
  // The argument is moved from here, so everything below reads state_.
  state_ = std::move(state);
  // For example, a state with isLoading set and an old error message still shows the loading page,
  // and a scene together with an error shows the scene.
  const State next = state_.isLoading      ? State::loading
                     : state_.scene        ? State::scene
                     : state_.errorMessage ? State::error
                                           : State::placeholder;
  loadingPage_->setDisplayName(state_.fileType.displayName);
  scenePage_->setMouseHelp(state_.fileType.mouseHelp);
  // A missing message becomes empty text, so an earlier error does not linger in the box.
  errorBox_->setText(QString::fromStdString(state_.errorMessage.value_or(std::string())));
  scenePage_->setColors(state_.colors);
  if (next == State::scene) {
    showScene();
  } else if (scenePage_->setScene(nullptr)) {
    // Away from the scene the view lets go of it, and stays for the next one.
    scenePage_->setFileInfo(std::nullopt);
  }
  shown_ = next;
  stack_->setCurrentWidget(pages_[std::size_t(next)]);
}

// Called only when the state holds a scene. The controller sends the whole state after each change
// of one field, so the same scene can arrive repeatedly; the result of setScene decides whether
// the panel is filled anew.
void PreviewContentView::showScene() {
  // Each loaded scene starts the one view over and gets a panel of its own.
  if (scenePage_->setScene(state_.scene)) scenePage_->setFileInfo(state_.fileInfo);
}

// Passes on the full width, padding included: a preview 400 wide reports 400, although 16 on each
// side leaves the pages 368.
void PreviewContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel's width rule reads the whole preview's width.
  scenePage_->setInfoPanelWidth(event->size().width());
}

}  // namespace vf::preview
