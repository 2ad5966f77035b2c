#include "extensions/thumbnail/thumbnail_provider.h"

#include <algorithm>
#include <utility>

#include "core/registry/thumbnail_providers.h"
#include "core/viewer/thumbnail_provider.h"
#include "platform/concurrency/serial_queue.h"
#include "platform/text/unicode.h"

namespace vf::thumbnail {

concurrency::SerialQueue& thumbnailQueue() {
  // Never destroyed: a request still running when the process exits must not be joined from
  // a static destructor.
  static auto* queue = new concurrency::SerialQueue("vf-thumbnail", 2);
  return *queue;
}

ThumbnailProvider::ThumbnailProvider()
    : ThumbnailProvider([](std::string_view extension) { return thumbnailProviderFor(extension); },
                        thumbnailQueue()) {}

ThumbnailProvider::ThumbnailProvider(ProviderLookup lookup, concurrency::SerialQueue& queue)
    : lookup_(std::move(lookup)), queue_(&queue) {}

std::optional<quicklook::ThumbnailReply> ThumbnailProvider::answer(
    const quicklook::ThumbnailRequest& request) const {
  const std::string extension = text::toLowerASCII(request.fileURL.pathExtension());
  const auto* known =
      std::find(kThumbnailExtensions.begin(), kThumbnailExtensions.end(), extension);
  if (known == kThumbnailExtensions.end()) return std::nullopt;
  const vf::ThumbnailProvider* provider = lookup_(*known);
  if (provider == nullptr) return std::nullopt;
  return provider->thumbnailReply(request);
}

void ThumbnailProvider::provideThumbnail(const quicklook::ThumbnailRequest& request,
                                         ThumbnailHandler handler) const {
  // The job owns copies of everything it uses, so the provider object may go before it runs.
  queue_->submit([self = *this, request, handler = std::move(handler)] {
    std::optional<quicklook::ThumbnailReply> reply;
    std::exception_ptr error;
    try {
      reply = self.answer(request);
    } catch (...) {
      error = std::current_exception();
    }
    handler(std::move(reply), error);
  });
}

}  // namespace vf::thumbnail
