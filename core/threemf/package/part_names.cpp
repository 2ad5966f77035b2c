/*
 * Resolves a target against the part that names it, by splitting both paths into one list of
 * segments and joining the result.
 */
#include <string>
#include <string_view>
#include <vector>

#include "core/threemf/package/package_reader.h"

namespace vf::threemf {
namespace {

// Adds to segments already present, so a ".." can remove a folder from an earlier call. The views
// point into the caller's text, which must outlive them.
void appendSegments(std::string_view path, std::vector<std::string_view>& segments, bool& escaped) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (segments.empty()) {
        escaped = true;
        return;
      }
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
}

}  // namespace

// From "/3D/a.model", the target "../Other/b.model" starts with the segment "3D", drops it at ".."
// and gives "/Other/b.model". One more ".." would leave the root and give none.
std::optional<std::string> resolvePartName(std::string_view target, std::string_view source) {
  if (target.find("://") != std::string_view::npos) return std::nullopt;
  std::string normalizedTarget(target);
  for (char& c : normalizedTarget) {
    if (c == '\\') c = '/';
  }
  std::string normalizedSource(source);
  for (char& c : normalizedSource) {
    if (c == '\\') c = '/';
  }

  std::vector<std::string_view> segments;
  bool escaped = false;
  if (normalizedTarget.empty() || normalizedTarget.front() != '/') {
    // Relative to the folder of the source part.
    const std::size_t slash = normalizedSource.rfind('/');
    if (slash != std::string::npos) {
      appendSegments(std::string_view(normalizedSource).substr(0, slash), segments, escaped);
    }
  }
  appendSegments(normalizedTarget, segments, escaped);
  // A target that resolves to the root itself, such as "/", names no part.
  if (escaped || segments.empty()) return std::nullopt;

  std::string name;
  for (const std::string_view segment : segments) {
    name += '/';
    name += segment;
  }
  return name;
}

}  // namespace vf::threemf
