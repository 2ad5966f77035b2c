#pragma once
// The steps of the path-data parser, exposed for its tests.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace vf::detail {

// Letters become one-letter tokens; runs of other characters become number candidates, split
// at separators (commas and Unicode white space), at a "-" not after an exponent letter and
// at a second ".". Tokens are never empty.
std::vector<std::string> tokenizePathData(std::string_view text);

// True when the token is a single Unicode letter (a command candidate).
bool isLetterToken(std::string_view token);

// The number at `index` (C-locale decimal, nearest float, within the float range); advances
// the index only on success.
std::optional<float> readPathNumber(const std::vector<std::string>& tokens, std::size_t& index);

// Two numbers; on failure the index is back where the pair began.
std::optional<scene::Vec2> readPathPoint(const std::vector<std::string>& tokens,
                                         std::size_t& index);

// One arc flag. "0" and "1" are flags; a longer token that starts with "0" or "1" gives its
// first character as the flag and stays in the list with the rest (compact flags such as
// "0110"); another whole decimal integer is a flag, true when not zero.
std::optional<bool> readPathFlag(std::vector<std::string>& tokens, std::size_t& index);

}  // namespace vf::detail
