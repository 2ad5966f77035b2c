#include "app/app_settings.h"

#include <QSettings>
#include <QVariant>

namespace vf::app {

std::unique_ptr<QSettings> makeUserSettings() {
  // The native format of this platform is the INI text format; only its file is named .conf.
  return std::make_unique<QSettings>(QString::fromLatin1(kOrganizationName),
                                     QString::fromLatin1(kApplicationName));
}

bool readBool(const QSettings& settings, const char* key) {
  const QVariant value = settings.value(QString::fromLatin1(key));
  if (!value.isValid()) return false;
  // INI files hold text: "true"/"false" (and 1/0 written by hand) both read as Booleans.
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
  }
  return value.toBool();
}

BundleInfo BundleInfo::current() {
  return {std::string(VISTAFORM_SHORT_VERSION), std::string(VISTAFORM_BUILD_VERSION)};
}

}  // namespace vf::app
