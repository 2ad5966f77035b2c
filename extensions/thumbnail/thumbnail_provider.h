#pragma once
// The thumbnail extension's entry: one request per file and size, answered off the caller's
// thread by the thumbnail provider of the file's format, chosen by the lower-cased extension.
//
// Not the core's per-format interface vf::ThumbnailProvider: this class only chooses among
// those providers and reports what the chosen one answers.

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/quicklook/thumbnail.h"

namespace vf {
class ThumbnailProvider;
}

namespace vf::concurrency {
class SerialQueue;
}

namespace vf::thumbnail {

// The extensions that have a thumbnail, in the order they are matched.
inline constexpr std::array<std::string_view, 8> kThumbnailExtensions = {"3mf", "stl", "obj", "dxf",
                                                                         "asc", "ply", "xcs", "xs"};

// Finds the format provider of a lower-cased extension; null when this build has none.
using ProviderLookup = std::function<const vf::ThumbnailProvider*(std::string_view)>;

// Receives a request's outcome: a reply and no error, an error and no reply, or neither (an
// extension without a provider, or a provider that found nothing to draw).
using ThumbnailHandler =
    std::function<void(std::optional<quicklook::ThumbnailReply>, std::exception_ptr)>;

// The process's thumbnail queue: two workers of its own, never the loaders' pool, so a
// provider that waits for a load cannot take the threads the load needs.
concurrency::SerialQueue& thumbnailQueue();

class ThumbnailProvider {
 public:
  // The registry's providers on thumbnailQueue().
  ThumbnailProvider();
  // For tests: other providers, another queue (which must outlive every request).
  ThumbnailProvider(ProviderLookup lookup, concurrency::SerialQueue& queue);

  // Returns at once; the request runs on the queue, and `handler` is called there exactly
  // once. Thread-safe: requests share nothing.
  void provideThumbnail(const quicklook::ThumbnailRequest& request, ThumbnailHandler handler) const;

  // The same choice and call on the calling thread: the chosen provider's reply, none for an
  // extension without one; the provider's error is thrown unchanged.
  std::optional<quicklook::ThumbnailReply> answer(const quicklook::ThumbnailRequest& request) const;

 private:
  ProviderLookup lookup_;
  concurrency::SerialQueue* queue_;
};

}  // namespace vf::thumbnail
