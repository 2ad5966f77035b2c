/*
 * Checks that the supported file types agree wherever they are stated: the Open panel's types and
 * name filter, the registry, the desktop entry and the MIME package. The first tests hand
 * makeSupportedContentTypes a fake system lookup, so their results don't depend on the machine.
 * The desktop tests read the real files from the source tree through sourceFile, and one of them
 * builds a temporary MIME database from the package and asks gio what it makes of sample files.
 * Several expectations compare by position, so reordering the types breaks more than one test.
 */
#include "app/content_types.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <thread>

#include "core/registry/model_file_types.h"

namespace vf::app {
namespace {

// VF_SOURCE_DIR must be a string literal, because it is joined to the slash at compile time.
QString sourceFile(const char* relative) {
  return QStringLiteral(VF_SOURCE_DIR "/") + QString::fromLatin1(relative);
}

TEST(SupportedContentTypesTest, EightEntriesInPanelOrderWhateverTheSystemKnows) {
  const std::vector<std::string> order = {"3mf", "stl", "obj", "dxf", "asc", "ply", "xcs", "xs"};
  const auto knowsNothing = [](std::string_view) { return std::optional<std::string>(); };
  // Answers for any extension, for example "system/stl" for "stl", so together with knowsNothing
  // it covers both extremes of the lookup.
  const auto knowsAll = [](std::string_view ext) {
    return std::optional<std::string>("system/" + std::string(ext));
  };
  for (const MimeLookup& lookup : {MimeLookup(knowsNothing), MimeLookup(knowsAll)}) {
    const auto types = makeSupportedContentTypes(lookup);
    // Stops the test on a wrong size, since the loop below indexes types by the positions of
    // order.
    ASSERT_EQ(types.size(), 8u);
    for (std::size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(types[i].extension, order[i]);
  }
}

TEST(SupportedContentTypesTest, FallbacksWhenTheSystemKnowsNoType) {
  const auto types =
      makeSupportedContentTypes([](std::string_view) { return std::optional<std::string>(); });
  // Matched to the types by index, so these rows follow the panel order: row 1 is stl, row 3 is
  // dxf.
  const std::vector<std::pair<std::string, FallbackKind>> expected = {
      {"public.data", FallbackKind::genericData},
      {"com.tallowbrook.stl", FallbackKind::imported},
      {"public.geometry-definition-format", FallbackKind::imported},
      {"com.tallowbrook.dxf", FallbackKind::exported},
      {"com.tallowbrook.asc", FallbackKind::exported},
      {"com.tallowbrook.ply", FallbackKind::exported},
      {"com.tallowbrook.xcs", FallbackKind::exported},
      {"com.tallowbrook.xs", FallbackKind::exported},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(types[i].isFallback);
    EXPECT_EQ(types[i].identifier, expected[i].first);
    EXPECT_EQ(types[i].fallbackKind, expected[i].second);
  }
  // A type the system does know wins over the fallback.
  const auto known = makeSupportedContentTypes([](std::string_view ext) {
    // Only stl gets a system type here; index 1 is its place in the panel order.
    return ext == "stl" ? std::optional<std::string>("model/stl") : std::nullopt;
  });
  EXPECT_EQ(known[1].identifier, "model/stl");
  EXPECT_FALSE(known[1].isFallback);
}

TEST(SupportedContentTypesTest, BuiltOnceAndSharedAcrossThreads) {
  const auto* first = &supportedContentTypes();
  const std::vector<ContentType>* fromThread = nullptr;
  // The join comes before fromThread is read, so the thread's write is complete and there is no
  // race on the pointer.
  std::thread([&] { fromThread = &supportedContentTypes(); }).join();
  EXPECT_EQ(first, &supportedContentTypes());
  // Equal addresses, not merely equal contents, show that both threads got the same vector rather
  // than one built for each call.
  EXPECT_EQ(first, fromThread);
  EXPECT_EQ(first->size(), 8u);
}

TEST(SupportedContentTypesTest, PanelFilterIsTheExtensionsInOrder) {
  EXPECT_EQ(openPanelNameFilter(),
            QStringLiteral("Supported Files (*.3mf *.stl *.obj *.dxf *.asc *.ply *.xcs *.xs)"));
}

TEST(SupportedContentTypesTest, EveryExtensionHasAFileTypeInTheRegistry) {
  for (const auto& row : supportedContentTypeTable()) {
    const Url url = Url::fromLocalPath("/models/part." + std::string(row.extension));
    EXPECT_TRUE(modelFileType(url).has_value()) << row.extension;
  }
  // The counter-check: a registry that accepted any extension would pass the loop above but fail
  // here.
  EXPECT_FALSE(modelFileType(Url::fromLocalPath("/models/notes.txt")).has_value());
}

// The value of `key` in the desktop entry's main group.
QString desktopEntryValue(const QString& key) {
  QFile file(sourceFile("desktop/vistaform.desktop"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  bool mainGroup = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    // Each header line switches the flag, so a key of the same name in a later group, such as a
    // desktop action's Exec, is not picked up.
    if (line.startsWith(QLatin1Char('['))) mainGroup = line == QLatin1String("[Desktop Entry]");
    // Including the "=" in the prefix keeps a longer key, such as a localised "Name[de]", from
    // matching "Name". For "MimeType" the value starts at 8 + 1 = 9, and later "=" signs stay in
    // it.
    if (mainGroup && line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  }
  // A missing key gives the same null string as a file that can't be opened, so either case shows
  // up as a failed comparison in the test below.
  return {};
}

TEST(DesktopFilesTest, DesktopEntryListsTheTableTypesAndTheScheme) {
  const QStringList listed =
      desktopEntryValue(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // The comparison includes the order. SkipEmptyParts above drops the empty piece that a closing
  // semicolon leaves, so "a;b;" counts as two types.
  EXPECT_EQ(listed, desktopEntryMimeTypes());
  // %U lets the launcher pass several files or URLs to one start of the program.
  EXPECT_EQ(desktopEntryValue(QStringLiteral("Exec")), QStringLiteral("vistaform %U"));
  EXPECT_FALSE(listed.contains(QStringLiteral("text/plain")));
}

// The MIME package declares exactly the table's types that the system's database lacks, never
// claims "*.asc" over the PGP types, and recognises PLY by its first line.
TEST(DesktopFilesTest, MimePackageDeclaresTheMissingTypesOnly) {
  pugi::xml_document package;
  ASSERT_TRUE(package.load_file(sourceFile("desktop/vistaform-mime.xml").toStdString().c_str()));
  // The nodes are handles into the package document, which therefore has to outlive this map.
  std::map<std::string, pugi::xml_node> declared;
  for (pugi::xml_node type : package.child("mime-info").children("mime-type"))
    declared[type.attribute("type").value()] = type;

  pugi::xml_document system;
  std::set<std::string> systemTypes;
  // Where this file can't be loaded, systemTypes stays empty and the comparison with the system is
  // skipped; the checks on the package itself still run.
  if (system.load_file("/usr/share/mime/packages/freedesktop.org.xml")) {
    for (pugi::xml_node type : system.child("mime-info").children("mime-type"))
      systemTypes.insert(type.attribute("type").value());
  }
  for (const auto& row : supportedContentTypeTable()) {
    const std::string mime(row.mimeType);
    const bool ours = declared.count(mime) > 0;
    if (!systemTypes.empty()) {
      // With two booleans, "not equal" means exactly one is true: a type declared in both places
      // fails as a duplicate, and one declared in neither fails as unknown to the desktop.
      EXPECT_NE(ours, systemTypes.count(mime) > 0) << mime;
    }
  }
  EXPECT_EQ(declared.size(), 4u);  // asc, ply, xcs, xs

  // The at() calls throw for an undeclared type, which fails the test instead of handing on an
  // empty node.
  const pugi::xml_node asc = declared.at("model/x-asc-point-cloud");
  EXPECT_STREQ(asc.child("sub-class-of").attribute("type").value(), "text/plain");
  for (pugi::xml_node glob : asc.children("glob")) {
    EXPECT_STREQ(glob.attribute("pattern").value(), "*.asc");
    // This has to come before the comparison: as_int() gives 0 for a missing attribute, which
    // would pass as less than 10, while a glob without a weight really counts as 50.
    ASSERT_TRUE(glob.attribute("weight"));
    EXPECT_LT(glob.attribute("weight").as_int(), 10);  // the PGP types' weight
  }
  EXPECT_TRUE(declared.at("model/x-ply").child("magic"));
  EXPECT_STREQ(
      declared.at("application/x-xtool-xcs").child("sub-class-of").attribute("type").value(),
      "application/json");
  EXPECT_STREQ(
      declared.at("application/x-xtool-xs").child("sub-class-of").attribute("type").value(),
      "application/zip");
}

// With the package in a MIME database, file managers tell ASC point clouds from PGP armour and
// other text by content, and know PLY files by their first line.
TEST(DesktopFilesTest, MimeDatabaseTellsFilesApartByContent) {
  const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  if (updater.isEmpty() || gio.isEmpty()) GTEST_SKIP() << "update-mime-database or gio missing";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // The updater is given the mime directory and reads the XML from its packages subdirectory, so
  // the layout below data has to be exactly this.
  const QString packages = root.filePath(QStringLiteral("data/mime/packages"));
  ASSERT_TRUE(QDir().mkpath(packages));
  ASSERT_TRUE(QFile::copy(sourceFile("desktop/vistaform-mime.xml"),
                          packages + QStringLiteral("/vistaform-mime.xml")));
  // Runs to completion before gio is asked. A failed start or a crash gives a negative result, so
  // the comparison with 0 catches those too.
  ASSERT_EQ(QProcess::execute(updater, {root.filePath(QStringLiteral("data/mime"))}), 0);

  // The samples share one extension but differ in how they start. "-1.5" and "-----BEGIN" both
  // open with a dash, so a rule that looked at the first character alone would mix up a negative
  // coordinate and PGP armour; notes.asc fits neither and has to fall back to plain text.
  const std::vector<std::pair<QString, QByteArray>> files = {
      {QStringLiteral("scan.asc"), "1.5 2.0 3.25\n4 5 6\n"},
      {QStringLiteral("negative.asc"), "-1.5,2,3\n"},
      {QStringLiteral("header.asc"), "//X Y Z\n0 0 0\n"},
      {QStringLiteral("signature.asc"), "-----BEGIN PGP SIGNATURE-----\nabc\n"},
      {QStringLiteral("key.asc"), "-----BEGIN PGP PUBLIC KEY BLOCK-----\nabc\n"},
      {QStringLiteral("notes.asc"), "Remember the milk.\n"},
      {QStringLiteral("mesh.ply"), "ply\nformat ascii 1.0\nend_header\n"},
  };
  const std::map<QString, QString> expected = {
      {QStringLiteral("scan.asc"), QStringLiteral("model/x-asc-point-cloud")},
      {QStringLiteral("negative.asc"), QStringLiteral("model/x-asc-point-cloud")},
      {QStringLiteral("header.asc"), QStringLiteral("model/x-asc-point-cloud")},
      {QStringLiteral("signature.asc"), QStringLiteral("application/pgp-signature")},
      {QStringLiteral("key.asc"), QStringLiteral("application/pgp-keys")},
      {QStringLiteral("notes.asc"), QStringLiteral("text/plain")},
      {QStringLiteral("mesh.ply"), QStringLiteral("model/x-ply")},
  };
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Replaces the user's own data directory, so types installed there can't affect the answers.
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
  // /usr/share stays on the path because the PGP and plain text types come from the system's
  // database, not from this package.
  environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                     root.filePath(QStringLiteral("data")) + QStringLiteral(":/usr/share"));
  for (const auto& [name, bytes] : files) {
    QFile file(root.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk; gio runs as another process and would otherwise possibly
    // see an empty file.
    file.close();
    QProcess query;
    query.setProcessEnvironment(environment);
    query.start(gio, {QStringLiteral("info"), QStringLiteral("-a"),
                      QStringLiteral("standard::content-type"), root.filePath(name)});
    ASSERT_TRUE(query.waitForFinished(30000));
    const QString output = QString::fromUtf8(query.readAllStandardOutput());
    const auto at = output.indexOf(QStringLiteral("content-type: "));
    ASSERT_GE(at, 0) << output.toStdString();
    // The label is 14 characters long including its space, so for "standard::content-type:
    // model/x-ply" the text from at + 14 is the type, and trimming removes the line end.
    EXPECT_EQ(output.mid(at + 14).trimmed().toStdString(), expected.at(name).toStdString())
        << name.toStdString();
  }
}

TEST(ContentTypesTest, MimeTypeForRecentFiles) {
  // The upper-case argument shows that case is ignored; an extension outside the table, like txt
  // below, gets the generic binary type instead of an empty string.
  EXPECT_EQ(mimeTypeForExtension("STL"), "model/stl");
  EXPECT_EQ(mimeTypeForExtension("xs"), "application/x-xtool-xs");
  EXPECT_EQ(mimeTypeForExtension("txt"), "application/octet-stream");
}

}  // namespace
}  // namespace vf::app
