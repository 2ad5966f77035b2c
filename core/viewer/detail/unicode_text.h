#pragma once
// Small UTF-8 text helpers of the colour parser and the extension rules.

#include <cstddef>
#include <string>
#include <string_view>

namespace vf::detail {

// Without the white space and line breaks (Unicode categories Z*, U+0009–U+000D, U+0085) at
// both ends, or at the start only. Malformed bytes count as text.
std::string_view trimWhitespace(std::string_view text);
std::string_view trimLeadingWhitespace(std::string_view text);

// The number of code points; a malformed byte counts as one.
std::size_t codePointCount(std::string_view text);

// ASCII letters lower-cased, every other byte kept.
std::string asciiLowercased(std::string_view text);

}  // namespace vf::detail
