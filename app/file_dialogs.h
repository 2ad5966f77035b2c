#pragma once
// The Open panels: choosing files of the supported types, and choosing a folder. Each panel is
// shown on its own (never as a sheet of a window, never modal) and reports once, when it closes.
// The application shows Qt's file dialogs; tests put in a fake that records the requests.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/url/url.h"

namespace vf::app {

class FileDialogs {
 public:
  using FilesChosen = std::function<void(std::optional<std::vector<Url>>)>;
  using FolderChosen = std::function<void(std::optional<Url>)>;

  virtual ~FileDialogs() = default;

  // Several files of the supported types; `done` gets them in the panel's order, or none when
  // the panel was cancelled.
  virtual void chooseFiles(FilesChosen done) = 0;

  // One folder; `message` says what it is for and `prompt` is the title of the accept button.
  // The panel starts in `startIn` when given.
  virtual void chooseFolder(const QString& message, const QString& prompt,
                            const std::optional<Url>& startIn, FolderChosen done) = 0;
};

// Qt's file dialogs, parentless and non-modal, deleted when closed. The folder of the last
// chosen files is where the next Open panel starts (for this session only).
class QtFileDialogs final : public FileDialogs {
 public:
  void chooseFiles(FilesChosen done) override;
  void chooseFolder(const QString& message, const QString& prompt,
                    const std::optional<Url>& startIn, FolderChosen done) override;

 private:
  std::shared_ptr<QString> lastFolder_ = std::make_shared<QString>();
};

}  // namespace vf::app
