#pragma once
// A viewer window: one file, titled with its name without the final extension, 800 × 800 when
// new, with the application's menu bar and the file's content view. Files dropped on it open
// in windows of their own.

#include <QMainWindow>
#include <QMimeData>
#include <functional>
#include <vector>

#include "app/content_view.h"
#include "platform/url/url.h"

namespace vf::app {

class AppCommands;

// "gear.final.stl" → "gear.final"; "bracket" → "bracket"; ".stl" → ".stl". A literal "[*]" in
// the name is kept (Qt would read it as the modified-state marker).
QString viewerWindowTitle(const Url& url);

class ViewerWindow : public QMainWindow {
  Q_OBJECT
 public:
  using DropHandler = std::function<void(const std::vector<Url>&)>;

  ViewerWindow(const Url& url, ViewerServices services, AppCommands* commands,
               QWidget* parent = nullptr);

  const Url& url() const { return url_; }
  ContentView* contentView() const { return content_; }

  // Receives the file URLs dropped on the window.
  void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

  static constexpr int kDefaultSize = 800;

 signals:
  // The window was closed; it is deleted soon after.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Url url_;
  ContentView* content_;
  DropHandler dropHandler_;
};

// The local files among a drop's URLs.
std::vector<Url> droppedFileURLs(const QMimeData& data);

}  // namespace vf::app
