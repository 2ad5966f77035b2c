/*
 * Reads a feed into memory under a size cap, from a local file or over HTTP. fetch checks the
 * address first and then picks readFeedFile or fetchOverHttp; the latter makes one request per hop
 * and vets each redirect target before using it, all under one deadline. During a request libcurl
 * calls onBody and onProgress, which share a Transfer with throwTransferError, so that an
 * oversized or cancelled download can be told from a network failure. The cancel flag is consulted
 * only for HTTP.
 */
#include "platform/update/feed_fetcher.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/update/feed_address.h"
#include "platform/update/update_error.h"

namespace vf::update {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = UpdateError::Kind;

std::string quoted(std::string_view text) {
  return "\u201C" + std::string(text) + "\u201D";
}

// A cap of 1048576 reads as "1 MiB", one of 1536 as "1536 bytes".
std::string tooLargeMessage(std::size_t cap) {
  return "The update feed is larger than " +
         (cap % (1024 * 1024) == 0 ? std::to_string(cap / (1024 * 1024)) + " MiB"
                                   : std::to_string(cap) + " bytes") +
         ".";
}

// Gives "1 second" for 1000 ms, "30 seconds" for 30000 and "1500 ms" for 1500.
std::string durationText(std::chrono::milliseconds duration) {
  auto ms = duration.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return std::to_string(ms) + " ms";
}

// ---- file:// feeds

struct FileDescriptor {
  // Negative means that nothing is open. The destructor closes the file on each path out, thrown
  // errors included; a copy would close it twice.
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string systemMessage(int error) {
  return std::system_category().message(error);
}

// Opened without blocking, so a FIFO cannot stall the check before fstat() refuses it.
std::string readFeedFile(const std::string& path, std::size_t cap) {
  // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
  // terminal device from becoming the controlling one.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) {
    throw UpdateError(Kind::fileUnreadable, "The update feed file " + quoted(path) +
                                                " could not be opened: " + systemMessage(errno) +
                                                ".");
  }
  struct stat info {};
  // Asks about the open descriptor and not the path, so the file checked is the file read even if
  // the path is replaced in between.
  if (::fstat(file.fd, &info) != 0) {
    throw UpdateError(Kind::fileUnreadable, "The update feed file " + quoted(path) +
                                                " could not be read: " + systemMessage(errno) +
                                                ".");
  }
  if (!S_ISREG(info.st_mode)) {
    throw UpdateError(Kind::notRegularFile,
                      "The update feed " + quoted(path) + " is not a regular file.");
  }
  // Refused before the buffer is sized from st_size, so a huge file costs no memory.
  if (static_cast<std::uint64_t>(info.st_size) > cap) {
    throw UpdateError(Kind::feedTooLarge, tooLargeMessage(cap));
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);  // one more shows a file that grew
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so it repeats until the buffer is full or the
  // file ends.
  while (filled < bytes.size()) {
    ssize_t count = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    // A signal interrupted the read before any data came; trying again loses nothing.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      throw UpdateError(Kind::fileUnreadable, "The update feed file " + quoted(path) +
                                                  " could not be read: " + systemMessage(errno) +
                                                  ".");
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  // Catches growth after fstat: with a cap of 100 and a file of 100 bytes the buffer holds 101,
  // and a filled last byte means the file is now too large.
  if (filled > cap) throw UpdateError(Kind::feedTooLarge, tooLargeMessage(cap));
  bytes.resize(filled);
  return bytes;
}

// ---- http and https feeds

void initialiseCurl() {
  // The global setup runs once, even when several threads fetch at the same time.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
  std::string body;
  std::size_t cap = 0;
  // Set by onBody, since libcurl's own code for a refused write does not say why it was refused.
  bool overCap = false;
  const std::atomic<bool>* cancelled = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userData) {
  auto& transfer = *static_cast<Transfer*>(userData);
  std::size_t bytes = size * count;
  // Cannot wrap, as the body never grows beyond the cap. With a cap of 100 and 90 bytes held, a
  // piece of 11 is refused whole and one of 10 fits.
  if (bytes > transfer.cap - transfer.body.size()) {
    transfer.overCap = true;
    return 0;  // anything other than `bytes` makes libcurl stop with CURLE_WRITE_ERROR
  }
  transfer.body.append(data, bytes);
  return bytes;
}

int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(userData);
  // Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; a null flag means the
  // transfer cannot be cancelled.
  return (transfer.cancelled && transfer.cancelled->load()) ? 1 : 0;
}

struct Response {
  long status = 0;
  std::string redirectTarget;
  std::string body;
};

