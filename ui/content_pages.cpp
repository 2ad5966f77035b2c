/*
 * Lays out the scene page and the loading page and keeps the scene view in step with its inputs.
 * The scene page gathers control state, scene and colours in pushSceneViewInputs, which hands them
 * to the view through the factory; setScene and the control model's notifications both lead there.
 * The information panel takes a separate path, where a new panel or a new width runs the
 * visibility rule again.
 */
#include "ui/content_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <limits>

#include "ui/content_widgets.h"
#include "ui/controls_view.h"
#include "ui/controls_view_model.h"
#include "ui/file_info_view.h"
#include "ui/styled_text.h"

namespace vf {

namespace {

constexpr int kScenePageSpacing = 8;
constexpr int kLoadingPageSpacing = 8;

}  // namespace

// The opening stretch and the caller's closing one share the spare height equally. Without the
// closing one the children would sit at the bottom.
QVBoxLayout* centredColumn(QWidget* page, int spacing) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addStretch(1);
  return column;
}

void addCentred(QVBoxLayout* column, QWidget* widget) {
  column->addWidget(widget, 0, Qt::AlignHCenter);
}

// --- the scene page

ScenePage::ScenePage(ControlsViewModel& controls, SceneViewFactory factory, ModelColors colors,
                     QWidget* parent)
    : QWidget(parent),
      controls_(controls),
      factory_(std::move(factory)),
      colors_(std::move(colors)),
      infoPanelWidth_(std::numeric_limits<double>::infinity()) {
  // Must come before the first use of factory_.make, further down, where the view is created.
  if (!factory_.make) factory_ = SceneViewFactory::openGL();
  setObjectName(QStringLiteral("scenePage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kScenePageSpacing);

  auto* controlRow = new QHBoxLayout;
  controlRow->addStretch(1);
  strip_ = new ControlsView(controls_, this);
  controlRow->addWidget(strip_);
  column->addLayout(controlRow);

  sceneArea_ = new SceneArea(this);
  sceneArea_->setSceneView(factory_.make(sceneViewInputs(controls_, nullptr, colors_)));
  column->addWidget(sceneArea_, 1);

  auto* helpRow = new QHBoxLayout;
  mouseHelp_ = new QLabel(this);
  mouseHelp_->setObjectName(QStringLiteral("mouseHelp"));
  styleLabel(*mouseHelp_, TextStyle::footnote, true);
  helpRow->addWidget(mouseHelp_);
  helpRow->addStretch(1);
  column->addLayout(helpRow);

  using Field = ControlsViewModel::Field;
  // Subscribed after the scene area has its view, so a notification finds something to update.
  for (Field field : {Field::capabilities, Field::projectionMode, Field::cameraPreset,
                      Field::cameraPresetRequestID})
    subscriptions_.push_back(controls_.subscribe(field, [this] { pushSceneViewInputs(); }));
}

ScenePage::~ScenePage() = default;

QWidget* ScenePage::sceneView() const {
  return sceneArea_->sceneView();
}

InfoPanel* ScenePage::infoPanel() const {
  return sceneArea_->infoPanel();
}

void ScenePage::setMouseHelp(const std::string& markdown) {
  // Set explicitly, so that the label does not have to guess whether the text is markup.
  mouseHelp_->setTextFormat(Qt::RichText);
  mouseHelp_->setText(markdownToRichText(QString::fromStdString(markdown)));
}

bool ScenePage::setScene(std::shared_ptr<scene::Scene> scene) {
  // Compares pointers, not contents; null after null also counts as unchanged.
  if (scene_ == scene) return false;
  scene_ = std::move(scene);
  pushSceneViewInputs();
  return true;
}

void ScenePage::setFileInfo(const std::optional<ModelFileInfo>& info) {
  // A new panel knows nothing of the current width, so the rule is applied again right after it is
  // installed.
  sceneArea_->setInfoPanel(info ? new InfoPanel(makeInfoView(*info), sceneArea_) : nullptr);
  updateInfoPanelVisibility();
}

void ScenePage::setInfoPanelWidth(double width) {
  infoPanelWidth_ = width;
  updateInfoPanelVisibility();
}

void ScenePage::updateInfoPanelVisibility() {
  if (InfoPanel* panel = infoPanel()) {
    // A width of exactly 400 shows the panel and 399 hides it; the initial infinity passes.
    panel->setVisible(infoPanelWidth_ >= kInfoPanelMinimumWidth);
    sceneArea_->placeInfoPanel();
  }
}

// Builds the inputs afresh from the current members. setColors does not call this, so new colours
// must be set before the setScene that should carry them.
void ScenePage::pushSceneViewInputs() {
  if (QWidget* view = sceneView())
    factory_.update(view, sceneViewInputs(controls_, scene_, colors_));
}

// --- the loading page

LoadingPage::LoadingPage(QWidget* parent) : QWidget(parent) {
  // The label stays empty until setDisplayName is called.
  QVBoxLayout* column = centredColumn(this, kLoadingPageSpacing);
  addCentred(column, new BusyIndicator(this));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("loadingText"));
  styleLabel(*text_, TextStyle::body, true);
  addCentred(column, text_);
  column->addStretch(1);
}

void LoadingPage::setDisplayName(const std::string& displayName) {
  text_->setText(tr("Loading %1 model...").arg(QString::fromStdString(displayName)));
}

}  // namespace vf
