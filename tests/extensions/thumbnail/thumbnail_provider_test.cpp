// The thumbnail extension's dispatch, with fake format providers: which provider a file name
// reaches, what the handler receives, and that it receives it exactly once, off the caller's
// thread.

#include "extensions/thumbnail/thumbnail_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/registry/thumbnail_providers.h"
#include "core/viewer/stl_thumbnail_provider.h"
#include "core/viewer/thumbnail_provider.h"
#include "platform/base/error.h"
#include "platform/concurrency/serial_queue.h"

namespace vf::thumbnail {
namespace {

class FakeError : public Error {
 public:
  std::string debugName() const override { return "FakeError"; }
};

// Answers with a reply whose context size names the provider, nothing, or FakeError.
class FakeProvider final : public vf::ThumbnailProvider {
 public:
  enum class Answer { reply, nothing, error };
  FakeProvider(double tag, Answer answer) : tag_(tag), answer_(answer) {}

  std::optional<image::Image> renderedThumbnailImage(const Url&, Size, double) const override {
    return std::nullopt;
  }
  std::optional<quicklook::ThumbnailReply> thumbnailReply(
      const quicklook::ThumbnailRequest&) const override {
    // Counted before the answer is picked, so a call that throws or returns nothing counts too.
    ++calls;
    if (answer_ == Answer::error) throw FakeError();
    if (answer_ == Answer::nothing) return std::nullopt;
    return quicklook::ThumbnailReply{{tag_, tag_}, [](image::BitmapContext&) { return true; }};
  }

  mutable std::atomic<int> calls = 0;

 private:
  double tag_;
  Answer answer_;
};

struct Outcome {
  int calls = 0;
  std::optional<quicklook::ThumbnailReply> reply;
  std::exception_ptr error;
  std::thread::id thread;
};

// Runs one request and waits for its handler; then waits a little more so that a second call
// would be seen.
Outcome runRequest(const ThumbnailProvider& provider, const std::string& path) {
  // The handler writes to these locals by reference, from another thread. The mutex covers both
  // its writes and the wait below, and the wait comes before the return because the locals end
  // with this call.
  std::mutex mutex;
  std::condition_variable called;
  Outcome outcome;
  provider.provideThumbnail(
      {Url::fromLocalPath(path), {64, 64}, 1},
      [&](std::optional<quicklook::ThumbnailReply> reply, std::exception_ptr error) {
        const std::lock_guard<std::mutex> lock(mutex);
        ++outcome.calls;
        outcome.reply = std::move(reply);
        outcome.error = error;
        outcome.thread = std::this_thread::get_id();
        called.notify_all();
      });
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_TRUE(called.wait_for(lock, std::chrono::seconds(10), [&] { return outcome.calls > 0; }));
  // Released before the pause: a second handler call needs the mutex to raise the count, and
  // holding it here would keep that call from being seen.
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return outcome;
}

class ThumbnailDispatchTest : public ::testing::Test {
 protected:
  // One provider per extension of the table, told apart by the size of its reply (1 to 8).
  ThumbnailDispatchTest() {
    // The first extension gets 1, since tag++ hands over the old value. tagOf works out the same
    // number from the position in the table, so the two must stay in step.
    double tag = 1;
    for (auto extension : kThumbnailExtensions)
      fakes_.emplace(std::string(extension),
                     std::make_unique<FakeProvider>(tag++, FakeProvider::Answer::reply));
  }

  // The lookup reads fakes_ when it runs, so a test may erase or replace an entry before it sends
  // its request. An extension without an entry is still recorded in looked_ and answered with
  // null.
  ThumbnailProvider provider() {
    return ThumbnailProvider(
        [this](std::string_view extension) -> const vf::ThumbnailProvider* {
          const std::lock_guard<std::mutex> lock(lookedMutex_);
          looked_.emplace_back(extension);
          auto found = fakes_.find(std::string(extension));
          return found == fakes_.end() ? nullptr : found->second.get();
        },
        queue_);
  }

