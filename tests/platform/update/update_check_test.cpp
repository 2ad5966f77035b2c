/*
 * Follows an update from a feed to the words shown for it, without network or XML: the feeds are
 * built in memory. evaluateAppcast() compares the items with the running version and describes the
 * newest one that is newer, or reports that there is none. The remaining tests cover the
 * conversion of HTML notes to plain text, the message for each kind of result and the filling of
 * numbered placeholders.
 */
#include "platform/update/update_check.h"

#include <gtest/gtest.h>

#include "platform/update/release_notes.h"
#include "platform/update/update_texts.h"

namespace {

using namespace vf::update;

AppcastItem item(std::optional<std::string> shortVersion, std::optional<std::string> build,
                 std::string link = "https://vistaform.example/download") {
  AppcastItem result;
  // The title has to be built before the moves below, which take the contents of shortVersion and
  // build. It falls back to the build and then to "?".
  result.title = "Vistaform " + shortVersion.value_or(build.value_or("?"));
  result.shortVersionString = std::move(shortVersion);
  result.version = std::move(build);
  result.link = std::move(link);
  return result;
}

// The short version of the update found, or "" when up to date.
std::string found(const Appcast& feed, const AppVersion& current) {
  UpdateCheckResult result = evaluateAppcast(feed, current);
  if (const UpdateAvailable* update = result.updateAvailable()) return update->shortVersion;
  // A result that is neither an update nor up to date fails here, so it cannot pass for the empty
  // string that the tables expect.
  EXPECT_TRUE(result.upToDate());
  return {};
}

TEST(EvaluateAppcastTest, PicksTheNewestNewerItem) {
  struct Case {
    const char* note;
    Appcast feed;
    AppVersion current;
    std::string expected;
  };
  // In each feed the first braces are left empty and the second hold the items; the running
  // version is the short version followed by the build. When both sides have a build, it alone
  // decides: build 11 beats 10 although both say 1.0, and 2.0 with build 9 loses. If either side
  // lacks one, short versions are compared, and an item with only a build reports the build in
  // their place.
  const Case cases[] = {
      {"unordered items",
       {{}, {item("1.1", "11"), item("1.3", "13"), item("1.2", "12")}},
       {"1.0", "10"},
       "1.3"},
      {"same version", {{}, {item("1.0", "10")}}, {"1.0", "10"}, ""},
      {"only older items", {{}, {item("0.9", "9"), item("0.8", "8")}}, {"1.0", "10"}, ""},
      {"empty feed", {}, {"1.0", "10"}, ""},
      {"item without a version is ignored",
       {{}, {item(std::nullopt, std::nullopt)}},
       {"1.0", "10"},
       ""},
      {"builds decide over short versions", {{}, {item("1.0", "11")}}, {"1.0", "10"}, "1.0"},
      {"a lower build is older whatever its short version",
       {{}, {item("2.0", "9")}},
       {"1.0", "10"},
       ""},
      {"no running build: short versions", {{}, {item("1.1", "5")}}, {"1.0", ""}, "1.1"},
      {"item without a build: short versions",
       {{}, {item("1.0.1", std::nullopt)}},
       {"1.0", "10"},
       "1.0.1"},
      {"item with only a build", {{}, {item(std::nullopt, "12")}}, {"1.0", "10"}, "12"},
      {"a pre-release of the running version is older",
       {{}, {item("1.0b2", std::nullopt)}},
       {"1.0", ""},
       ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(found(c.feed, c.current), c.expected) << c.note;
}

TEST(EvaluateAppcastTest, DescribesTheUpdate) {
  AppcastItem newer = item("2.0", "200");
  // The expected text shows the conversion: each list item becomes a bulleted line, and the
  // non-breaking space is kept as U+00A0.
  newer.description = "<ul><li>STEP&nbsp;support</li><li>Dark mode</li></ul>";
  newer.releaseNotesLink = "https://vistaform.example/notes";
  UpdateCheckResult result = evaluateAppcast({{}, {newer}}, {"1.0", "100"});
  // ASSERT, because the result is dereferenced on the next line.
  ASSERT_TRUE(result.updateAvailable());
  EXPECT_EQ(*result.updateAvailable(),
            (UpdateAvailable{"2.0", "200", "Vistaform 2.0", "https://vistaform.example/download",
                             "https://vistaform.example/notes",
                             "\u2022 STEP\u00A0support\n\u2022 Dark mode"}));
}

TEST(EvaluateAppcastTest, HandsOnlyWebLinks) {
  // The item's own link is not a web link, so the enclosure's address takes its place. The release
  // notes link has no such substitute and comes back empty.
  AppcastItem viaEnclosure = item("2.0", "200", "javascript:alert(1)");
  viaEnclosure.enclosure =
      AppcastEnclosure{"https://vistaform.example/2.0.tar.xz", {}, {}, {}, {}, {}};
  viaEnclosure.releaseNotesLink = "file:///etc/passwd";
  UpdateCheckResult result = evaluateAppcast({{}, {viaEnclosure}}, {"1.0", "1"});
  const UpdateAvailable* update = result.updateAvailable();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->link, "https://vistaform.example/2.0.tar.xz");
  EXPECT_EQ(update->releaseNotesLink, "");

  // With no usable link at all the update is still reported, with an empty link, so callers must
  // expect one.
  AppcastItem noLink = item("2.0", "200", "file:///usr/bin/xterm");
  UpdateCheckResult withoutLink = evaluateAppcast({{}, {noLink}}, {"1.0", "1"});
  ASSERT_TRUE(withoutLink.updateAvailable());
  EXPECT_EQ(withoutLink.updateAvailable()->link, "");
}

TEST(ReleaseNotesTest, PlainTextFromHtml) {
  struct Case {
    const char* html;
    const char* text;
  };
  // Text without markup keeps its line break, while in HTML runs of white space shrink to one
  // space, paragraphs are parted by an empty line and br gives a single break. Scripts, styles and
  // comments vanish with their contents, even when never closed. An unknown entity and a lone "<"
  // stay as typed. Zero, a number above 0x10FFFF and the surrogate 0xD800 are not usable
  // characters, so each becomes U+FFFD.
  const Case cases[] = {
      {"Plain notes\nwith two lines.  ", "Plain notes\nwith two lines."},
      {"<p>First   paragraph\nwraps.</p><p>Second.</p>", "First paragraph wraps.\n\nSecond."},
      {"<h2>New</h2><ul><li>One</li><li>Two &amp; three</li></ul>",
       "New\n\n\u2022 One\n\u2022 Two & three"},
      {"Line<br>break<BR/>again", "Line\nbreak\nagain"},
      {"<p>a</p><script>alert('x')</script><style>p{}</style><!-- note --><p>b</p>", "a\n\nb"},
      {"<P>Caps &#x2014; &#8212; &lt;tags&gt; &bogus; 5 < 6</P>",
       "Caps \u2014 \u2014 <tags> &bogus; 5 < 6"},
      {"<p>unfinished <b", "unfinished"},
      {"<script>never closed", ""},
      {"&#0; &#x110000; &#xD800;", "\uFFFD \uFFFD \uFFFD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plainTextFromHtml(c.html), c.text) << c.html;
}

TEST(UpdateTextsTest, MessagesForEachResult) {
  AppVersion current{"1.0", "100"};
  EXPECT_EQ(updateMessage(UpdateAvailable{"2.0", "200", "t", "https://v.example/d", "", "Notes"},
                          current),
            (UpdateMessage{"A new version of Vistaform is available.",
                           "Vistaform 2.0 is available \u2014 you have 1.0.", "Notes",
                           "https://v.example/d"}));
  EXPECT_EQ(updateMessage(UpToDate{"1.0"}, current),
            (UpdateMessage{"You're up to date.", "Vistaform 1.0 is the newest version available.",
                           "", ""}));
  // A failure leaves the second field empty and puts its reason in the third, where an available
  // update has its notes.
  EXPECT_EQ(updateMessage(CheckFailed{"The update server answered with HTTP status 404."}, current),
            (UpdateMessage{"Update check failed.", "",
                           "The update server answered with HTTP status 404.", ""}));
  UpdateMessage notConfigured = updateMessage(NotConfigured{}, current);
  EXPECT_EQ(notConfigured.text, "No update feed is configured.");
  // Only the name of the setting is looked for, so the rest of this text can change freely.
  EXPECT_NE(notConfigured.informativeText.find(feedURLSettingKey), std::string::npos);
}

TEST(UpdateTextsTest, FillPlaceholdersOnce) {
  // Inserted values are not scanned again: %1 becomes "a%2", and the %2 inside it stays. A percent
  // sign without a number is kept, and so is a placeholder with no matching value, as the next
  // line shows.
  EXPECT_EQ(fillPlaceholders("%2 after %1, 100%", {"a%2", "b"}), "b after a%2, 100%");
  EXPECT_EQ(fillPlaceholders("%3 stays", {"x"}), "%3 stays");
}

}  // namespace
