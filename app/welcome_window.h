#pragma once
// The welcome window: three pages (greeting, thumbnails and preview, file viewer) that slide
// in a 560 × 380 area, page dots, "Previous" and "Next"/"Done" (the default button). It marks
// the welcome as shown as soon as it is on screen. When the window of a first showing closes
// (by "Done", its close control or Escape) and no viewer window is open, the Open panel
// follows, so that a new user ends up choosing a file.

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

class QPropertyAnimation;
class QPushButton;
class QSettings;
class QVariantAnimation;

namespace vf::app {

class AppDelegate;

// One dot per page; the current page's dot in the accent colour, the others in the secondary
// colour at 30 %. A page change fades between them.
class PageDots : public QWidget {
  Q_OBJECT
 public:
  PageDots(int count, QWidget* parent = nullptr);

  void setCurrent(int page, bool animated);
  int current() const { return current_; }
  // The colour dot `index` is drawn in now.
  QColor dotColor(int index) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
  int current_ = 0;
  double position_ = 0;  // the page the dots show, fractional while fading
  QVariantAnimation* fade_;
};

class WelcomeWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 3;

  // `viewerWindowOpen` answers whether a viewer window is on screen; `quitting` whether the
  // application is shutting down (a window closed by quitting leads to no Open panel).
  WelcomeWindow(QSettings& settings, AppDelegate& delegate, std::function<bool()> viewerWindowOpen,
                std::function<bool()> quitting, QWidget* parent = nullptr);

  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page);
  // Slides and fades take no time (for tests).
  void setAnimated(bool animated) { animated_ = animated; }

  // Whether "hasShownWelcomeScreen" was already set when this window was made.
  bool wasShownBefore() const { return shownBefore_; }

  QPushButton* previousButton() const { return previous_; }
  QPushButton* forwardButton() const { return forward_; }
  PageDots* pageDots() const { return dots_; }
  QWidget* pageStrip() const { return strip_; }
  QWidget* page(int index) const { return pages_[std::size_t(index)]; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void goForward();
  void updateButtons();
  void dismissed();

  QSettings& settings_;
  QPointer<AppDelegate> delegate_;
  std::function<bool()> viewerWindowOpen_;
  std::function<bool()> quitting_;
  const bool shownBefore_;
  bool animated_ = true;
  bool dismissHandled_ = false;
  int currentPage_ = 0;

  QWidget* strip_ = nullptr;
  std::array<QWidget*, kPageCount> pages_{};
  QPropertyAnimation* slide_ = nullptr;
  PageDots* dots_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* forward_ = nullptr;
};

}  // namespace vf::app
