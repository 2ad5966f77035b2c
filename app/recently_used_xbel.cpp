/*
 * Edits the shared list by loading the whole file into a DOM, changing only the application's own
 * parts and saving it back. Both operations take the same path: load, find the namespace prefixes,
 * find the bookmarks, then save. The file is read anew for each call, so what other programs wrote
 * between calls is kept. A failed load ends the operation before anything is saved, which is what
 * protects a list that could not be understood. No lock is taken around the load and the save.
 */
#include "app/recently_used_xbel.h"

#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QSaveFile>
#include <QStandardPaths>
#include <charconv>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "app/url_routing.h"
#include "platform/io/read_file.h"
#include "platform/log/logger.h"
#include "platform/xml/untrusted_xml.h"

namespace vf::app {
namespace {

constexpr std::uint64_t kMaximumListBytes = 64ull << 20;  // far beyond any real list
constexpr char kBookmarkNamespace[] = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr char kMimeNamespace[] = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr char kMetadataOwner[] = "http://freedesktop.org";

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "RecentlyUsedXbel");
  return instance;
}

// The prefixes the document binds the two namespaces to; declared on the root when missing.
struct Prefixes {
  std::string bookmark;
  std::string mime;

  std::string bookmarkName(const char* local) const { return bookmark + ":" + local; }
  std::string mimeName(const char* local) const { return mime + ":" + local; }
};

// Looks only at the root's own declarations and cuts off the six characters of "xmlns:", so
// "xmlns:mime" bound to `uri` gives "mime". A default namespace, plain "xmlns", does not count.
std::optional<std::string> boundPrefix(const pugi::xml_node& root, const char* uri) {
  for (const auto& attribute : root.attributes()) {
    const std::string_view name = attribute.name();
    if (name.starts_with("xmlns:") && std::strcmp(attribute.value(), uri) == 0)
      return std::string(name.substr(6));
  }
  return std::nullopt;
}

// pugixml does not resolve namespaces and matches element names as plain text. The prefix this
// document uses must therefore be known before any "prefix:name" element is looked up or added.
Prefixes declarePrefixes(pugi::xml_node root) {
  Prefixes prefixes;
  const auto declare = [&](const char* uri, const char* fallback) {
    if (auto bound = boundPrefix(root, uri)) return *bound;
    std::string prefix = fallback;
    // A document may already use the fallback name for something else.
    while (root.attribute(("xmlns:" + prefix).c_str()))
      prefix += "_";
    // If "xmlns:bookmark" is already bound to another URI, the new declaration becomes
    // "xmlns:bookmark_".
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(uri);
    return prefix;
  };
  prefixes.bookmark = declare(kBookmarkNamespace, "bookmark");
  prefixes.mime = declare(kMimeNamespace, "mime");
  return prefixes;
}

// The bookmark's shared metadata element, made when `create` is set.
pugi::xml_node freedesktopMetadata(pugi::xml_node bookmark, bool create) {
  // With `create` off, a missing part gives a null node. pugixml answers lookups on a null node
  // with another null node, so forgetApplication can chain calls on the result without checks.
  pugi::xml_node info = bookmark.child("info");
  if (!info) {
    if (!create) return {};
    info = bookmark.append_child("info");
  }
  for (pugi::xml_node metadata : info.children("metadata")) {
    // A bookmark may hold metadata blocks of several owners; only the one with the shared owner is
    // used.
    if (std::strcmp(metadata.attribute("owner").value(), kMetadataOwner) == 0) return metadata;
  }
  if (!create) return {};
  pugi::xml_node metadata = info.append_child("metadata");
  metadata.append_attribute("owner").set_value(kMetadataOwner);
  return metadata;
}

// `file` must already be normalized, since only the list's side is normalized here. This lets a
// differently spelled URL of the same file match.
bool sameFile(const char* href, const Url& file) {
  const auto url = Url::parse(href);
  return url && url->isFileURL() && normalizedFileURL(*url) == file;
}

