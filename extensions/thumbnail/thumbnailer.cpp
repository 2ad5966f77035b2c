/*
 * Carries one thumbnail request from the command line to a PNG file. Parsed options go to
 * runThumbnailer, which resolves the input to a local file, waits for the provider's answer, draws
 * it into a square canvas and writes that out, turning each failure into a message and an exit
 * code. The provider answers on a queue thread, so the calling thread blocks on a future
 * meanwhile. A process-wide alarm covers the request and the drawing but not the final write.
 */
#include "extensions/thumbnail/thumbnailer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <string>

#include "extensions/thumbnail/thumbnail_provider.h"
#include "platform/base/error.h"
#include "platform/image/bitmap_context.h"
#include "platform/image/png_writer.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"

namespace vf::thumbnail {
namespace {

void report(const std::string& message) {
  std::fprintf(stderr, "vistaform-thumbnailer: %s\n", message.c_str());
}

// Ends with _exit, which runs no static destructors and flushes no stdio buffers; either could
// wait on a lock held by the interrupted code.
extern "C" void onTimeLimit(int /*signal*/) {
  static constexpr char kMessage[] = "vistaform-thumbnailer: gave up after the time limit\n";
  // Only async-signal-safe calls here.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(kThumbnailTimedOut);
}

// A watchdog that ends the process when the request hangs (a huge or hostile file): the file
// manager must get an answer, and a late one is worth nothing to it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) {
    // The handler goes in before the alarm is set, since an unhandled SIGALRM would kill the
    // process without the message or the exit code. The limit is raised to at least 1 because
    // alarm(0) cancels instead of arming.
    struct sigaction action = {};
    action.sa_handler = onTimeLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(static_cast<unsigned>(std::max<std::chrono::seconds::rep>(1, limit.count())));
  }
  ~Watchdog() { disarm(); }
  // The process has one alarm, so a destroyed copy would cancel it for the remaining object too.
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  static void disarm() { ::alarm(0); }
};

struct Outcome {
  std::optional<quicklook::ThumbnailReply> reply;
  std::exception_ptr error;
};

// Capturing the promise by reference relies on the handler being called exactly once: a second
// set_value would throw, and without a call get() would block until the alarm ends the process.
Outcome request(const ThumbnailProvider& provider, const quicklook::ThumbnailRequest& request) {
  std::promise<Outcome> answered;
  auto outcome = answered.get_future();
  provider.provideThumbnail(request, [&answered](std::optional<quicklook::ThumbnailReply> reply,
                                                 std::exception_ptr error) {
    answered.set_value(Outcome{std::move(reply), error});
  });
  return outcome.get();
}

}  // namespace

std::optional<ThumbnailerOptions> parseThumbnailerArguments(
    std::span<const std::string_view> args) {
  ThumbnailerOptions options;
  std::size_t i = 0;
  if (i < args.size() && args[i] == "-s") {
    if (i + 1 >= args.size()) return std::nullopt;
    const auto size = text::parseInt64(args[i + 1]);
    if (!size) return std::nullopt;
    // Clamped as 64 bits before narrowing, so a huge number cannot wrap: 5000 gives 2048 and 0
    // gives 1.
    options.size = static_cast<int>(std::clamp<std::int64_t>(*size, 1, kMaximumThumbnailSize));
    i += 2;
  }
  // The subtraction cannot wrap, as i is 2 only when both entries exist. For "-s 128 in out" it is
  // 4 - 2 = 2.
  if (args.size() - i != 2) return std::nullopt;
  if (args[i].empty() || args[i + 1].empty()) return std::nullopt;
  // Also rejects unknown options and a second -s; a file whose name begins with a dash has to be
  // given as ./-name.
  if (args[i].starts_with('-') || args[i + 1].starts_with('-')) return std::nullopt;
  options.input = std::string(args[i]);
  options.output = std::string(args[i + 1]);
  return options;
}

std::optional<Url> thumbnailerInputURL(std::string_view input) {
  // Other schemes parse here as well; runThumbnailer turns away what is not a file URL.
  if (input.find("://") != std::string_view::npos) return Url::parse(input);
  return Url::fromLocalPath(std::string(input));
}

int runThumbnailer(const ThumbnailerOptions& options, const ThumbnailProvider& provider,
                   std::chrono::seconds timeLimit) {
  const auto url = thumbnailerInputURL(options.input);
  if (!url) {
    report("not a valid URL: " + options.input);
    return kThumbnailFailed;
  }
  if (!url->isFileURL()) {
    report("not a local file: " + options.input);
    return kThumbnailFailed;
  }
  const Watchdog watchdog(timeLimit);
  const double side = options.size;
  // At scale 1 the requested size equals the canvas in pixels, for example 256 by 256.
  const Outcome outcome = request(provider, {*url, {side, side}, 1});
  if (outcome.error) {
    report(localizedDescription(outcome.error));
    return kThumbnailFailed;
  }
  if (!outcome.reply || !outcome.reply->drawingBlock) {
    report("no thumbnail for " + url->path());
    return kThumbnailFailed;
  }
  try {
    image::BitmapContext canvas(options.size, options.size);
    if (!outcome.reply->drawingBlock(canvas)) {
      report("the thumbnail of " + url->path() + " could not be drawn");
      return kThumbnailFailed;
    }
    // Done with the file: only our own small write is left, which the watchdog must not cut
    // in half.
    Watchdog::disarm();
    image::writePNG(canvas.image(), options.output);
  } catch (...) {
    report(localizedDescription(std::current_exception()));
    return kThumbnailFailed;
  }
  return kThumbnailWritten;
}

}  // namespace vf::thumbnail
