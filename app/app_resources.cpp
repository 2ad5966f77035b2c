/*
 * Registers the compiled-in resources once, then gives Qt the application's names, version and
 * icon.
 */
#include "app/app_resources.h"

#include <QApplication>
#include <QIcon>

#include "app/app_settings.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initializeResourcesOfThisLibrary() {
  Q_INIT_RESOURCE(app);
}

namespace vf::app {

void initializeApplicationResources() {
  // A function-local static is initialised once, so repeated calls register nothing more; the
  // comma expression gives the void call a value to store.
  static const bool done = (initializeResourcesOfThisLibrary(), true);
  (void)done;
}

void configureApplicationIdentity() {
  // The icon path below resolves only after the resources are registered.
  initializeApplicationResources();
  QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(VISTAFORM_SHORT_VERSION));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Vistaform"));
  QGuiApplication::setDesktopFileName(QStringLiteral("vistaform"));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistaform.png")));
}

}  // namespace vf::app