// The whole text must be a number that fits: "12" gives 12, while "", "12x" and an overflowing
// value give 0. A damaged count thus starts over at 1 in noteOpened.
std::uint64_t parsedCount(const char* text) {
  std::uint64_t count = 0;
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  return error == std::errc() && end == digits.data() + digits.size() ? count : 0;
}

// Updates the attribute in place when it exists, so repeated notes never leave duplicates, which
// the loader would refuse. The temporary string supplies the terminating null that a string_view
// may lack.
void setAttribute(pugi::xml_node node, const char* name, std::string_view value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(std::string(value).c_str());
}

// One load, then edits through root(), then one save. load must have answered true before the
// other two are used.
class XbelDocument {
 public:
  // Loads the list, or starts an empty one when there is none yet; false when the file exists
  // but is no readable XBEL list.
  bool load(const std::filesystem::path& file) {
    try {
      bytes_ = io::readRegularFile(file, kMaximumListBytes);
    } catch (const io::FileReadError& error) {
      // Only a missing file may start an empty list. After any other read error the file may still
      // hold entries, and saving an empty document would wipe them out.
      if (error.kind() != io::FileReadError::Kind::notFound) {
        logger().error("cannot read " + file.string() + ": " + error.localizedDescription());
        return false;
      }
      startEmpty();
      return true;
    }
    // Another program's list is untrusted like any file: no entities, no duplicate attributes.
    const auto options = pugi::parse_full | pugi::parse_ws_pcdata;
    // The options keep comments, the declaration, the doctype and the whitespace between elements,
    // so that save can write the untouched parts back as they were.
    const auto refused = xml::loadUntrustedXml(document_, bytes_.data(), bytes_.size(), options);
    if (refused || std::strcmp(document_.document_element().name(), "xbel") != 0) {
      logger().error(file.string() + " is not a readable XBEL list; leaving it as it is");
      return false;
    }
    created_ = false;
    return true;
  }

  pugi::xml_node root() { return document_.document_element(); }

  bool save(const std::filesystem::path& file) const {
    std::ostringstream out;
    // A new list is indented for reading. A loaded one already carries its whitespace as text
    // nodes, so it is written raw; indenting it again would add to the layout at each save.
    if (created_) {
      document_.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    } else {
      document_.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    }
    const std::string text = out.str();
    const QString path = QString::fromStdString(file.string());
    QDir().mkpath(QString::fromStdString(file.parent_path().string()));
    // QSaveFile writes to a temporary file and puts it in place only at commit. Each early return
    // below drops the temporary file and leaves the old list whole.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)) return writeFailed(file, save.errorString());
    // A list of the files someone opened is nobody else's business.
    if (created_) save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (save.write(text.data(), qint64(text.size())) != qint64(text.size()))
      return writeFailed(file, save.errorString());
    if (!save.commit()) return writeFailed(file, save.errorString());
    return true;
  }

 private:
  void startEmpty() {
    pugi::xml_node declaration = document_.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node xbel = document_.append_child("xbel");
    xbel.append_attribute("version").set_value("1.0");
    created_ = true;
  }

  static bool writeFailed(const std::filesystem::path& file, const QString& why) {
    logger().error("cannot write " + file.string() + ": " + why.toStdString());
    return false;
  }

  // Declared before `document_` so that it is destroyed after it.
  std::vector<std::byte> bytes_;  // the document is parsed in place, so it lives as long
  pugi::xml_document document_;
  // Tells save whether to indent the text and set owner-only permissions.
  bool created_ = false;
};

}  // namespace

RecentlyUsedXbel::RecentlyUsedXbel(std::filesystem::path file, Application application)
    : file_(std::move(file)), application_(std::move(application)) {}

std::filesystem::path RecentlyUsedXbel::defaultPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return std::filesystem::path(folder.toStdString()) / "recently-used.xbel";
}