[[noreturn]] void throwTransferError(CURLcode code, const Transfer& transfer, const char* detail,
                                     const FetchOptions& options) {
  // Tested first, because a stop from onBody arrives as CURLE_WRITE_ERROR and would otherwise be
  // reported as a network failure. CURLE_FILESIZE_EXCEEDED comes from libcurl's own size limit.
  if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    throw UpdateError(Kind::feedTooLarge, tooLargeMessage(transfer.cap));
  }
  if (code == CURLE_ABORTED_BY_CALLBACK && transfer.cancelled && transfer.cancelled->load()) {
    throw UpdateError(Kind::cancelled, "The update check was cancelled.");
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // Names the full timeout, although this request may have been given only what earlier hops
    // left of it.
    throw UpdateError(Kind::timedOut, "The update feed did not arrive within " +
                                          durationText(options.timeout) + ".");
  }
  std::string message =
      std::string("The update feed could not be downloaded: ") + curl_easy_strerror(code);
  if (detail && *detail) message += std::string(" (") + detail + ")";
  throw UpdateError(Kind::network, message + ".");
}

// One request, without following redirects: the caller vets each target first.
Response request(const FeedAddress& address, std::chrono::milliseconds remaining,
                 const FetchOptions& options, const std::atomic<bool>* cancelled) {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw UpdateError(Kind::network, "The network library could not be started.");
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(
      nullptr, "Accept: application/rss+xml, application/xml;q=0.9, text/xml;q=0.8, */*;q=0.1"));

  Transfer transfer;
  transfer.cap = options.maximumBytes;
  transfer.cancelled = cancelled;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  // At least 1, because libcurl takes 0 as "no limit" for the whole transfer.
  long milliseconds =
      static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, remaining.count()));
  curl_easy_setopt(h, CURLOPT_URL, address.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, milliseconds);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // decoded bytes count against the cap
  // Stops early when the server announces a larger size; onBody covers answers that announce none
  // or grow when decoded.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maximumBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // libcurl calls onProgress only when this is 0, so cancelling depends on it.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  // This computer's own addresses are never sent through a proxy from the environment.
  if (address.scheme == FeedAddress::Scheme::http) curl_easy_setopt(h, CURLOPT_PROXY, "");

  CURLcode code = curl_easy_perform(h);
  // An HTTP error status is not a failure here: a 404 comes back as a Response, and fetchOverHttp
  // judges it.
  if (code != CURLE_OK) throwTransferError(code, transfer, detail, options);

  Response response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  char* location = nullptr;
  // With following switched off, libcurl reports where it would have gone. The string belongs to
  // the handle, so it is copied before the handle is released.
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
    response.redirectTarget = location;  // already resolved against the request's address
  }
  response.body = std::move(transfer.body);
  return response;
}

bool isRedirect(long status) {
  // Other 3xx codes, such as 304, are not followed and end as an httpStatus error.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string fetchOverHttp(FeedAddress address, const FetchOptions& options,
                          const std::atomic<bool>* cancelled) {
  initialiseCurl();
  // One deadline covers all hops: with a timeout of 10 seconds, a first request that takes 4
  // leaves 6 for the next.
  auto deadline = Clock::now() + options.timeout;
  for (int redirects = 0;; ++redirects) {
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) {
      throw UpdateError(Kind::timedOut, "The update feed did not arrive within " +
                                            durationText(options.timeout) + ".");
    }
    Response response = request(address, remaining, options, cancelled);
    if (isRedirect(response.status)) {
      // With a maximum of 3, three redirects are followed and the fourth throws, so at most four
      // requests are made.
      if (redirects >= options.maximumRedirects) {
        throw UpdateError(Kind::tooManyRedirects, "The update server redirected more than " +
                                                      std::to_string(options.maximumRedirects) +
                                                      " times.");
      }
      if (response.redirectTarget.empty()) {
        throw UpdateError(Kind::network, "The update server sent a redirect without a target.");
      }
      // Throws for a target that is not allowed, before any request goes to it.
      address = checkedRedirectTarget(response.redirectTarget);
      continue;
    }
    // Other success codes, such as 204, are errors too.
    if (response.status != 200) {
      throw UpdateError(Kind::httpStatus, "The update server answered with HTTP status " +
                                              std::to_string(response.status) + ".");
    }
    return std::move(response.body);
  }
}

}  // namespace

std::string userAgentFor(std::string_view shortVersion) {
  return "Vistaform/" + std::string(shortVersion);
}

std::string FeedFetcher::fetch(std::string_view url, const std::atomic<bool>* cancelled) const {
  // Throws before any file or connection is opened.
  FeedAddress address = checkedFeedAddress(url);
  if (address.scheme == FeedAddress::Scheme::file) {
    return readFeedFile(address.filePath, options_.maximumBytes);
  }
  // `cancelled` may be null; otherwise the flag must stay alive until this returns, as it is read
  // during the transfer.
  return fetchOverHttp(std::move(address), options_, cancelled);
}

}  // namespace vf::update
