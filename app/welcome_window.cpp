/*
 * Shows the welcome pages by moving one wide strip behind a fixed area, and decides on closing
 * whether the Open panel follows. Page changes go through setCurrentPage, which keeps strip, dots
 * and buttons in step. The shown flag is read in the constructor and written by showEvent, so
 * shownBefore_ still tells a first showing apart when the window closes. Closing runs through done
 * to dismissed, which acts once per window.
 */
#include "app/welcome_window.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "app/app_delegate.h"
#include "app/app_settings.h"
#include "ui/styled_text.h"
#include "app/welcome_pages.h"

namespace vf::app {
namespace {

constexpr int kDotSize = 7;
constexpr int kDotSpacing = 8;

// The ease-in-ease-out timing curve, cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

QColor mix(const QColor& from, const QColor& to, double t) {
  const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
  return QColor::fromRgbF(
      float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
      float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

}  // namespace

// --- PageDots

PageDots::PageDots(int count, QWidget* parent)
    : QWidget(parent), count_(count), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("pageDots"));
  setFixedSize(sizeHint());
  fade_->setDuration(200);
  fade_->setEasingCurve(easeInOut());
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    position_ = value.toDouble();
    update();
  });
}

QSize PageDots::sizeHint() const {
  return {count_ * kDotSize + (count_ - 1) * kDotSpacing, kDotSize};
}

void PageDots::setCurrent(int page, bool animated) {
  if (page == current_) return;
  current_ = page;
  fade_->stop();
  if (!animated) {
    position_ = page;
    update();
    return;
  }
  // Starts from where the dots stand, not from the old page: a fade stopped at 0.6 on the way to 1
  // runs on from 0.6 to 2 without a jump.
  fade_->setStartValue(position_);
  fade_->setEndValue(double(page));
  fade_->start();
}

QColor PageDots::dotColor(int index) const {
  QColor inactive = palette().color(QPalette::WindowText);
  inactive.setAlphaF(0.55f * 0.3f);
  // At position 0.25 dot 0 gets 0.75 and dot 1 gets 0.25; dot 2 would be -0.75 and is held at 0,
  // so at most two dots are tinted.
  const double weight = std::max(0.0, 1.0 - std::abs(position_ - index));
  return mix(inactive, accentColor(palette()), weight);
}

void PageDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < count_; ++i) {
    painter.setBrush(dotColor(i));
    painter.drawEllipse(QRectF(i * (kDotSize + kDotSpacing), 0, kDotSize, kDotSize));
  }
}

// --- WelcomeWindow

WelcomeWindow::WelcomeWindow(QSettings& settings, AppDelegate& delegate,
                             std::function<bool()> viewerWindowOpen, std::function<bool()> quitting,
                             QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      delegate_(&delegate),
      viewerWindowOpen_(std::move(viewerWindowOpen)),
      quitting_(std::move(quitting)),
      shownBefore_(readBool(settings, settingsKey::hasShownWelcomeScreen)) {
  setObjectName(QStringLiteral("welcomeWindow"));
  setWindowTitle(tr("Welcome to Vistaform"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setSizeConstraint(QLayout::SetFixedSize);

  // The page area clips the strip; only the current page shows.
  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("pageArea"));
  area->setFixedSize(kWelcomePageWidth, kWelcomePageHeight);
  strip_ = new QWidget(area);
  strip_->setObjectName(QStringLiteral("pageStrip"));
  pages_ = {makeGreetingPage(strip_), makePreviewPage(strip_), makeViewerPage(strip_)};
  // The pages stand side by side at x = 0, 560 and 1120, in a strip 1680 wide.
  for (int i = 0; i < kPageCount; ++i)
    pages_[std::size_t(i)]->move(i * kWelcomePageWidth, 0);
  strip_->setGeometry(0, 0, kPageCount * kWelcomePageWidth, kWelcomePageHeight);
  slide_ = new QPropertyAnimation(strip_, "pos", this);
  slide_->setDuration(300);
  slide_->setEasingCurve(easeInOut());
  column->addWidget(area);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(24, 16, 24, 16);
  bar->setSpacing(12);
  previous_ = new QPushButton(tr("Previous"), this);
  // Dialog buttons are auto-default unless told otherwise, and Return would then press this one
  // when it has the focus instead of the default button.
  previous_->setAutoDefault(false);
  connect(previous_, &QPushButton::clicked, this, [this] { setCurrentPage(currentPage_ - 1); });
  bar->addWidget(previous_);
  bar->addStretch(1);
  dots_ = new PageDots(kPageCount, this);
  bar->addWidget(dots_);
  bar->addStretch(1);
  forward_ = new QPushButton(this);
  forward_->setDefault(true);
  connect(forward_, &QPushButton::clicked, this, [this] { goForward(); });
  bar->addWidget(forward_);
  column->addLayout(bar);
  setFixedWidth(kWelcomePageWidth);

  // The forward button has no text until this runs, and both buttons must exist by then.
  updateButtons();
}

void WelcomeWindow::setCurrentPage(int page) {
  page = std::clamp(page, 0, kPageCount - 1);
  if (page == currentPage_) return;
  currentPage_ = page;
  // Showing page 2 moves the strip left to x = -1120. A slide under way is stopped and the new one
  // starts from where the strip is.
  const QPoint target(-page * kWelcomePageWidth, 0);
  slide_->stop();
  if (animated_) {
    slide_->setStartValue(strip_->pos());
    slide_->setEndValue(target);
    slide_->start();
  } else {
    strip_->move(target);
  }
  dots_->setCurrent(page, animated_);
  updateButtons();
}

void WelcomeWindow::goForward() {
  if (currentPage_ == kPageCount - 1) {
    accept();
  } else {
    setCurrentPage(currentPage_ + 1);
  }
}

void WelcomeWindow::updateButtons() {
  previous_->setEnabled(currentPage_ > 0);
  forward_->setText(currentPage_ == kPageCount - 1 ? tr("Done") : tr("Next"));
}

void WelcomeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, such as restoring from minimised, and are no
  // new showing.
  if (event->spontaneous()) return;
  settings_.setValue(QString::fromLatin1(settingsKey::hasShownWelcomeScreen), true);
  settings_.sync();
}

// Every way of closing ends here: "Done" (accept), Escape and the close control (reject).
void WelcomeWindow::done(int result) {
  // The base runs first, so this window is hidden before the Open panel comes. Delete-on-close is
  // deferred to the event loop, which keeps the members usable here.
  QDialog::done(result);
  if (dismissHandled_) return;
  dismissHandled_ = true;
  dismissed();
}

void WelcomeWindow::dismissed() {
  // A first showing closed with no viewer open brings the panel; with a viewer on screen, or while
  // quitting, it does not. An unset callback counts as no.
  if (shownBefore_ || (quitting_ && quitting_())) return;
  if (viewerWindowOpen_ && viewerWindowOpen_()) return;
  if (delegate_) delegate_->showOpenPanel();
}

}  // namespace vf::app
