/*
 * Feeds XML text to AppcastParser::parse and checks the items it returns or the UpdateError it
 * throws. Most tests wrap their items with the appcast() helper; those about namespaces or
 * document structure write out the whole feed. Together they fix which elements and attributes
 * count, which items are dropped, and which documents are refused. Sorting is not the parser's
 * task: the items come back in document order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/update/appcast.h"
#include "platform/update/update_error.h"
#include "tests/platform/update/feed_samples.h"

namespace {

using namespace vf::update;
using vf::update::testing::appcast;
using vf::update::testing::release;

// The versions run 120, 200, 150, so a parser that sorted would fail. The items also show both
// places a version can stand, an enclosure attribute or an element of its own, and that blanks
// around a link are trimmed.
TEST(AppcastParserTest, ReadsItemsInFeedOrder) {
  Appcast feed = AppcastParser::parse(appcast(R"(
    <item>
      <title>Vistaform 1.2</title>
      <link>https://vistaform.example/1.2</link>
      <pubDate>Mon, 03 Feb 2025 10:00:00 +0000</pubDate>
      <sparkle:releaseNotesLink> https://vistaform.example/notes/1.2 </sparkle:releaseNotesLink>
      <description><![CDATA[<p>Faster <b>3MF</b> loading.</p>]]></description>
      <enclosure url="https://vistaform.example/vistaform-1.2.tar.xz" length="123456"
                 type="application/x-xz" sparkle:version="120" sparkle:shortVersionString="1.2"/>
    </item>
    <item>
      <title>Vistaform 2.0</title>
      <sparkle:version>200</sparkle:version>
      <sparkle:shortVersionString>2.0</sparkle:shortVersionString>
    </item>
    <item>
      <title>Vistaform 1.5</title>
      <enclosure url="https://vistaform.example/1.5" sparkle:version="150" length="x"/>
    </item>)"));

  // The items above carry no such title; it comes from the channel that appcast() puts around
  // them.
  EXPECT_EQ(feed.title, "Vistaform Changelog");
  ASSERT_EQ(feed.items.size(), 3u);
  const AppcastItem& first = feed.items[0];
  EXPECT_EQ(first.title, "Vistaform 1.2");
  EXPECT_EQ(first.link, "https://vistaform.example/1.2");
  EXPECT_EQ(first.pubDate, "Mon, 03 Feb 2025 10:00:00 +0000");
  EXPECT_EQ(first.releaseNotesLink, "https://vistaform.example/notes/1.2");
  EXPECT_EQ(first.description, "<p>Faster <b>3MF</b> loading.</p>");
  EXPECT_EQ(first.version, "120");
  EXPECT_EQ(first.shortVersionString, "1.2");
  ASSERT_TRUE(first.enclosure);
  EXPECT_EQ(first.enclosure->url, "https://vistaform.example/vistaform-1.2.tar.xz");
  EXPECT_EQ(first.enclosure->length, 123456u);
  EXPECT_EQ(first.enclosure->type, "application/x-xz");

  EXPECT_EQ(feed.items[1].version, "200");
  EXPECT_EQ(feed.items[1].shortVersionString, "2.0");
  EXPECT_FALSE(feed.items[1].enclosure);

  EXPECT_EQ(feed.items[2].version, "150");
  EXPECT_EQ(feed.items[2].shortVersionString, std::nullopt);
  // A length that is no number costs only that field; the enclosure and its version remain.
  EXPECT_EQ(feed.items[2].enclosure->length, std::nullopt);  // "x" is not a length
}

// The choice is made for each field separately and does not depend on order: the first item takes
// version 2 from the element but 0.1 from the attribute. A blank element counts as absent, so the
// third falls back to 4.
TEST(AppcastParserTest, ElementWinsOverEnclosureAttribute) {
  // The element comes after the enclosure here, and before it in the second item.
  Appcast feed = AppcastParser::parse(appcast(R"(
    <item><enclosure url="https://e/1" sparkle:version="1" sparkle:shortVersionString="0.1"/>
          <sparkle:version>2</sparkle:version></item>
    <item><sparkle:shortVersionString>0.3</sparkle:shortVersionString>
          <enclosure url="https://e/2" sparkle:version="3" sparkle:shortVersionString="0.2"/></item>
    <item><sparkle:version>  </sparkle:version><enclosure url="https://e/3" sparkle:version="4"/></item>)"));
  ASSERT_EQ(feed.items.size(), 3u);
  EXPECT_EQ(feed.items[0].version, "2");
  EXPECT_EQ(feed.items[0].shortVersionString, "0.1");
  EXPECT_EQ(feed.items[1].version, "3");
  EXPECT_EQ(feed.items[1].shortVersionString, "0.3");
  EXPECT_EQ(feed.items[2].version, "4");  // an empty element gives no version
}

// A missing version is no parse error; whoever uses the items has to expect entries without one.
TEST(AppcastParserTest, ItemWithoutVersionIsKeptWithoutOne) {
  Appcast feed = AppcastParser::parse(appcast("<item><title>News</title></item>"));
  ASSERT_EQ(feed.items.size(), 1u);
  EXPECT_EQ(feed.items[0].title, "News");
  EXPECT_EQ(feed.items[0].version, std::nullopt);
  EXPECT_EQ(feed.items[0].shortVersionString, std::nullopt);
}

TEST(AppcastParserTest, SkipsItemsForOtherSystems) {
  // The name of the system is compared without regard to case, and an enclosure that names none
  // fits any system. With several enclosures the item survives if one fits, and that one is kept.
  Appcast feed = AppcastParser::parse(appcast(R"(
    <item><title>mac</title><enclosure url="https://e/m" sparkle:os="macos" sparkle:version="9"/></item>
    <item><title>linux</title><enclosure url="https://e/l" sparkle:os="linux" sparkle:version="8"/></item>
    <item><title>Linux</title><enclosure url="https://e/L" sparkle:os="Linux" sparkle:version="7"/></item>
    <item><title>any</title><enclosure url="https://e/a" sparkle:version="6"/></item>
    <item><title>both</title>
      <enclosure url="https://e/w" sparkle:os="windows" sparkle:version="5"/>
      <enclosure url="https://e/bl" sparkle:os="linux" sparkle:version="5"/></item>)"));
  std::vector<std::string> titles;
  for (const AppcastItem& item : feed.items)
    titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"linux", "Linux", "any", "both"}));
  // The last item lists its windows enclosure first, so taking the first enclosure blindly would
  // give the wrong address.
  EXPECT_EQ(feed.items.back().enclosure->url, "https://e/bl");
}

TEST(AppcastParserTest, MatchesNamespacesByURI) {
  // Another prefix for the sparkle namespace counts; the sparkle prefix on another URI does not.
  Appcast feed = AppcastParser::parse(R"(<rss version="2.0"
      xmlns:su="http://www.andymatuschak.org/xml-namespaces/sparkle"
      xmlns:sparkle="urn:something-else"><channel>
    <item><su:version>42</su:version><sparkle:shortVersionString>9.9</sparkle:shortVersionString>
      <enclosure url="https://e/1" su:os="macos"/></item>
    <item xmlns:x="urn:x"><x:title>not RSS</x:title><title>RSS</title></item>
  </channel></rss>)");
  ASSERT_EQ(feed.items.size(), 1u);
  EXPECT_EQ(feed.items[0].title, "RSS");

  // The same item without its enclosure now survives, so its fields can be checked: 42 is read
  // through the su prefix, and 9.9 is ignored because its prefix is bound to another URI.
  Appcast other =
      AppcastParser::parse(R"(<rss xmlns:su="http://www.andymatuschak.org/xml-namespaces/sparkle"
      xmlns:sparkle="urn:something-else"><channel>
    <item><su:version>42</su:version><sparkle:shortVersionString>9.9</sparkle:shortVersionString></item>
  </channel></rss>)");
  ASSERT_EQ(other.items.size(), 1u);
  EXPECT_EQ(other.items[0].version, "42");
  EXPECT_EQ(other.items[0].shortVersionString, std::nullopt);
}

// An item counts only as a direct child of the channel: neither one beside it nor one nested
// deeper in an unknown element is read.
TEST(AppcastParserTest, IgnoresItemsOutsideTheChannel) {
  Appcast feed = AppcastParser::parse(R"(<rss><item><title>stray</title></item>
    <channel><foo><item><title>nested</title></item></foo><item><title>real</title></item></channel>
  </rss>)");
  ASSERT_EQ(feed.items.size(), 1u);
  EXPECT_EQ(feed.items[0].title, "real");
}

struct BadFeed {
  const char* name;
  std::string xml;
  UpdateError::Kind kind;
  // Only a part of the message is compared, so the rest of its wording can change without breaking
  // the rows.
  const char* messagePart;
};

TEST(AppcastParserTest, RejectsBadFeeds) {
  // Each entity repeats the one before it many times, so expanding the title would multiply into
  // an enormous text. The expected message names entity a, the first one declared, which shows
  // that the declaration itself is refused before anything expands.
  const std::string bomb = R"(<?xml version="1.0"?>
<!DOCTYPE rss [
  <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
  <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
  <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
]>
<rss><channel><item><title>&d;&d;&d;&d;&d;&d;&d;&d;</title></item></channel></rss>)";
  // The oversized row pads with exactly maximumFeedBytes blanks, so the markup that appcast() adds
  // around them pushes it past the cap. It has its own error kind, whereas the others are all
  // malformedFeed.
  const BadFeed cases[] = {
      {"unclosed element", "<rss><channel><item></channel></rss>", UpdateError::Kind::malformedFeed,
       "not well-formed XML: mismatched tag (line 1"},
      {"empty body", "", UpdateError::Kind::malformedFeed, "not well-formed XML"},
      {"text, not XML", "Service Unavailable", UpdateError::Kind::malformedFeed,
       "not well-formed XML"},
      {"entity bomb", bomb, UpdateError::Kind::malformedFeed,
       "declares the XML entity \u201Ca\u201D"},
      {"external entity",
       R"(<!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]><rss><channel><title>&x;</title></channel></rss>)",
       UpdateError::Kind::malformedFeed, "declares the XML entity"},
      {"undeclared entity", "<rss><channel><title>&nope;</title></channel></rss>",
       UpdateError::Kind::malformedFeed, "undefined entity"},
      {"HTML page", "<html><body>Log in to the Wi-Fi</body></html>",
       UpdateError::Kind::malformedFeed, "not an RSS document (its root element is <html>)"},
      {"RSS element in a namespace", R"(<rss xmlns="urn:x"><channel/></rss>)",
       UpdateError::Kind::malformedFeed, "not an RSS document"},
      {"over 1 MiB", appcast(std::string(maximumFeedBytes, ' ')), UpdateError::Kind::feedTooLarge,
       "larger than 1 MiB"},
  };
  for (const BadFeed& c : cases) {
    try {
      // The result is dropped because a return at all is the failure. An exception of another type
      // is not caught here and fails the whole test.
      AppcastParser::parse(c.xml);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const UpdateError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.name;
      EXPECT_NE(error.localizedDescription().find(c.messagePart), std::string::npos)
          << c.name << ": " << error.localizedDescription();
    }
  }
}

// The cap is inclusive, the counterpart of the oversized row above.
TEST(AppcastParserTest, AcceptsAFeedOfExactlyTheCap) {
  std::string feed = appcast(release("1.0", "1"));
  // Line ends after the root element are legal XML, so the padding changes the size and not the
  // content. The subtraction is unsigned and relies on the feed being smaller than the cap.
  feed.append(maximumFeedBytes - feed.size(), '\n');
  EXPECT_EQ(AppcastParser::parse(feed).items.size(), 1u);
}

}  // namespace
