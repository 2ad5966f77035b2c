/*
 * Ties a content model and a control-panel model to the pages of one viewer window. Model changes
 * arrive through subscriptions and end in the refresh methods, which read the models again and
 * push the result into the widgets. User actions go the other way, through callbacks that
 * onAppear() installs on the control model and onDisappear() takes away. Pages are built before
 * anything subscribes, because the refresh methods use them unchecked.
 */
#include "app/content_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/file_dialogs.h"
#include "app/symbols.h"
#include "core/viewer/scene_error.h"
#include "ui/content_pages.h"
#include "ui/content_widgets.h"
#include "ui/controls_view.h"
#include "ui/controls_view_model.h"
#include "ui/model_scene_view.h"
#include "ui/scene_view_binding.h"
#include "ui/styled_text.h"

namespace vf::app {
namespace {

constexpr int kOuterInset = 16;

QLabel* makeLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent) {
  auto* label = new QLabel(parent);
  setMarkdownText(*label, text);
  styleLabel(*label, style, secondary);
  return label;
}

}  // namespace

ContentView::ContentView(const Url& url, ViewerServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), colors_(modelColors(url)) {
  // Callers may leave these services empty; the standard ones are filled in here, before the
  // content model and the scene page are made from them.
  if (!services_.load.fileType) services_.load.fileType = ContentLoadServices::standard().fileType;
  if (!services_.sceneView.make) services_.sceneView = SceneViewFactory::openGL();
  model_ = ContentModel::make(services_.load);
  // The control model starts with callbacks that do nothing; onAppear() puts the working ones in
  // place once the file's type is known.
  controls_ = std::make_shared<ControlsViewModel>(
      MockModelFileType(), [](ColorMode) { return false; }, [] {});
  model_->setSourceFileURL(url);
  buildPages();

  using Field = ContentModel::Field;
  // Any of these four fields can change which page is due or what the banner says, so each one
  // leads to the same full refresh.
  for (Field field :
       {Field::isLoading, Field::scene, Field::needsDirectoryAccess, Field::errorMessage})
    subscriptions_.push_back(model_->subscribe(field, [this] { refresh(); }));
  subscriptions_.push_back(model_->subscribe(Field::fileInfo, [this] { refreshInfoPanel(); }));
  // Capabilities go from the content model to the control model, whose own change then updates the
  // texts through the subscription below.
  subscriptions_.push_back(model_->subscribe(Field::capabilities, [this] {
    if (const auto& capabilities = model_->capabilities())
      controls_->applyCapabilities(*capabilities);
  }));

  // The scene page keeps its view in step with the control model itself.
  subscriptions_.push_back(controls_->subscribe(ControlsViewModel::Field::capabilities,
                                                [this] { refreshCapabilityTexts(); }));

  // Bring the pages in line with the models' starting values, without waiting for a first change.
  refreshCapabilityTexts();
  refresh();
}

ContentView::~ContentView() {
  // Subscriptions end first, so that no model change calls a refresh on pages that are being
  // deleted.
  subscriptions_.clear();
  onDisappear();
  // The children use the models, which go with this object's members, before the base class
  // would delete the children.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// --- building

void ContentView::buildPages() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kOuterInset, kOuterInset, kOuterInset, kOuterInset);
  column->setSpacing(12);
  // Made without a parent; addLayout() below hands it to the column.
  stack_ = new QStackedLayout;
  loadingPage_ = new LoadingPage(this);
  // pages_ is indexed by the State value, so a new state needs a larger array and a page of its
  // own before the loop that fills the stack.
  pages_[std::size_t(State::loading)] = loadingPage_;
  scenePage_ = new ScenePage(*controls_, services_.sceneView, colors_, this);
  // Resizes of the scene page come to eventFilter(), which passes its width on to the information
  // panel.
  scenePage_->installEventFilter(this);
  pages_[std::size_t(State::scene)] = scenePage_;
  pages_[std::size_t(State::folderAccess)] = buildFolderPage();
  pages_[std::size_t(State::empty)] = buildEmptyPage();
  for (QWidget* page : pages_)
    stack_->addWidget(page);
  column->addLayout(stack_, 1);
  // The banner stands outside the stack, so it can appear beneath whichever page is current.
  banner_ = new ErrorBanner(this);
  banner_->hide();
  column->addWidget(banner_);
}

QWidget* ContentView::buildFolderPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* column = centredColumn(page, 12);
  addCentred(column, new SymbolView(Symbol::folderBadgeQuestionmark, 56, page));
  addCentred(column, makeLabel(tr("Folder Access Required"), TextStyle::headline, false, page));
  QLabel* explanation =
      makeLabel(tr("This OBJ file references external materials or textures. Grant access to its "
                   "containing folder to display colors."),
                TextStyle::caption, true, page);
  explanation->setWordWrap(true);
  explanation->setAlignment(Qt::AlignHCenter);
  // Wrapped text measures its height at its width; an aligned item would get one line's height.
  explanation->setFixedWidth(280);
  auto* row = new QHBoxLayout;
  // Equal stretches on both sides centre the fixed-width label without giving it an alignment.
  row->addStretch(1);
  row->addWidget(explanation);
  row->addStretch(1);
  column->addLayout(row);
  grantButton_ = new QPushButton(tr("Grant Folder Access\u2026"), page);
  grantButton_->setDefault(true);
  connect(grantButton_, &QPushButton::clicked, this, [this] { requestFolderAccess(); });
  addCentred(column, grantButton_);
  column->addStretch(1);
  return page;
}

QWidget* ContentView::buildEmptyPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* column = centredColumn(page, 12);
  addCentred(column, new SymbolView(Symbol::cube, 56, page));
  addCentred(column,
             makeLabel(tr("Load a local model file URL"), TextStyle::headline, false, page));
  addCentred(column,
             makeLabel(tr("You can also drag and drop a supported file or use File > Open."),
                       TextStyle::caption, true, page));
  column->addStretch(1);
  return page;
}

