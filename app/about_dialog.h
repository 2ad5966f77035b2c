#pragma once
// The About panel: the application's icon and name, "Version <short> (<build>)" and the
// credits. Modeless; the application keeps one and brings it forward when asked again.

#include <QDialog>

#include "app/app_settings.h"

class QLabel;
class QTextBrowser;

namespace vf::app {

// "Version 1.2 (34)", "Version 1.2" without a build, "Version (34)" without a short version,
// and empty without either.
QString aboutVersionText(const BundleInfo& bundle);

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  // `creditsResource` is the Qt resource path of the credits (HTML); when it cannot be read the
  // panel shows no credits.
  explicit AboutDialog(const BundleInfo& bundle,
                       const QString& creditsResource = QStringLiteral(":/about/AboutCredits.html"),
                       QWidget* parent = nullptr);

  QLabel* nameLabel() const { return name_; }
  QLabel* versionLabel() const { return version_; }
  // Null when there are no credits.
  QTextBrowser* credits() const { return credits_; }

 private:
  QLabel* name_;
  QLabel* version_;
  QTextBrowser* credits_ = nullptr;
};

}  // namespace vf::app