  static double tagOf(std::string_view extension) {
    const auto* at = std::find(kThumbnailExtensions.begin(), kThumbnailExtensions.end(), extension);
    return static_cast<double>(at - kThumbnailExtensions.begin() + 1);
  }

  std::map<std::string, std::unique_ptr<FakeProvider>> fakes_;
  std::mutex lookedMutex_;
  std::vector<std::string> looked_;  // the extensions looked up, in order
  // Declared last so that it is destroyed first: jobs still in it use the members above, which
  // must outlive them.
  concurrency::SerialQueue queue_{"test-thumbnail", 2};
};

TEST_F(ThumbnailDispatchTest, EachExtensionReachesItsProviderWhateverItsCase) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/m/a.3mf", "3mf"}, {"/m/a.3MF", "3mf"}, {"/m/a.stl", "stl"},   {"/m/a.STL", "stl"},
      {"/m/a.Obj", "obj"}, {"/m/a.dxf", "dxf"}, {"/m/a.ASC", "asc"},   {"/m/a.ply", "ply"},
      {"/m/a.xcs", "xcs"}, {"/m/a.XS", "xs"},   {"/m/a.b.stl", "stl"},
  };
  auto dispatch = provider();
  for (const auto& c : cases) {
    // Emptied so that the check below covers this request alone. It asks for a single lookup under
    // the lower-case name: "/m/a.3MF" must be looked up once, as "3mf".
    looked_.clear();
    const Outcome outcome = runRequest(dispatch, c.path);
    ASSERT_TRUE(outcome.reply) << c.path;
    EXPECT_EQ(outcome.reply->contextSize.width, tagOf(c.extension)) << c.path;
    EXPECT_FALSE(outcome.error) << c.path;
    EXPECT_EQ(looked_, std::vector<std::string>{c.extension}) << c.path;
  }
}

TEST_F(ThumbnailDispatchTest, OtherExtensionsGetNeitherReplyNorErrorAndReachNoProvider) {
  auto dispatch = provider();
  // Near misses: a known extension that is not the last one, an empty one after a final dot,
  // "stlx", which starts with a known one, and "x", with which two known ones start. They must be
  // turned away before the lookup, so looked_ stays empty.
  for (const char* path :
       {"/m/a.png", "/m/notes", "/m/a.stl.bak", "/m/a.", "/m/a.stlx", "/m/a.x"}) {
    looked_.clear();
    const Outcome outcome = runRequest(dispatch, path);
    EXPECT_EQ(outcome.calls, 1) << path;
    EXPECT_FALSE(outcome.reply) << path;
    EXPECT_FALSE(outcome.error) << path;
    EXPECT_TRUE(looked_.empty()) << path;
  }
}

TEST_F(ThumbnailDispatchTest, AFormatWithoutProviderInThisBuildGetsNoReply) {
  // Unlike the unknown extensions above, "xcs" is in the table; here it is the lookup that comes
  // back with null.
  fakes_.erase("xcs");
  const Outcome outcome = runRequest(provider(), "/m/project.xcs");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.reply);
  EXPECT_FALSE(outcome.error);
}

TEST_F(ThumbnailDispatchTest, AProviderErrorArrivesUnchangedWithoutReply) {
  fakes_["dxf"] = std::make_unique<FakeProvider>(4, FakeProvider::Answer::error);
  const Outcome outcome = runRequest(provider(), "/m/plan.DXF");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.reply);
  ASSERT_TRUE(outcome.error);
  // Rethrowing shows the error's real type: one wrapped or replaced on the way would not be caught
  // as FakeError.
  EXPECT_THROW(std::rethrow_exception(outcome.error), FakeError);
}

TEST_F(ThumbnailDispatchTest, AProviderWithNothingToDrawGivesNeitherReplyNorError) {
  fakes_["ply"] = std::make_unique<FakeProvider>(6, FakeProvider::Answer::nothing);
  const Outcome outcome = runRequest(provider(), "/m/cloud.ply");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.reply);
  EXPECT_FALSE(outcome.error);
  // The handler gets the same empty pair as for an unknown extension, so only this count shows
  // that the provider was asked.
  EXPECT_EQ(fakes_["ply"]->calls, 1);
}

