// vf-view FILE: a small window that shows a file the way the viewer will, until the
// application replaces it: control strip, scene view, information panel and mouse help.
//
//   vf-view [--drag DX,DY] [--wheel NOTCHES] [--preset top|front|home] FILE
//
// The options act once the scene is on screen, in that order: a left drag by (DX, DY) points,
// wheel notches (positive zooms in), and a click on a preset tile. VISTAFORM_APPEARANCE=dark
// or light also sets the window's palette to that look.

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleFactory>
#include <QWheelEvent>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "tools/tool_arguments.h"
#include "tools/view_window.h"
#include "ui/icon_tile_button.h"
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"
#include "ui/stall_trace.h"

namespace {

struct Script {
  std::optional<QPointF> drag;
  int wheelNotches = 0;
  std::string preset;
};

std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void applyForcedPalette() {
  const QByteArray look = qgetenv("VISTAFORM_APPEARANCE");
  if (look != "dark" && look != "light") return;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette palette;
  const bool dark = look == "dark";
  const QColor window = dark ? QColor(50, 50, 50) : QColor(236, 236, 236);
  const QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, dark ? QColor(35, 35, 35) : QColor(255, 255, 255));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  QApplication::setPalette(palette);
}

void run(const Script& script, vf::tools::ViewWindow& window) {
  vf::ModelSceneView* view = window.sceneView();
  if (!view) return;
  const QPointF centre(view->width() / 2.0, view->height() / 2.0);
  if (script.drag) {
    QMouseEvent press(QEvent::MouseButtonPress, centre, view->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(view, &press);
    const QPointF end = centre + *script.drag;
    QMouseEvent move(QEvent::MouseMove, end, view->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, view->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(view, &release);
  }
  for (int i = 0; i < std::abs(script.wheelNotches); ++i) {
    QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(),
                      QPoint(0, script.wheelNotches > 0 ? 120 : -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
  }
  vf::ControlsView* strip = window.controlStrip();
  if (script.preset == "top") strip->topViewButton()->click();
  if (script.preset == "front") strip->frontViewButton()->click();
  if (script.preset == "home") strip->homeButton()->click();
}

int usage() {
  std::fputs("usage: vf-view [--drag DX,DY] [--wheel NOTCHES] [--preset top|front|home] FILE\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vf::traceEventLoopStalls(application);
  applyForcedPalette();
  vf::QtMainQueue mainQueue;
  vf::concurrency::MainQueue::setShared(&mainQueue);

  Script script;
  std::optional<std::string> file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--drag" && hasValue) {
      const std::string_view value = argv[++i];
      const auto comma = value.find(',');
      const auto dx = number(value.substr(0, comma));
      const auto dy =
          comma == std::string_view::npos ? std::nullopt : number(value.substr(comma + 1));
      if (!dx || !dy) return usage();
      script.drag = QPointF(*dx, *dy);
    } else if (argument == "--wheel" && hasValue) {
      const auto notches = number(argv[++i]);
      // Whole notches within what a person could turn; anything else is a typo.
      if (!notches || !(std::abs(*notches) <= 1000)) return usage();
      script.wheelNotches = static_cast<int>(*notches);
    } else if (argument == "--preset" && hasValue) {
      script.preset = argv[++i];
      if (script.preset != "top" && script.preset != "front" && script.preset != "home")
        return usage();
    } else if (!argument.starts_with("--") && !file) {
      file = std::string(argument);
    } else {
      return usage();
    }
  }
  if (!file) return usage();
  const auto url = vf::tools::urlFromArgument(*file);
  if (!url) return usage();

  vf::tools::ViewWindow window(*url);
  window.setWindowTitle(QString::fromStdString(*file));
  window.setOnSceneShown([&script, &window] { run(script, window); });
  window.show();
  window.startLoading();
  const int status = QApplication::exec();
  // A load still running posts nowhere once the main queue is gone.
  vf::shutDownLoadResultQueue();
  vf::concurrency::MainQueue::setShared(nullptr);
  return status;
}
