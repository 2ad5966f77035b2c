/*
 * Runs FeedFetcher against real transfers: a loopback HTTP server for web feeds and a temporary
 * directory for file feeds. Each HTTP test owns its server and registers its routes before it
 * fetches, since a path without a route answers 404. Success is judged by the returned body,
 * refusal by the UpdateError that was thrown, and the requests the server recorded show what the
 * fetcher asked for on the way. fetchError() turns the exception into a value, so that tables of
 * cases can compare it.
 */
#include "platform/update/feed_fetcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "platform/update/update_error.h"
#include "tests/platform/update/feed_samples.h"
#include "tests/platform/update/loopback_http_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace vf::update;
using vf::testing::fileURLText;
using vf::update::testing::CannedResponse;
using vf::update::testing::LoopbackHttpServer;
using TempDir = vf::testing::TempFolder;

FetchOptions testOptions() {
  FetchOptions options;
  // Version 1.2 is what the first test expects to see again as the header "Vistaform/1.2".
  options.userAgent = userAgentFor("1.2");
  options.timeout = std::chrono::seconds(20);  // a bound for a stuck test, not a measurement
  return options;
}

// The error fetch() throws, or a failure when it returns.
UpdateError fetchError(const FeedFetcher& fetcher, const std::string& url) {
  try {
    std::string body = fetcher.fetch(url);
    ADD_FAILURE() << url << " answered " << body.size() << " bytes";
  } catch (const UpdateError& error) {
    return error;
  }
  // ADD_FAILURE records the failure but does not leave the function, so a placeholder has to be
  // returned; by then the test has already failed.
  return UpdateError(UpdateError::Kind::network, "no error");
}

TEST(FeedFetcherTest, FetchesAFeedOverLoopbackHttp) {
  LoopbackHttpServer server;
  std::string feed = vf::update::testing::appcast(vf::update::testing::release("1.3", "13"));
  server.route("/appcast.xml", {200, {{"Content-Type", "application/rss+xml"}}, feed});

  EXPECT_EQ(FeedFetcher(testOptions()).fetch(server.url("/appcast.xml")), feed);
  auto requests = server.requests();
  // ASSERT stops the test here, because requests[0] below would be out of range on an empty list.
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "GET");
  // The server stores header names in lower case, so the lookups must use that form. at() throws
  // when the header is absent, which also fails the test.
  EXPECT_EQ(request.headers.at("user-agent"), "Vistaform/1.2");
  EXPECT_NE(request.headers.at("accept").find("application/rss+xml"), std::string::npos);
}

TEST(FeedFetcherTest, FollowsRedirectsOnThisComputer) {
  LoopbackHttpServer server;
  std::string absolute = "http://localhost:" + std::to_string(server.port()) + "/moved";
  server.route("/old", {302, {{"Location", "/older"}}, "see /older"});  // relative target
  server.route("/older", {301, {{"Location", absolute}}, ""});
  server.route("/moved", {200, {}, "<rss/>"});

  EXPECT_EQ(FeedFetcher(testOptions()).fetch(server.url("/old")), "<rss/>");
  std::vector<std::string> paths;
  for (const auto& request : server.requests())
    paths.push_back(request.path);
  // The server records a request before it answers it, so the list follows the order of the hops.
  EXPECT_EQ(paths, (std::vector<std::string>{"/old", "/older", "/moved"}));
}

TEST(FeedFetcherTest, ReportsFailedTransfers) {
  LoopbackHttpServer server;
  std::string twoMiB(2 * maximumFeedBytes, 'x');
  server.route("/missing", {404, {}, "no such feed"});
  server.route("/broken", {500, {}, "oops"});
  server.route("/huge", {200, {}, twoMiB});
  // Without a Content-Length the size is not known in advance, so the limit can be noticed only by
  // counting the bytes as they arrive.
  server.route("/huge-unannounced", {200, {}, twoMiB, false});
  server.route(
      "/to-other-loopback",
      {302, {{"Location", "http://127.0.0.2:" + std::to_string(server.port()) + "/f"}}, ""});
  server.route("/to-file", {302, {{"Location", "file:///etc/passwd"}}, ""});
  server.route("/to-ftp", {302, {{"Location", "ftp://127.0.0.1/feed"}}, ""});
  server.route("/loop", {302, {{"Location", "/loop"}}, ""});
  // A 302 without a Location header counts as a network error, not as a refused redirect, because
  // there is no target to judge.
  server.route("/nowhere", {302, {}, ""});

  struct Case {
    const char* path;
    UpdateError::Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {"/missing", UpdateError::Kind::httpStatus,
       "The update server answered with HTTP status 404."},
      {"/broken", UpdateError::Kind::httpStatus,
       "The update server answered with HTTP status 500."},
      {"/huge", UpdateError::Kind::feedTooLarge, "The update feed is larger than 1 MiB."},
      {"/huge-unannounced", UpdateError::Kind::feedTooLarge,
       "The update feed is larger than 1 MiB."},
      {"/to-other-loopback", UpdateError::Kind::redirectNotAllowed, nullptr},
      {"/to-file", UpdateError::Kind::redirectNotAllowed, nullptr},
      {"/to-ftp", UpdateError::Kind::redirectNotAllowed, nullptr},
      {"/loop", UpdateError::Kind::tooManyRedirects,
       "The update server redirected more than 5 times."},
      {"/nowhere", UpdateError::Kind::network,
       "The update server sent a redirect without a target."},
  };
  FeedFetcher fetcher(testOptions());
  for (const Case& c : cases) {
    UpdateError error = fetchError(fetcher, server.url(c.path));
    EXPECT_EQ(error.kind(), c.kind) << c.path << ": " << error.localizedDescription();
    // A null message means that only the kind is compared for that row.
    if (c.message) {
      EXPECT_EQ(error.localizedDescription(), c.message) << c.path;
    }
  }
  // The loop was cut after the first request and five redirects; refused targets were never asked.
  std::size_t loops = 0;
  for (const auto& request : server.requests()) {
    EXPECT_NE(request.path, "/f");
    if (request.path == "/loop") ++loops;
  }
  EXPECT_EQ(loops, 6u);
}

