/*
 * Tests the recent documents at three levels: a store that keeps the URLs in the settings, a model
 * that holds a copy of the store's list and notifies subscribers, and the XBEL file shared with
 * other applications. A note passes from the model to the store, and from there to the shared list
 * if the store was given one; most tests pass nullptr to leave it out. What was written to the
 * shared list is checked by loading the file again with pugixml, not by asking the class under
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QSettings>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "app/app_settings.h"
#include "app/recent_documents_model.h"
#include "app/recent_documents_store.h"
#include "app/recently_used_xbel.h"
#include "tests/app/app_test_support.h"

namespace vf::app {
namespace {

using testing::TempFolder;
using testing::TestSettings;

Url file(const std::string& path) {
  return Url::fromLocalPath(path);
}

std::vector<Url> files(std::initializer_list<const char*> paths) {
  std::vector<Url> urls;
  for (const char* path : paths)
    urls.push_back(file(path));
  return urls;
}

// Opened as binary so that a comparison with the bytes written earlier is exact.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(RecentDocumentsStoreTest, MostRecentFirstAndAReopenedFileMovesToTheFront) {
  TestSettings settings;
  SettingsRecentDocumentsStore store(settings.get(), nullptr);
  store.noteNewRecentDocumentURL(file("/m/a.stl"));
  store.noteNewRecentDocumentURL(file("/m/b.stl"));
  store.noteNewRecentDocumentURL(file("/m/a.stl"));
  // Three notes give two entries: the second note of a.stl moves it instead of adding it again.
  EXPECT_EQ(store.recentDocumentURLs(), files({"/m/a.stl", "/m/b.stl"}));
  // One file, one entry: "." and ".." segments and "localhost" do not make another.
  store.noteNewRecentDocumentURL(*Url::parse("file://localhost/m/x/../b.stl"));
  // "/m/x/../b.stl" on localhost comes down to /m/b.stl, which is already listed, so that entry
  // moves to the front and the list still has two.
  EXPECT_EQ(store.recentDocumentURLs(), files({"/m/b.stl", "/m/a.stl"}));
  // Only local files are noted.
  store.noteNewRecentDocumentURL(*Url::parse("https://example.com/c.stl"));
  // A file URL counts as local only without a host or with localhost; another host names a file on
  // another machine.
  store.noteNewRecentDocumentURL(*Url::parse("file://otherhost/c.stl"));
  EXPECT_EQ(store.recentDocumentURLs().size(), 2u);
}

TEST(RecentDocumentsStoreTest, KeepsAtMostTheLimitAndDropsTheOldest) {
  TestSettings settings;
  settings.get().setValue(QString::fromLatin1(settingsKey::recentDocumentsLimit), 10);
  SettingsRecentDocumentsStore store(settings.get(), nullptr);
  // Eleven notes, 0 to 10, against a limit of 10: file 0 is pushed out, which leaves 10 at the
  // front and 1 at the back.
  for (int i = 0; i < 11; ++i)
    store.noteNewRecentDocumentURL(file("/m/" + std::to_string(i) + ".stl"));
  const auto urls = store.recentDocumentURLs();
  ASSERT_EQ(urls.size(), 10u);
  EXPECT_EQ(urls.front(), file("/m/10.stl"));
  EXPECT_EQ(urls.back(), file("/m/1.stl"));

  // A smaller limit cuts the list as it is read; a nonsensical one means 10.
  settings.get().setValue(QString::fromLatin1(settingsKey::recentDocumentsLimit), 3);
  // The same store object sees the new value, so the limit must be read from the settings on use
  // and not kept from construction.
  EXPECT_EQ(store.recentDocumentURLs().size(), 3u);
  // One value is below the range, one is no number and one is far too large. All fall back to 10;
  // the large one is not cut down to some maximum.
  for (const char* bad : {"-1", "many", "100000"}) {
    settings.get().setValue(QString::fromLatin1(settingsKey::recentDocumentsLimit), bad);
    EXPECT_EQ(store.limit(), 10) << bad;
  }
}

TEST(RecentDocumentsStoreTest, PersistsAcrossLaunchesAndSkipsGarbage) {
  TestSettings settings;
  {
    SettingsRecentDocumentsStore store(settings.get(), nullptr);
    store.noteNewRecentDocumentURL(file("/m/a b.stl"));
    store.noteNewRecentDocumentURL(file("/m/R&D.3mf"));
  }
  // The second store works on another settings object, so its list must come from what was
  // persisted and not from the first store's memory. The space and the "&" in the names must
  // survive the way there and back.
  auto later = settings.reopen();
  SettingsRecentDocumentsStore store(*later, nullptr);
  EXPECT_EQ(store.recentDocumentURLs(), files({"/m/R&D.3mf", "/m/a b.stl"}));

  // Of these five entries the empty one, the one that is no URL, the web address and the repeated
  // file are skipped, which leaves one. Stored values can come from anywhere, so reading filters
  // them just as noting does.
  later->setValue(
      QString::fromLatin1(settingsKey::recentDocumentURLs),
      QStringList{QString(), QStringLiteral("not a url"),
                  QStringLiteral("https://example.com/x.stl"), QStringLiteral("file:///m/ok.stl"),
                  QStringLiteral("file:///m/ok.stl")});
  EXPECT_EQ(store.recentDocumentURLs(), files({"/m/ok.stl"}));
  // A value of the wrong type reads as an empty list instead of failing.
  later->setValue(QString::fromLatin1(settingsKey::recentDocumentURLs), 42);
  EXPECT_TRUE(store.recentDocumentURLs().empty());
}

TEST(RecentDocumentsModelTest, FollowsTheStoreAndNotifiesOnlyOnChange) {
  TestSettings settings;
  SettingsRecentDocumentsStore store(settings.get(), nullptr);
  store.noteNewRecentDocumentURL(file("/m/a.stl"));
  RecentDocumentsModel model(store);
  EXPECT_EQ(model.urls(), files({"/m/a.stl"}));  // filled at creation

  int notified = 0;
  auto subscription = model.subscribe([&] { ++notified; });
  // The model compares the list it reads with the one it holds and notifies only on a difference.
  // The count therefore goes 0 here, 1 after b.stl, still 1 when b.stl is noted again, and 2 after
  // clear().
  model.refresh();  // the same list in the same order
  EXPECT_EQ(notified, 0);
  model.noteOpened(file("/m/b.stl"));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(model.urls(), files({"/m/b.stl", "/m/a.stl"}));
  model.noteOpened(file("/m/b.stl"));  // already first: nothing changes
  EXPECT_EQ(notified, 1);

  model.clear();
  EXPECT_EQ(notified, 2);
  EXPECT_TRUE(model.urls().empty());
  // Clearing the model must reach the store too, or the next refresh would bring the entries back.
  EXPECT_TRUE(store.recentDocumentURLs().empty());
}

// --- the shared recent-files list

constexpr char kForeignList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/letter.odt" added="2024-01-01T10:00:00.000000Z" modified="2024-01-01T10:00:00.000000Z" visited="2024-01-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="LibreOffice" exec="&apos;soffice %u&apos;" modified="2024-01-01T10:00:00Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

// Compares the href text exactly, so it must be given in the spelling the file uses. Without a
// match it returns an empty node, which tests as false.
pugi::xml_node bookmarkOf(const pugi::xml_document& list, const std::string& href) {
  for (pugi::xml_node bookmark : list.child("xbel").children("bookmark"))
    if (href == bookmark.attribute("href").value()) return bookmark;
  return {};
}

// In pugixml a missing child is an empty node whose own children are empty again, so the chain
// needs no checks and gives a false node even for an empty bookmark. Prefixes such as "bookmark:"
// are plain parts of the name here, as pugixml does not resolve namespaces.
pugi::xml_node applicationOf(pugi::xml_node bookmark, const char* name) {
  return bookmark.child("info")
      .child("metadata")
      .child("bookmark:applications")
      .find_child_by_attribute("bookmark:application", "name", name);
}

// A node's markup, to compare other applications' entries before and after.
std::string markup(pugi::xml_node node) {
  std::ostringstream out;
  // Raw format writes no indentation or line breaks, so a list that was only laid out anew still
  // compares equal.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

TEST(RecentlyUsedXbelTest, NoteAddsOurBookmarkAndKeepsOtherEntries) {
  TempFolder folder;
  const auto path = folder.writeFile("recently-used.xbel", kForeignList);
  pugi::xml_document before;
  before.load_string(kForeignList);
  // The expected markup goes through the same parser and printer as the result, so only real
  // changes to the entry show as a difference.
  const std::string foreign = markup(bookmarkOf(before, "file:///home/u/letter.odt"));

  RecentlyUsedXbel list(path);
  ASSERT_TRUE(list.noteOpened(file("/m/part.stl"), "model/stl", "2025-03-01T12:00:00.000Z"));
  // Noting the same file a day later keeps "added" from the first note, moves "visited" to the
  // second and raises the count from 1 to 2.
  ASSERT_TRUE(list.noteOpened(file("/m/part.stl"), "model/stl", "2025-03-02T12:00:00.000Z"));

  pugi::xml_document after;
  ASSERT_TRUE(after.load_file(path.c_str()));
  EXPECT_EQ(markup(bookmarkOf(after, "file:///home/u/letter.odt")), foreign);
  const pugi::xml_node ours = bookmarkOf(after, "file:///m/part.stl");
  ASSERT_TRUE(ours);
  EXPECT_STREQ(ours.attribute("added").value(), "2025-03-01T12:00:00.000Z");
  EXPECT_STREQ(ours.attribute("visited").value(), "2025-03-02T12:00:00.000Z");
  EXPECT_STREQ(
      ours.child("info").child("metadata").child("mime:mime-type").attribute("type").value(),
      "model/stl");
  const pugi::xml_node application = applicationOf(ours, "Vistaform");
  ASSERT_TRUE(application);
  // pugixml decodes entities on loading, so this matches whether the file holds plain quotes or
  // &apos; as in the foreign entry.
  EXPECT_STREQ(application.attribute("exec").value(), "'vistaform %u'");
  EXPECT_STREQ(application.attribute("count").value(), "2");
  // One foreign bookmark and one of ours: the second note must not have added another.
  EXPECT_EQ(std::distance(after.child("xbel").children("bookmark").begin(),
                          after.child("xbel").children("bookmark").end()),
            2);
}

TEST(RecentlyUsedXbelTest, AnotherApplicationsBookmarkOfTheSameFileGainsUs) {
  TempFolder folder;
  const auto path = folder.writeFile("recently-used.xbel", kForeignList);
  RecentlyUsedXbel list(path);
  // The list spells the path one way, we another: still one file.
  ASSERT_TRUE(list.noteOpened(*Url::parse("file://localhost/home/u/./letter.odt"),
                              "application/octet-stream", "2025-03-01T12:00:00.000Z"));
  pugi::xml_document after;
  ASSERT_TRUE(after.load_file(path.c_str()));
  // Found under the list's own spelling, so the existing bookmark was extended and its href left
  // as it was.
  const pugi::xml_node shared = bookmarkOf(after, "file:///home/u/letter.odt");
  EXPECT_TRUE(applicationOf(shared, "LibreOffice"));
  EXPECT_TRUE(applicationOf(shared, "Vistaform"));
  // Its own type stays.
  EXPECT_STREQ(
      shared.child("info").child("metadata").child("mime:mime-type").attribute("type").value(),
      "application/vnd.oasis.opendocument.text");

  // Forgetting takes us off it and leaves the bookmark to the other application.
  ASSERT_TRUE(list.forgetApplication());
  // Loading replaces the whole document and makes nodes taken from it before, such as shared,
  // invalid. The bookmarks are therefore looked up again.
  ASSERT_TRUE(after.load_file(path.c_str()));
  EXPECT_FALSE(applicationOf(bookmarkOf(after, "file:///home/u/letter.odt"), "Vistaform"));
  EXPECT_TRUE(applicationOf(bookmarkOf(after, "file:///home/u/letter.odt"), "LibreOffice"));
}

TEST(RecentlyUsedXbelTest, ForgetDropsBookmarksThatWereOnlyOurs) {
  TempFolder folder;
  const auto path = folder.writeFile("recently-used.xbel", kForeignList);
  RecentlyUsedXbel list(path);
  ASSERT_TRUE(list.noteOpened(file("/m/part.stl"), "model/stl", "2025-03-01T12:00:00.000Z"));
  // Once our application is taken off, this bookmark has no application left and is removed whole,
  // unlike the shared one in the test above.
  ASSERT_TRUE(list.forgetApplication());
  pugi::xml_document after;
  ASSERT_TRUE(after.load_file(path.c_str()));
  EXPECT_FALSE(bookmarkOf(after, "file:///m/part.stl"));
  EXPECT_TRUE(bookmarkOf(after, "file:///home/u/letter.odt"));
}

TEST(RecentlyUsedXbelTest, ANewListIsPrivateAndAnUnreadableOneIsLeftAlone) {
  TempFolder folder;
  const auto fresh = folder.path() / "share" / "recently-used.xbel";  // the folder is made too
  // The time is passed in as text and is not checked to be a date, so "t" will do.
  ASSERT_TRUE(RecentlyUsedXbel(fresh).noteOpened(file("/m/a.stl"), "model/stl", "t"));
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // The mask leaves the permission bits: read and write for the owner and nothing for others,
  // since the list tells which files a person opened.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  pugi::xml_document written;
  ASSERT_TRUE(written.load_file(fresh.c_str()));
  EXPECT_TRUE(bookmarkOf(written, "file:///m/a.stl"));

  // Each text is refused for another reason: cut off before its end, a different root element, a
  // document type that defines nested entities (b stands for four times the eight letters of a, 32
  // in all), and an attribute given twice.
  const struct {
    const char* name;
    const char* bytes;
  } broken[] = {{"truncated.xbel", "<xbel version=\"1.0\"><bookmark href=\"file:///x\">"},
                {"other-root.xbel", "<?xml version=\"1.0\"?><html/>"},
                {"entities.xbel",
                 "<!DOCTYPE xbel [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                 "<xbel version=\"1.0\"><bookmark href=\"&b;\"/></xbel>"},
                {"duplicate.xbel", "<xbel version=\"1.0\" version=\"2\"/>"}};
  for (const auto& entry : broken) {
    const auto path = folder.writeFile(entry.name, entry.bytes);
    RecentlyUsedXbel list(path);
    EXPECT_FALSE(list.noteOpened(file("/m/a.stl"), "model/stl", "t")) << entry.name;
    EXPECT_FALSE(list.forgetApplication()) << entry.name;
    // Both calls must fail without touching the file. Starting a new list instead would destroy
    // the entries of other applications.
    EXPECT_EQ(readText(path), entry.bytes) << entry.name;
  }
  // A folder where the list should be is no list either.
  std::filesystem::create_directories(folder.path() / "dir.xbel");
  EXPECT_FALSE(RecentlyUsedXbel(folder.path() / "dir.xbel").noteOpened(file("/m/a.stl"), "m", "t"));
}

TEST(RecentlyUsedXbelTest, TheStoreMirrorsNotesAndClears) {
  TestSettings settings;
  TempFolder folder;
  const auto path = folder.writeFile("recently-used.xbel", kForeignList);
  RecentlyUsedXbel list(path);
  // The store keeps working with the list through this pointer, so list is declared first and is
  // destroyed last.
  SettingsRecentDocumentsStore store(settings.get(), &list);
  store.noteNewRecentDocumentURL(file("/m/part.stl"));
  pugi::xml_document after;
  // The file is read right after the note without running any events, so the store must write the
  // shared list within the call.
  ASSERT_TRUE(after.load_file(path.c_str()));
  EXPECT_TRUE(applicationOf(bookmarkOf(after, "file:///m/part.stl"), "Vistaform"));
  store.clearRecentDocuments();
  ASSERT_TRUE(after.load_file(path.c_str()));
  EXPECT_FALSE(bookmarkOf(after, "file:///m/part.stl"));
  // Clearing our recent documents may not clear the list for everyone else.
  EXPECT_TRUE(bookmarkOf(after, "file:///home/u/letter.odt"));
}

}  // namespace
}  // namespace vf::app
