/*
 * Checks the rules for three uses of an address: as the configured feed, as the target of a
 * redirect and as a web link. The tests call the functions directly with literal strings. Yes/no
 * questions are answered by a bool or an empty optional, while the checked variants return a
 * parsed FeedAddress or throw an UpdateError, whose kind and text are compared.
 */
#include "platform/update/feed_address.h"

#include <gtest/gtest.h>

#include "platform/update/update_error.h"

namespace {

using namespace vf::update;

// Each address is judged twice because the two uses differ for local files: the file rows may be
// allowed as a feed, but a redirect to one is refused.
struct Case {
  const char* url;
  bool feed;      // allowed as the configured feed
  bool redirect;  // allowed as a redirect target
};

// Only strings: nothing here is contacted.
TEST(FeedAddressTest, AllowList) {
  const Case cases[] = {
      {"https://updates.example.com/appcast.xml", true, true},
      {"HTTPS://Updates.Example.com/appcast.xml", true, true},
      {"https://192.0.2.7:8443/feed", true, true},
      {"http://127.0.0.1:8765/appcast.xml", true, true},
      {"http://localhost/appcast.xml", true, true},
      {"http://LocalHost:80/appcast.xml", true, true},
      {"http://[::1]:8080/appcast.xml", true, true},
      {"http://127.1/feed", true, true},  // numeric spellings fold to 127.0.0.1
      {"http://example.com/appcast.xml", false, false},
      {"http://127.0.0.2/feed", false, false},  // loopback, but not one of the three names
      {"http://localhost.example.com/feed", false, false},
      {"http://[::ffff:127.0.0.1]/feed", false, false},
      {"file:///home/me/appcast.xml", true, false},
      {"file://localhost/home/me/appcast.xml", true, false},
      {"file://otherhost/appcast.xml", false, false},
      {"ftp://127.0.0.1/appcast.xml", false, false},
      {"gopher://127.0.0.1/", false, false},
      {"javascript:alert(1)", false, false},
      {"updates.example.com/appcast.xml", false, false},
      {"/home/me/appcast.xml", false, false},
      {"https://exa mple.com/", false, false},
      {"", false, false},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each wrong row; the URL is
  // appended to tell the rows apart.
  for (const Case& c : cases) {
    EXPECT_EQ(isAllowedFeedURL(c.url), c.feed) << c.url;
    EXPECT_EQ(isAllowedRedirectTarget(c.url), c.redirect) << c.url;
  }
}

TEST(FeedAddressTest, NormalisesAndDecodes) {
  FeedAddress http = checkedFeedAddress("http://LOCALHOST:8080/a/appcast.xml");
  EXPECT_EQ(http.scheme, FeedAddress::Scheme::http);
  EXPECT_EQ(http.host, "localhost");

  // The %20 must come back as a space, because a path on disk is not percent-encoded.
  FeedAddress file = checkedFeedAddress("file:///tmp/my%20feeds/appcast.xml");
  EXPECT_EQ(file.scheme, FeedAddress::Scheme::file);
  EXPECT_EQ(file.filePath, "/tmp/my feeds/appcast.xml");
}

TEST(FeedAddressTest, RefusalsSayWhy) {
  // FAIL() returns from the test, so it is reached only when nothing was thrown, and the second
  // block is then skipped.
  try {
    checkedFeedAddress("http://example.com/appcast.xml");
    FAIL() << "plain http to another host was accepted";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.kind(), UpdateError::Kind::feedURLNotAllowed);
    // The whole sentence is compared, curly quotes included, so a change of wording in the message
    // has to be made here too.
    EXPECT_EQ(error.localizedDescription(),
              "The update feed address \u201Chttp://example.com/appcast.xml\u201D is not allowed: "
              "plain http is allowed only to this computer (127.0.0.1, ::1 or localhost); use "
              "https.");
  }
  try {
    checkedRedirectTarget("file:///etc/passwd");
    FAIL() << "a redirect to a local file was accepted";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.kind(), UpdateError::Kind::redirectNotAllowed);
    EXPECT_NE(error.localizedDescription().find("may not lead to a local file"), std::string::npos);
  }
}

// Accepted links come back unchanged. Plain http to another host passes here, although the same
// kind of address is refused as a feed.
TEST(FeedAddressTest, WebLinksAreHttpOnly) {
  EXPECT_EQ(webLink("https://vistaform.example/download"), "https://vistaform.example/download");
  EXPECT_EQ(webLink("http://vistaform.example/notes"), "http://vistaform.example/notes");
  EXPECT_EQ(webLink("file:///etc/passwd"), std::nullopt);
  EXPECT_EQ(webLink("javascript:alert(1)"), std::nullopt);
  EXPECT_EQ(webLink("vistaform://welcome"), std::nullopt);
  EXPECT_EQ(webLink("/relative/page"), std::nullopt);
  EXPECT_EQ(webLink(""), std::nullopt);
}

}  // namespace
