#pragma once
// What the tests of windows on a real display share: counting a window's native surfaces,
// reading back what the display shows, how much of it is black, and a model that stands out
// from the scene view's background.

#include <QImage>
#include <QObject>

#include "core/viewer/model_file_loader.h"

class QWidget;

namespace vf::testing {

// Counts the native surfaces made and destroyed for the window it is installed on.
class SurfaceEvents : public QObject {
 public:
  int created = 0;
  int destroyed = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// What the display shows of the window.
QImage shownOnScreen(QWidget& window);

// The share of (sampled) pixels that are black.
double blackShare(const QImage& image);

// How far the colour the display shows at the middle of `sceneArea` (a widget in `window`) is
// from the background near its bottom-left corner: the sum of the channel differences.
int centreContrast(QWidget& window, QWidget& sceneArea);

// A result whose scene holds a box of one unlit blue (the scene has no lights), far from black
// and from the background, with the STL file type's capabilities.
SceneLoadResult unlitBoxResult();

}  // namespace vf::testing
