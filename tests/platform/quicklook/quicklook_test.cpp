/*
 * Checks the plain values a host and the preview or thumbnail code exchange: defaults, and fields
 * that read back as given. The drawing block is set but never called.
 */
#include <gtest/gtest.h>

#include "platform/quicklook/preview.h"
#include "platform/quicklook/thumbnail.h"

namespace vf::quicklook {
namespace {

TEST(QuickLookValues, RequestsAndRepliesCarryWhatHostsExchange) {
  const ThumbnailRequest request{Url::fromLocalPath("/models/cube.stl"), {256, 128}};
  // The initialiser above leaves scale out, so this reads its default.
  EXPECT_EQ(request.scale, 1.0);  // one pixel per point unless the host says otherwise
  EXPECT_EQ(request.fileURL.pathExtension(), "stl");

  ThumbnailReply reply{request.maximumSize, nullptr};
  EXPECT_FALSE(reply.drawingBlock);
  reply.drawingBlock = [](image::BitmapContext&) { return true; };
  EXPECT_TRUE(reply.drawingBlock);
  EXPECT_EQ(reply.contextSize, (Size{256, 128}));

  const PreviewRequest preview{request.fileURL};
  EXPECT_TRUE(preview.fileURL.isFileURL());
}

}  // namespace
}  // namespace vf::quicklook
