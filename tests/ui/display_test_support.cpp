/*
 * Measures what really reached the display instead of what the widgets were asked to paint. A grab
 * of the window feeds the pixel measures, and the unlit box gives them a known colour to find. The
 * event filter separately counts native surfaces coming and going.
 */
#include "tests/ui/display_test_support.h"

#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#include "core/viewer/model_file_type.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/primitives.h"
#include "platform/scene/scene.h"
#include "tests/ui/content_test_support.h"

namespace vf::testing {

bool SurfaceEvents::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::PlatformSurface) {
    const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
    (type == QPlatformSurfaceEvent::SurfaceCreated ? created : destroyed) += 1;
  }
  // The base class answers false, so the window still receives the event.
  return QObject::eventFilter(watched, event);
}

QImage shownOnScreen(QWidget& window) {
  // Asking for winId() creates the native window if there is none yet.
  return window.screen()->grabWindow(window.winId()).toImage();
}

double blackShare(const QImage& image) {
  long black = 0;
  long all = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) {
      const QRgb pixel = image.pixel(x, y);
      // The three channels together must stay below 30: 10, 10, 9 is black, 10, 10, 10 is not.
      black += qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30 ? 1 : 0;
      ++all;
    }
  // An empty image counts as fully black, so a failed grab cannot pass for a drawn picture.
  return all ? static_cast<double>(black) / all : 1.0;
}

int centreContrast(QWidget& window, QWidget& sceneArea) {
  const QImage shown = shownOnScreen(window);
  const QColor centre = shown.pixelColor(sceneArea.mapTo(&window, sceneArea.rect().center()));
  const QColor background =
      shown.pixelColor(sceneArea.mapTo(&window, QPoint(20, sceneArea.height() - 20)));
  return std::abs(centre.red() - background.red()) + std::abs(centre.green() - background.green()) +
         std::abs(centre.blue() - background.blue());
}

SceneLoadResult unlitBoxResult() {
  SceneLoadResult result = sceneResult(12, STLModelFileType());
  auto box = scene::makeBox(2, 2, 2);
  auto material = scene::Material::make();
  // Constant lighting shows the diffuse colour without needing a light.
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = Color::rgb(0.2, 0.4, 0.8);
  box->materials = {material};
  result.scene->rootNode()->addChildNode(scene::Node::make(box));
  return result;
}

}  // namespace vf::testing