TEST(FeedFetcherTest, BodyThatNeverEndsTimesOut) {
  LoopbackHttpServer server;
  CannedResponse endless;
  // The server announces 100000 bytes and then sends one about every 20 ms. Data keeps arriving,
  // so a limit on idle time alone would not trip; the timeout has to cover the whole transfer.
  endless.endless = true;
  server.route("/slow", endless);
  FetchOptions options = testOptions();
  // The expected message below quotes this number, so the two must change together.
  options.timeout = std::chrono::milliseconds(300);

  UpdateError error = fetchError(FeedFetcher(options), server.url("/slow"));
  EXPECT_EQ(error.kind(), UpdateError::Kind::timedOut);
  EXPECT_EQ(error.localizedDescription(), "The update feed did not arrive within 300 ms.");
}

TEST(FeedFetcherTest, CancellingEndsTheTransfer) {
  LoopbackHttpServer server;
  CannedResponse endless;
  endless.endless = true;
  server.route("/slow", endless);
  std::atomic<bool> cancelled{false};
  // Waiting for the first recorded request makes the cancellation hit a transfer that is under
  // way, not one that has yet to start.
  std::thread canceller([&] {
    server.waitForRequests(1);
    cancelled = true;
  });
  try {
    FeedFetcher(testOptions()).fetch(server.url("/slow"), &cancelled);
    ADD_FAILURE() << "an endless body ended";
  } catch (const UpdateError& error) {
    EXPECT_EQ(error.kind(), UpdateError::Kind::cancelled) << error.localizedDescription();
  }
  // The thread writes to cancelled and uses server through references, so it must end before they
  // go out of scope.
  canceller.join();
}

TEST(FeedFetcherTest, ReadsFileFeeds) {
  TempDir dir;
  std::string feed = vf::update::testing::appcast(vf::update::testing::release("1.3", "13"));
  // The space in the name checks that the path survives being encoded into the URL and decoded
  // again.
  auto path = dir.writeFile("my feed.xml", feed);
  EXPECT_EQ(FeedFetcher(testOptions()).fetch(fileURLText(path)), feed);

  // The limit is inclusive: a file of exactly maximumFeedBytes is read in full, and the next test
  // shows that one byte more is refused.
  auto exact = dir.writeFile("exact.xml", std::string(maximumFeedBytes, 'x'));
  EXPECT_EQ(FeedFetcher(testOptions()).fetch(fileURLText(exact)).size(), maximumFeedBytes);
}

TEST(FeedFetcherTest, RefusesUnsuitableFiles) {
  TempDir dir;
  auto fifo = dir.path() / "feed.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading would wait for a writer
  auto big = dir.writeFile("big.xml", std::string(maximumFeedBytes + 1, 'x'));

  struct Case {
    std::string url;
    UpdateError::Kind kind;
  };
  // A FIFO, a device and a directory all exist but are not regular files, while a missing file has
  // its own kind. /dev/zero would never reach an end if it were read. The last two rows are
  // refused for their address, with feedURLNotAllowed instead of the redirectNotAllowed that
  // similar redirect targets give.
  const Case cases[] = {
      {fileURLText(fifo), UpdateError::Kind::notRegularFile},
      {"file:///dev/zero", UpdateError::Kind::notRegularFile},
      {fileURLText(dir.path()), UpdateError::Kind::notRegularFile},
      {fileURLText(dir.path() / "absent.xml"), UpdateError::Kind::fileUnreadable},
      {fileURLText(big), UpdateError::Kind::feedTooLarge},
      {"ftp://127.0.0.1/feed", UpdateError::Kind::feedURLNotAllowed},
      {"http://127.0.0.2:9/feed", UpdateError::Kind::feedURLNotAllowed},
  };
  FeedFetcher fetcher(testOptions());
  for (const Case& c : cases) {
    UpdateError error = fetchError(fetcher, c.url);
    EXPECT_EQ(error.kind(), c.kind) << c.url << ": " << error.localizedDescription();
  }
}

}  // namespace