bool RecentlyUsedXbel::noteOpened(const Url& file, std::string_view mimeType,
                                  std::string_view timestamp) {
  if (!file.isFileURL()) return false;
  const Url key = normalizedFileURL(file);
  XbelDocument document;
  if (!document.load(file_)) return false;
  pugi::xml_node root = document.root();
  // Must come before the element names below are built, and may itself add declarations to the
  // root.
  const Prefixes prefixes = declarePrefixes(root);

  pugi::xml_node bookmark;
  for (pugi::xml_node candidate : root.children("bookmark")) {
    if (sameFile(candidate.attribute("href").value(), key)) {
      bookmark = candidate;
      // The first match is the one refreshed; a later bookmark for the same file is left as it is.
      break;
    }
  }
  if (!bookmark) {
    bookmark = root.append_child("bookmark");
    setAttribute(bookmark, "href", key.toString());
    // Set only for a new bookmark, so "added" keeps the first time while "modified" and "visited"
    // follow each note.
    setAttribute(bookmark, "added", timestamp);
  }
  setAttribute(bookmark, "modified", timestamp);
  setAttribute(bookmark, "visited", timestamp);

  pugi::xml_node metadata = freedesktopMetadata(bookmark, true);
  const std::string mimeElement = prefixes.mimeName("mime-type");
  // A type already recorded, perhaps by another program, is not replaced.
  if (!metadata.child(mimeElement.c_str()))
    setAttribute(metadata.append_child(mimeElement.c_str()), "type", mimeType);

  const std::string applicationsElement = prefixes.bookmarkName("applications");
  const std::string applicationElement = prefixes.bookmarkName("application");
  pugi::xml_node applications = metadata.child(applicationsElement.c_str());
  if (!applications) applications = metadata.append_child(applicationsElement.c_str());
  // The entry is found by application name alone, so a changed command line updates the entry
  // instead of adding a second one.
  pugi::xml_node entry = applications.find_child_by_attribute(applicationElement.c_str(), "name",
                                                              application_.name.c_str());
  if (!entry) {
    entry = applications.append_child(applicationElement.c_str());
    setAttribute(entry, "name", application_.name);
  }
  setAttribute(entry, "exec", application_.exec);
  setAttribute(entry, "modified", timestamp);
  // A new entry has no count, which reads as 0 and is written as 1; an existing "4" becomes "5".
  setAttribute(entry, "count", std::to_string(parsedCount(entry.attribute("count").value()) + 1));
  return document.save(file_);
}

// Works in two passes: the first takes the application's entry off the bookmarks, the second drops
// those left with no application.
bool RecentlyUsedXbel::forgetApplication() {
  std::error_code ignored;
  // Without a list there is nothing to forget. Returning here also avoids creating one just to
  // clear it.
  if (!std::filesystem::exists(file_, ignored)) return true;
  XbelDocument document;
  if (!document.load(file_)) return false;
  pugi::xml_node root = document.root();
  // Only looks the prefix up, where noteOpened would declare a missing one, so that clearing adds
  // nothing to the list.
  const auto prefix = boundPrefix(root, kBookmarkNamespace);
  if (!prefix) return true;  // no bookmark of the list names any application
  const std::string applicationsElement = *prefix + ":applications";
  const std::string applicationElement = *prefix + ":application";

  bool changed = false;
  std::vector<pugi::xml_node> emptied;
  for (pugi::xml_node bookmark : root.children("bookmark")) {
    pugi::xml_node applications =
        freedesktopMetadata(bookmark, false).child(applicationsElement.c_str());
    pugi::xml_node entry = applications.find_child_by_attribute(applicationElement.c_str(), "name",
                                                                application_.name.c_str());
    // Bookmarks without our entry are passed over, so one that names no application at all is
    // never dropped.
    if (!entry) continue;
    applications.remove_child(entry);
    changed = true;
    // Collected here and removed after the loop, because removing a bookmark now would break the
    // iteration standing on it. A file also opened by another program still has an entry and
    // stays.
    if (!applications.child(applicationElement.c_str())) emptied.push_back(bookmark);
  }
  for (pugi::xml_node bookmark : emptied)
    root.remove_child(bookmark);
  // When no entry was found the file is not rewritten, and that counts as success.
  return !changed || document.save(file_);
}

std::string currentXbelTimestamp() {
  // The time must be in UTC for Qt to end the text with "Z".
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace vf::app
