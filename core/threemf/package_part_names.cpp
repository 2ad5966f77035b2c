// Part names of the thumbnail search: absolute paths inside the package, "/" separated.
#include <algorithm>
#include <vector>

#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

std::string withForwardSlashes(std::string_view text) {
  std::string path(text);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The path as an absolute file path is standardised: empty and "." segments dropped, each ".."
// taking away the segment before it (none above the root), no trailing "/".
std::string standardizedPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  if (segments.empty()) return "/";
  std::string result;
  for (const std::string_view segment : segments) {
    result += '/';
    result += segment;
  }
  return result;
}

}  // namespace

std::string PackageThumbnailExtractor::normalizedPartName(std::string_view text) {
  std::string path = withForwardSlashes(text);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return standardizedPath(path);
}

std::optional<std::string> PackageThumbnailExtractor::resolvePartName(
    std::optional<std::string_view> target, std::optional<std::string_view> relativeTo) {
  if (!target || target->empty()) return std::nullopt;
  if (target->front() == '/') return normalizedPartName(*target);
  const std::string relative = withForwardSlashes(*target);
  if (relative.find("://") != std::string::npos) return std::nullopt;  // outside the package
  if (!relativeTo) return normalizedPartName("/" + relative);
  std::string folder = normalizedPartName(*relativeTo);
  folder.erase(folder.rfind('/'));
  return normalizedPartName(standardizedPath(folder + "/" + relative));
}

bool PackageThumbnailExtractor::isMetadataPartName(std::string_view partName) {
  return text::toLowerASCII(partName).find("/metadata/") != std::string::npos;
}

}  // namespace vf
