/*
 * Builds the version line and the panel that shows it between the application's name and the HTML
 * credits. The constructor does the work in one pass, adding its widgets from top to bottom to a
 * single column. The icon is read from the application's window icon at that moment, so that has
 * to be set before a panel is made.
 */
#include "app/about_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/styled_text.h"

namespace vf::app {

QString aboutVersionText(const BundleInfo& bundle) {
  const QString shortVersion = QString::fromStdString(bundle.shortVersion.value_or(""));
  const QString build = QString::fromStdString(bundle.build.value_or(""));
  if (shortVersion.isEmpty() && build.isEmpty()) return {};
  if (build.isEmpty()) return AboutDialog::tr("Version %1").arg(shortVersion);
  // Without a short version the pattern leaves two spaces, as in "Version  (34)"; simplified()
  // closes them to "Version (34)".
  return AboutDialog::tr("Version %1 (%2)").arg(shortVersion, build).simplified();
}

AboutDialog::AboutDialog(const BundleInfo& bundle, const QString& creditsResource, QWidget* parent)
    : QDialog(parent),
      name_(new QLabel(QStringLiteral("Vistaform"), this)),
      version_(new QLabel(aboutVersionText(bundle), this)) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(tr("About Vistaform"));
  setModal(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  // The dialog follows its content's size hint, so the user cannot resize it.
  column->setSizeConstraint(QLayout::SetFixedSize);

  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  styleLabel(*name_, TextStyle::headline, false, true);
  name_->setTextFormat(Qt::PlainText);
  column->addWidget(name_, 0, Qt::AlignHCenter);
  styleLabel(*version_, TextStyle::caption, true);
  version_->setTextFormat(Qt::PlainText);
  // A hidden label takes no room in the column, so a missing version leaves no gap.
  version_->setVisible(!version_->text().isEmpty());
  column->addWidget(version_, 0, Qt::AlignHCenter);

  QFile file(creditsResource);
  if (file.open(QIODevice::ReadOnly)) {
    credits_ = new QTextBrowser(this);
    credits_->setObjectName(QStringLiteral("credits"));
    credits_->setHtml(QString::fromUtf8(file.readAll()));
    credits_->setFixedSize(300, 140);
    credits_->setFrameShape(QFrame::NoFrame);
    // Only web links leave the panel, and only in the browser.
    credits_->setOpenLinks(false);
    // With link opening off, the browser still reports clicks but does not navigate, so a link of
    // another scheme does nothing.
    connect(credits_, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
      if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(link);
    });
    column->addWidget(credits_, 0, Qt::AlignHCenter);
  }
}

}  // namespace vf::app
