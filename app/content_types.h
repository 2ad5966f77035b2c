#pragma once
// The kinds of file the Open panels offer, in their fixed order, and the one table that the
// panel filter, the desktop entry's MIME types and the MIME package are checked against.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vf::app {

// What stands in for a file kind when the system's MIME database knows none for the extension.
enum class FallbackKind {
  genericData,  // any data: the panel then accepts any file
  imported,     // a type the application uses but does not own
  exported,     // a type the application declares as its own
};

struct SupportedContentTypeRow {
  std::string_view extension;           // lower case, without the dot
  std::string_view mimeType;            // the MIME type the desktop files name for it
  std::string_view fallbackIdentifier;  // the type identifier used when the system knows none
  FallbackKind fallbackKind;
};

// The eight rows, in the order the panels offer them: 3mf, stl, obj, dxf, asc, ply, xcs, xs.
std::span<const SupportedContentTypeRow> supportedContentTypeTable();

// One entry of supportedContentTypes(): the system's MIME type name for the extension, or the
// row's fallback identifier.
struct ContentType {
  std::string extension;
  std::string identifier;
  bool isFallback = false;
  FallbackKind fallbackKind = FallbackKind::genericData;

  friend bool operator==(const ContentType&, const ContentType&) = default;
};

// The system's MIME type for a file name extension, none when it knows no specific one.
using MimeLookup = std::function<std::optional<std::string>(std::string_view extension)>;

// The list for a given lookup: always eight entries in table order.
std::vector<ContentType> makeSupportedContentTypes(const MimeLookup& lookup);

// The list made once, on first use (thread-safe), from the system's MIME database.
const std::vector<ContentType>& supportedContentTypes();

// The Open panel's name filter: "Supported Files (*.3mf *.stl *.obj *.dxf *.asc *.ply *.xcs *.xs)".
QString openPanelNameFilter();

// The MimeType list of the desktop entry: the table's types, then "x-scheme-handler/vistaform".
QStringList desktopEntryMimeTypes();

// The MIME type to record for a file in the shared recent-files list.
std::string mimeTypeForExtension(std::string_view extension);

}  // namespace vf::app
