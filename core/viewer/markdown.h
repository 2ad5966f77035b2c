#pragma once
// Markdown text (the mouse-help lines) as styled runs the UI layer shows.

#include <string>
#include <string_view>
#include <vector>

namespace vf {

struct StyledRun {
  std::string text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

struct StyledText {
  std::vector<StyledRun> runs;
  std::string plainText() const;
  friend bool operator==(const StyledText&, const StyledText&) = default;
};

// The text parsed as Markdown (inline styles; block structure flattened to text). When parsing
// fails the answer is the text itself as one plain run. Never throws.
StyledText asMarkdown(std::string_view text);

}  // namespace vf
