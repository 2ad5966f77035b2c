#pragma once
// What a preview host asks a preview controller to prepare.

#include "platform/url/url.h"

namespace vf::quicklook {

struct PreviewRequest {
  Url fileURL;
};

}  // namespace vf::quicklook