// --- reading the models

ControlsView* ContentView::controlStrip() const {
  return scenePage_->controlStrip();
}

SceneArea* ContentView::sceneArea() const {
  return scenePage_->sceneArea();
}

QWidget* ContentView::sceneView() const {
  return scenePage_->sceneView();
}

InfoPanel* ContentView::infoPanel() const {
  return scenePage_->infoPanel();
}

QLabel* ContentView::mouseHelpLabel() const {
  return scenePage_->mouseHelpLabel();
}

QLabel* ContentView::loadingLabel() const {
  return loadingPage_->label();
}

bool ContentView::isInfoPanelShown() const {
  // isHidden() tells whether the panel itself was hidden, not whether it is on screen, so the
  // answer holds even while the window is not shown.
  return state_ == State::scene && infoPanel() && !infoPanel()->isHidden();
}

QWidget* ContentView::statePage(State state) const {
  return pages_[std::size_t(state)];
}

void ContentView::refresh() {
  // The first match wins: a reload with a scene still in the model shows the loading page, and a
  // failed load with neither a scene nor a need for folder access shows the empty page with the
  // banner.
  const State state = model_->isLoading()              ? State::loading
                      : model_->scene()                ? State::scene
                      : model_->needsDirectoryAccess() ? State::folderAccess
                                                       : State::empty;
  // Each showing of a scene starts the view over, as each load brings a scene of its own; away
  // from the scene state the view lets go of the last one.
  scenePage_->setScene(state == State::scene ? model_->scene() : nullptr);
  state_ = state;
  stack_->setCurrentWidget(statePage(state));

  const auto& message = model_->errorMessage();
  // The model's error takes precedence over the notice kept from onAppear(); with neither, the
  // banner is emptied and hidden.
  const std::optional<QString> text =
      message ? std::optional<QString>(QString::fromStdString(*message)) : notice_;
  banner_->setText(text.value_or(QString()));
  banner_->setVisible(text.has_value());
}

void ContentView::refreshInfoPanel() {
  scenePage_->setFileInfo(model_->fileInfo());
}

void ContentView::refreshCapabilityTexts() {
  const ModelCapabilities& capabilities = controls_->capabilities();
  scenePage_->setMouseHelp(capabilities.mouseHelp);
  loadingPage_->setDisplayName(capabilities.displayName);
}

// --- appearing and disappearing

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window coming back from being minimised is no new appearance.
  if (!event->spontaneous()) onAppear();
}

void ContentView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising leaves the callbacks in place, matching showEvent(), which would not install them
  // again on the way back.
  if (!event->spontaneous()) onDisappear();
}

// Runs at each showing that the program itself causes, so hiding the view and showing it again
// starts another load. The file type is set first, then the callbacks, and the load comes last,
// with the color mode the control model holds by then.
void ContentView::onAppear() {
  const std::optional<Url> url = model_->sourceFileURL();
  if (!url) return;
  const std::optional<ModelCapabilities> fileType = services_.load.fileType(*url);
  if (!fileType) {
    // No load starts for a file of no known type, but the window says why it stays empty.
    notice_ = QString::fromStdString(
        SceneError(SceneError::Case::unsupportedFileType).localizedDescription());
    refresh();
    return;
  }
  controls_->setFileType(*fileType);

  // The control model stores these callbacks, so a strong pointer to it in there would keep it
  // alive for good. Weak ones also turn a late call into nothing once the view is gone.
  std::weak_ptr<ContentModel> weakModel = model_;
  std::weak_ptr<ControlsViewModel> weakControls = controls_;
  controls_->setReloadModel([weakModel, weakControls, url = *url] {
    auto model = weakModel.lock();
    auto controls = weakControls.lock();
    if (model && controls) model->startLoading(url, controls->colorMode());
  });
  controls_->setApplyColorMode([weakModel](ColorMode mode) {
    auto model = weakModel.lock();
    // Without a color controller there is nothing to recolor, and false tells the control model
    // that the mode was not applied.
    if (!model || !model->colorController()) return false;
    model->colorController()->applyColorMode(mode);
    return true;
  });
  model_->startLoading(*url, controls_->colorMode());
}

// Puts back the callbacks that do nothing, so the panel cannot start a load or recolor while the
// view is away. A load already under way is not stopped here.
void ContentView::onDisappear() {
  controls_->setReloadModel([] {});
  controls_->setApplyColorMode([](ColorMode) { return false; });
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
  // The panel's width rule reads the column the scene page fills.
  if (watched == scenePage_ && event->type() == QEvent::Resize)
    scenePage_->setInfoPanelWidth(scenePage_->width());
  // The event is only observed; passing it to the base class lets the page handle its resize as
  // usual.
  return QWidget::eventFilter(watched, event);
}

void ContentView::requestFolderAccess() {
  if (!services_.fileDialogs) return;
  std::optional<Url> folder;
  // The dialog starts in the file's own folder, where an OBJ file's materials usually lie.
  if (const auto& url = model_->sourceFileURL()) folder = url->deletingLastPathComponent();
  std::weak_ptr<ContentModel> weakModel = model_;
  services_.fileDialogs->chooseFolder(
      tr("Select the folder containing this OBJ file's materials and textures."),
      tr("Grant Access"), folder, [weakModel](std::optional<Url> chosen) {
        // The answer may come after the window has closed, hence the weak pointer; a cancelled
        // choice leaves the model as it was.
        if (auto model = weakModel.lock(); model && chosen) model->grantDirectoryAccess(*chosen);
      });
}

}  // namespace vf::app
