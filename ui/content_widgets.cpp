/*
 * Implements the hand-painted widgets of a viewer window and the geometry that ties them together.
 * SceneArea is the hub: it stacks the scene view at the bottom, the corner mask above it and the
 * information panel on top, and sets their geometry itself on a resize, without a layout.
 * InfoPanel works out the height its content wants and, through an event filter on its inset
 * widget, calls back when that may have changed, so that SceneArea can place it again.
 */
#include "ui/content_widgets.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/styled_text.h"

namespace vf {
namespace {

constexpr int kSpokes = 12;
constexpr double kPanelRadius = 10;

}  // namespace

// --- BusyIndicator

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  // Twelve steps of 80 ms make one turn in 960 ms. The timer is only configured here; showEvent
  // starts it and hideEvent stops it.
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  // At 32 x 32 this is 15. The spokes then end at 13.8 and their round caps add 1.2, so the
  // painting stays inside the widget.
  const double outer = std::min(width(), height()) / 2.0 - 1;
  QColor color = palette().color(QPalette::WindowText);
  for (int i = 0; i < kSpokes; ++i) {
    // The spoke at the current step is darkest; the ones behind it fade.
    const int age = (step_ - i + kSpokes) % kSpokes;
    // With step_ 2 and i 11, age is (2 - 11 + 12) % 12 = 3 and the alpha 0.64. Adding kSpokes
    // keeps the left operand of % from going negative. The floor of 0.15 keeps the oldest spoke
    // visible, where the formula alone would give 0.08.
    color.setAlphaF(float(std::max(0.15, 0.85 - age * 0.07)));
    QPen pen(color, outer * 0.16, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer * 0.92));
    // The rotation adds up over the loop, 30 degrees a pass, so the same upright line serves for
    // every spoke.
    painter.rotate(360.0 / kSpokes);
  }
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.stop();
}

// --- ErrorBanner

ErrorBanner::ErrorBanner(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("errorBanner"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  setContentsMargins(10, 10, 10, 10);
  setFont(textStyleFont(TextStyle::caption));
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, QColor(255, 59, 48));
  setPalette(colors);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ErrorBanner::paintEvent(QPaintEvent* event) {
  {
    // This painter lives in its own scope because it must be finished before QLabel::paintEvent
    // opens another on the same widget. The background also has to come first, or it would tint
    // the text.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 59, 48, int(0.08 * 255)));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
  QLabel::paintEvent(event);
}

// --- RoundedCornerMask

RoundedCornerMask::RoundedCornerMask(double radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // paintEvent fills only the corners, so the rest must stay unpainted for the scene view beneath
  // to show through.
  setAttribute(Qt::WA_NoSystemBackground);
}

void RoundedCornerMask::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outside;
  outside.addRect(QRectF(rect()));
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), radius_, radius_);
  // Taking the rounded rectangle out of the full one leaves just the four corner pieces to fill.
  painter.fillPath(outside.subtracted(rounded), palette().color(QPalette::Window));
}

// --- InfoPanel

InfoPanel::InfoPanel(std::unique_ptr<QWidget> content, QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), inset_(new QWidget) {
  setObjectName(QStringLiteral("infoPanel"));
  setAttribute(Qt::WA_NoSystemBackground);
  auto* insetLayout = new QVBoxLayout(inset_);
  insetLayout->setContentsMargins(10, 10, 10, 10);
  // The layout gives the content a Qt parent, inset_, which deletes it from then on; hence the
  // release.
  insetLayout->addWidget(content.release());
  // The stretch takes up spare height, so the content stays at the top when the view is taller
  // than it.
  insetLayout->addStretch(1);
  inset_->installEventFilter(this);

  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(inset_);
  inset_->setAutoFillBackground(false);  // setWidget turned it on: the panel paints its own
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  setFixedWidth(kWidth);
}

// Wrapped text grows taller as it gets narrower, so the height is asked for at kWidth, not at the
// current width, which may not be set yet. A layout without such content answers with its plain
// size hint.
int InfoPanel::contentHeight() const {
  QLayout* layout = inset_->layout();
  if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(kWidth);
  return layout->totalSizeHint().height();
}

// Content wanting 420 gets 300 in a container of 300, and the full 420 in a container of 0, whose
// height counts as unknown.
int InfoPanel::heightFor(int containerHeight) const {
  const int wanted = contentHeight();
  return containerHeight > 0 ? std::min(containerHeight, wanted) : wanted;
}

void InfoPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor background = palette().color(QPalette::Base);
  background.setAlphaF(0.9f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
}

// A LayoutRequest reaches the inset when its content's size hints change, for example when a text
// is replaced. The event is only observed: it goes on to the base class, so the inset still
// handles it.
bool InfoPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inset_ && event->type() == QEvent::LayoutRequest && onContentHeightChanged_)
    onContentHeightChanged_();
  return QWidget::eventFilter(watched, event);
}

// --- SceneArea

SceneArea::SceneArea(QWidget* parent) : QWidget(parent), mask_(new RoundedCornerMask(10, this)) {
  setObjectName(QStringLiteral("sceneArea"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The early return matters: without it, passing the current view again would delete it and then
// use it.
void SceneArea::setSceneView(QWidget* view) {
  if (view == sceneView_) return;
  delete sceneView_;
  sceneView_ = view;
  if (sceneView_) {
    sceneView_->setParent(this);
    sceneView_->setGeometry(rect());
    sceneView_->lower();
    // setParent hides a widget, so it has to be shown again explicitly.
    sceneView_->show();
  }
  mask_->raise();
  if (infoPanel_) infoPanel_->raise();
}

void SceneArea::setInfoPanel(InfoPanel* panel) {
  if (panel == infoPanel_) return;
  delete infoPanel_;
  infoPanel_ = panel;
  if (infoPanel_) {
    infoPanel_->setParent(this);
    infoPanel_->setOnContentHeightChanged([this] { placeInfoPanel(); });
    placeInfoPanel();
    infoPanel_->raise();
  }
}

// In an area 800 wide and 300 high, a panel wanting 420 is placed at x 620, y 0 with height 300,
// and its content scrolls.
void SceneArea::placeInfoPanel() {
  if (!infoPanel_) return;
  const int panelHeight = infoPanel_->heightFor(height());
  infoPanel_->setGeometry(width() - InfoPanel::kWidth, 0, InfoPanel::kWidth, panelHeight);
}

void SceneArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (sceneView_) sceneView_->setGeometry(rect());
  mask_->setGeometry(rect());
  placeInfoPanel();
  // A change of width alone is not reported. By the time the observer runs, the children already
  // have their new geometry.
  if (event->oldSize().height() != event->size().height() && onHeightChanged_)
    onHeightChanged_(event->size().height());
}

}  // namespace vf