TEST_F(ThumbnailDispatchTest, TheHandlerRunsOnTheQueueNotOnTheCaller) {
  // If the handler ran inside provideThumbnail it would still get the mutex, since runRequest
  // locks it only afterwards; the test would then fail on the ids instead of hanging.
  const Outcome outcome = runRequest(provider(), "/m/a.stl");
  EXPECT_NE(outcome.thread, std::this_thread::get_id());
}

TEST_F(ThumbnailDispatchTest, ProvideThumbnailReturnsBeforeTheProviderAnswers) {
  // A provider blocked until the test lets it go: the request must have returned by then.
  class BlockedProvider final : public vf::ThumbnailProvider {
   public:
    std::optional<image::Image> renderedThumbnailImage(const Url&, Size, double) const override {
      return std::nullopt;
    }
    std::optional<quicklook::ThumbnailReply> thumbnailReply(
        const quicklook::ThumbnailRequest&) const override {
      std::unique_lock<std::mutex> lock(mutex);
      released.wait(lock, [this] { return go; });
      return std::nullopt;
    }
    mutable std::mutex mutex;
    mutable std::condition_variable released;
    bool go = false;
  } blocked;
  std::atomic<int> calls = 0;
  {
    concurrency::SerialQueue queue("test-blocked", 1);
    const ThumbnailProvider dispatch([&](std::string_view) { return &blocked; }, queue);
    dispatch.provideThumbnail({Url::fromLocalPath("/m/a.stl"), {64, 64}, 1},
                              [&](auto, auto) { ++calls; });
    // Needs no timing: the provider cannot answer before go is set, and go is still false here.
    EXPECT_EQ(calls, 0);
    {
      // Set under the provider's mutex, so the change cannot fall between the waiter's check of go
      // and its sleep, where the notification would be lost.
      const std::lock_guard<std::mutex> lock(blocked.mutex);
      blocked.go = true;
    }
    blocked.released.notify_all();
  }  // the queue finishes its job before it goes
  EXPECT_EQ(calls, 1);
}

TEST_F(ThumbnailDispatchTest, ConcurrentRequestsAreEachAnsweredOnce) {
  fakes_["asc"] = std::make_unique<FakeProvider>(5, FakeProvider::Answer::error);
  // The paths lead to a reply, a provider error, no provider, and a reply again. Fifty rounds make
  // 200 requests, 50 for each path; request 6, for example, has 6 % 4 = 2 and asks for the png.
  const char* paths[] = {"/m/a.stl", "/m/a.asc", "/m/a.png", "/m/a.3mf"};
  constexpr int kRounds = 50;
  std::mutex mutex;
  std::condition_variable called;
  std::map<int, int> callsByRequest;
  auto dispatch = provider();
  for (int i = 0; i < kRounds * 4; ++i) {
    dispatch.provideThumbnail({Url::fromLocalPath(paths[i % 4]), {32, 32}, 1}, [&, i](auto, auto) {
      const std::lock_guard<std::mutex> lock(mutex);
      ++callsByRequest[i];
      called.notify_all();
    });
  }
  std::unique_lock<std::mutex> lock(mutex);
  // The map gains an entry at a request's first answer, so 200 entries mean that each was answered
  // at least once. A double answer raises a value instead, which the loop below catches.
  ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10),
                              [&] { return callsByRequest.size() == kRounds * 4; }));
  for (const auto& [request, calls] : callsByRequest)
    EXPECT_EQ(calls, 1) << request;
}

TEST(ThumbnailRegistry, ObjFilesGetTheStlProvidersThumbnail) {
  const auto* stl = thumbnailProviderFor("stl");
  ASSERT_NE(stl, nullptr);
  // Compares addresses: both extensions share one provider object, not two of the same type.
  EXPECT_EQ(thumbnailProviderFor("obj"), stl);
  EXPECT_NE(dynamic_cast<const STLThumbnailProvider*>(stl), nullptr);
}

}  // namespace
}  // namespace vf::thumbnail
