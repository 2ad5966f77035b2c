// vistaform-preview FILE|URI: a quick, read-only look at one file in a window of 800 × 800,
// the way a file manager's preview shows it. Esc or Space closes it.
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <string>

#include "extensions/preview/preview_content_view.h"
#include "extensions/preview/preview_view_controller.h"
#include "platform/concurrency/main_queue.h"
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"

namespace {

// A path or any URI; a URI that does not parse is shown as the file it cannot be.
vf::Url urlFromArgument(const std::string& argument) {
  if (argument.find("://") != std::string::npos) {
    if (auto url = vf::Url::parse(argument)) return *url;
  }
  return vf::Url::fromLocalPath(argument);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vistaform Preview"));
  QApplication::setOrganizationName(QStringLiteral("tallowbrook"));
  QApplication::setDesktopFileName(QStringLiteral("vistaform-preview"));
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: vistaform-preview FILE|URI\n");
    return 2;
  }
  vf::QtMainQueue mainQueue;
  vf::concurrency::MainQueue::setShared(&mainQueue);
  {
    const vf::Url url = urlFromArgument(arguments[1].toStdString());
    vf::preview::PreviewViewController controller;
    controller.loadView();

    QWidget window;
    window.setWindowTitle(QString::fromStdString(url.lastPathComponent()) +
                          QStringLiteral(" \u2014 Vistaform Preview"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller.view());
    controller.view()->setParent(&window);
    window.resize(controller.preferredContentSize());
    for (const auto key : {Qt::Key_Escape, Qt::Key_Space}) {
      auto* shortcut = new QShortcut(QKeySequence(key), &window);
      QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
    window.show();
    controller.preparePreviewOfFile(url, {});
    QApplication::exec();
    // The controller owns the view: the window must not delete it as well.
    layout->removeWidget(controller.view());
    controller.view()->setParent(nullptr);
  }
  vf::shutDownLoadResultQueue();
  vf::concurrency::MainQueue::setShared(nullptr);
  return 0;
}
