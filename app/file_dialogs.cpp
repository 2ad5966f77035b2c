/*
 * Shows Qt file dialogs without blocking and reports the choice through a callback. Both methods
 * return as soon as the dialog is on screen; the answer comes later from its finished signal,
 * which is sent for acceptance and for cancelling alike. A cancel is reported as no value, and
 * Qt's URLs are converted to the application's own type on the way out.
 */
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "app/content_types.h"

namespace vf::app {
namespace {

// Gives nothing for a URL that is not a local file, so callers must handle a selection that yields
// no file.
std::optional<Url> localFileURL(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  return Url::fromLocalPath(url.toLocalFile().toStdString());
}

// The dialog has no parent and deletes itself when closed, so callers must not keep the pointer
// beyond that.
QFileDialog* makeDialog(const QString& title) {
  auto* dialog = new QFileDialog(nullptr, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::NonModal);
  return dialog;
}

}  // namespace

void QtFileDialogs::chooseFiles(FilesChosen done) {
  QFileDialog* dialog = makeDialog(QFileDialog::tr("Open"));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(openPanelNameFilter());
  if (!lastFolder_->isEmpty()) dialog->setDirectory(*lastFolder_);
  // The handler captures the folder pointer and the callback but not this object, and the
  // connection ends with the dialog.
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [lastFolder = lastFolder_, dialog, done = std::move(done)](int result) {
                     if (result != QDialog::Accepted) return done(std::nullopt);
                     std::vector<Url> urls;
                     for (const QUrl& url : dialog->selectedUrls()) {
                       if (auto file = localFileURL(url)) urls.push_back(std::move(*file));
                     }
                     // The first file's folder becomes the next starting point: "/parts/a.stl"
                     // gives "/parts". An accepted selection without local files leaves the old
                     // folder and reports an empty list, which is distinct from a cancel.
                     if (!urls.empty())
                       *lastFolder = QFileInfo(QString::fromStdString(urls.front().path())).path();
                     done(std::move(urls));
                   });
  dialog->show();
}

void QtFileDialogs::chooseFolder(const QString& message, const QString& prompt,
                                 const std::optional<Url>& startIn, FolderChosen done) {
  // A file dialog has no place for a message of its own: it becomes the window title.
  QFileDialog* dialog = makeDialog(message);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setLabelText(QFileDialog::Accept, prompt);
  // Only a file URL has a path the dialog can start in; otherwise the dialog picks its own
  // starting folder.
  if (startIn && startIn->isFileURL())
    dialog->setDirectory(QString::fromStdString(startIn->path()));
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [dialog, done = std::move(done)](int result) {
                     const QList<QUrl> urls = dialog->selectedUrls();
                     if (result != QDialog::Accepted || urls.isEmpty()) return done(std::nullopt);
                     // A folder that is not local converts to no value, so the caller sees it as a
                     // cancel.
                     done(localFileURL(urls.front()));
                   });
  dialog->show();
}

}  // namespace vf::app
