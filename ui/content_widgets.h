#pragma once
// The pieces a viewer window's content is built from: the busy indicator of the loading state,
// the red error banner, the rounded corners laid over the scene view, the floating information
// panel and the scene area that places the panel at its top-right corner.

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;

namespace vf {

// A large spinning indicator of work in progress; it turns only while visible.
class BusyIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit BusyIndicator(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

// A failure's text, verbatim (never read as markup), in red caption text on a faint red
// rounded background spanning the width.
class ErrorBanner : public QLabel {
  Q_OBJECT
 public:
  explicit ErrorBanner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Rounds the corners of the widget beneath it by painting the parent's background over them;
// it takes no mouse events.
class RoundedCornerMask : public QWidget {
  Q_OBJECT
 public:
  RoundedCornerMask(double radius, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
};

// The file-information panel: the panel content inset by 10 in a scroll view without visible
// scroll bars, 180 wide, on a translucent rounded background.
class InfoPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 180;

  // Takes ownership of `content`.
  InfoPanel(std::unique_ptr<QWidget> content, QWidget* parent);

  // The height the content asks for at the panel's width, inset included.
  int contentHeight() const;
  // As tall as the content, but never taller than `containerHeight` when that is known (> 0).
  int heightFor(int containerHeight) const;

  QScrollArea* scrollArea() const { return scroll_; }
  // Called when the content's wanted height may have changed.
  void setOnContentHeightChanged(std::function<void()> observer) {
    onContentHeightChanged_ = std::move(observer);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* scroll_;
  QWidget* inset_;
  std::function<void()> onContentHeightChanged_;
};

// The scene area: the scene view fills it under rounded corners; the information panel, when
// there is one, floats at its top-right corner.
class SceneArea : public QWidget {
  Q_OBJECT
 public:
  explicit SceneArea(QWidget* parent = nullptr);

  // Takes the scene view (owned by this area from now on); null removes it.
  void setSceneView(QWidget* view);
  QWidget* sceneView() const { return sceneView_; }
  // Takes the panel; null removes it.
  void setInfoPanel(InfoPanel* panel);
  InfoPanel* infoPanel() const { return infoPanel_; }

  // Places the panel: as tall as its content, at most the area's height.
  void placeInfoPanel();

  // Called with the area's height whenever it changes.
  void setOnHeightChanged(std::function<void(int)> observer) {
    onHeightChanged_ = std::move(observer);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* sceneView_ = nullptr;
  InfoPanel* infoPanel_ = nullptr;
  RoundedCornerMask* mask_;
  std::function<void(int)> onHeightChanged_;
};

}  // namespace vf
