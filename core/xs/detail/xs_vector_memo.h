#pragma once
// What the vector lookup has learnt about the vector files of an open package, bucket by
// bucket. The files of a bucket are decoded in order, each at most once; the hashes of the
// files decoded so far are merged with the first file's value winning, which is the value a
// search from data-0 finds. The search stops for good at the first file that is absent, cannot
// be read or does not decode, so that outcome is remembered as the bucket's end.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vf::detail {

struct XSTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

class XSVectorMemo {
 public:
  struct Bucket {
    std::unordered_map<std::string, std::string, XSTextHash, std::equal_to<>> paths;
    std::uint64_t filesDecoded = 0;  // data-0 … data-(filesDecoded-1) are merged into `paths`
    bool ended = false;              // the file data-filesDecoded is absent or failed
    std::exception_ptr endError;     // its failure; null when it is absent
  };

  Bucket& bucket(std::string_view bucketType) {
    auto found = buckets_.find(bucketType);
    if (found == buckets_.end()) found = buckets_.emplace(std::string(bucketType), Bucket{}).first;
    return found->second;
  }

 private:
  std::unordered_map<std::string, Bucket, XSTextHash, std::equal_to<>> buckets_;
};

}  // namespace vf::detail
