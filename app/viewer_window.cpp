/*
 * Builds the window around one ContentView and handles its closing and file drops. A drop is
 * filtered by droppedFileURLs and handed to the drop handler; without a handler, drags are not
 * accepted. Closing emits closed() first, and the deletion follows.
 */
#include "app/viewer_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/menu_bar.h"

namespace vf::app {

QString viewerWindowTitle(const Url& url) {
  const QString name = QString::fromStdString(url.lastPathComponent());
  QString title = QFileInfo(name).completeBaseName();
  // ".stl" has nothing before its final dot, so its base name is empty and the whole name is used.
  if (title.isEmpty()) title = name;
  // Qt shows a doubled marker as one literal "[*]".
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

std::vector<Url> droppedFileURLs(const QMimeData& data) {
  std::vector<Url> urls;
  if (!data.hasUrls()) return urls;
  for (const QUrl& url : data.urls()) {
    // Qt calls "file://otherhost/…" local too; only files of this computer are opened.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
      continue;
    urls.push_back(Url::fromLocalPath(url.toLocalFile().toStdString()));
  }
  return urls;
}

ViewerWindow::ViewerWindow(const Url& url, ViewerServices services, AppCommands* commands,
                           QWidget* parent)
    : QMainWindow(parent), url_(url), content_(new ContentView(url, std::move(services), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("viewerWindow"));
  setWindowTitle(viewerWindowTitle(url));
  // Qt makes a title from this path only while no title is set, so the one set above stays.
  if (url.isFileURL()) setWindowFilePath(QString::fromStdString(url.path()));
  setCentralWidget(content_);
  if (commands) installMenuBar(*this, *commands);
  setAcceptDrops(true);
  resize(kDefaultSize, kDefaultSize);
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // The base class decides first; a refused close leaves the window open and must not be
  // announced.
  if (event->isAccepted()) emit closed();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers no drop to a widget that did not accept the drag.
  if (dropHandler_ && !droppedFileURLs(*event->mimeData()).empty()) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
  const std::vector<Url> urls = droppedFileURLs(*event->mimeData());
  if (urls.empty() || !dropHandler_) return;
  event->acceptProposedAction();
  dropHandler_(urls);
}

}  // namespace vf::app
