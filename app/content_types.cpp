/*
 * Derives the type list, the panel filter, the desktop entry's types and the single-extension
 * lookup from one constant table. The type list asks a lookup about each row first and takes the
 * row's own identifier when there is no answer. The lookup is a parameter, so the list can also be
 * made without the system's MIME database; the shared list uses that database and is kept for the
 * life of the process.
 */
#include "app/content_types.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace vf::app {
namespace {

// Row order carries through to every list made below. Extensions must be lower case, since
// mimeTypeForExtension() compares them with lowered input.
constexpr SupportedContentTypeRow kRows[] = {
    {"3mf", "model/3mf", "public.data", FallbackKind::genericData},
    {"stl", "model/stl", "com.tallowbrook.stl", FallbackKind::imported},
    {"obj", "model/obj", "public.geometry-definition-format", FallbackKind::imported},
    {"dxf", "image/vnd.dxf", "com.tallowbrook.dxf", FallbackKind::exported},
    {"asc", "model/x-asc-point-cloud", "com.tallowbrook.asc", FallbackKind::exported},
    {"ply", "model/x-ply", "com.tallowbrook.ply", FallbackKind::exported},
    {"xcs", "application/x-xtool-xcs", "com.tallowbrook.xcs", FallbackKind::exported},
    {"xs", "application/x-xtool-xs", "com.tallowbrook.xs", FallbackKind::exported},
};

std::optional<std::string> systemMimeType(std::string_view extension) {
  const QMimeDatabase database;
  // Matching by extension looks only at the made-up name, such as "file.stl", so no such file has
  // to exist.
  const QMimeType type = database.mimeTypeForFile(
      QStringLiteral("file.") + QString::fromUtf8(extension.data(), qsizetype(extension.size())),
      QMimeDatabase::MatchExtension);
  // The database answers an unknown extension with its default type, which would hide the fallback
  // if it passed as a match.
  if (!type.isValid() || type.isDefault()) return std::nullopt;
  return type.name().toStdString();
}

}  // namespace

std::span<const SupportedContentTypeRow> supportedContentTypeTable() {
  return kRows;
}

std::vector<ContentType> makeSupportedContentTypes(const MimeLookup& lookup) {
  std::vector<ContentType> types;
  types.reserve(std::size(kRows));
  for (const auto& row : kRows) {
    ContentType type{std::string(row.extension), {}, false, row.fallbackKind};
    // An empty lookup counts as knowing nothing, so every row then takes its fallback.
    if (auto known = lookup ? lookup(row.extension) : std::nullopt) {
      type.identifier = std::move(*known);
    } else {
      type.identifier = std::string(row.fallbackIdentifier);
      type.isFallback = true;
    }
    types.push_back(std::move(type));
  }
  return types;
}

const std::vector<ContentType>& supportedContentTypes() {
  static const std::vector<ContentType> types = makeSupportedContentTypes(systemMimeType);
  return types;
}

QString openPanelNameFilter() {
  QStringList patterns;
  for (const auto& row : kRows)
    patterns << QStringLiteral("*.") +
                    QString::fromLatin1(row.extension.data(), qsizetype(row.extension.size()));
  return QStringLiteral("Supported Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QStringList desktopEntryMimeTypes() {
  QStringList types;
  for (const auto& row : kRows)
    types << QString::fromLatin1(row.mimeType.data(), qsizetype(row.mimeType.size()));
  types << QStringLiteral("x-scheme-handler/vistaform");
  return types;
}

std::string mimeTypeForExtension(std::string_view extension) {
  // Lowers ASCII letters only, so "STL" finds the "stl" row; ".stl" with its dot matches no row
  // and gets the generic type.
  std::string lower(extension);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& row : kRows)
    if (row.extension == lower) return std::string(row.mimeType);
  return "application/octet-stream";
}

}  // namespace vf::app
