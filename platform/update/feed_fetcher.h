#pragma once
// Reads an update feed: over https, over http on this computer, or from a local file, with a
// time limit, a size cap and redirects checked against the same allow-list.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/update/appcast.h"

namespace vf::update {

struct FetchOptions {
  std::chrono::milliseconds timeout{15000};  // for the whole check, redirects included
  std::size_t maximumBytes = maximumFeedBytes;
  int maximumRedirects = 5;
  std::string userAgent = "Vistaform";
};

// "Vistaform/<short version>", the User-Agent of every request.
std::string userAgentFor(std::string_view shortVersion);

class FeedFetcher {
 public:
  explicit FeedFetcher(FetchOptions options = {}) : options_(std::move(options)) {}

  // The feed's bytes. Only a final HTTP status of 200 is accepted; each redirect target must
  // pass checkedRedirectTarget() before it is contacted; a body past the cap ends the transfer.
  // A file:// feed must be a regular file (never a FIFO or a device). Setting `*cancelled` ends
  // a transfer in progress. Throws UpdateError.
  std::string fetch(std::string_view url, const std::atomic<bool>* cancelled = nullptr) const;

  const FetchOptions& options() const { return options_; }

 private:
  FetchOptions options_;
};

}  // namespace vf::update
