#pragma once
// The package relationships part ("/_rels/.rels"), as far as the model reader needs it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vf::threemf::detail {

// The part name that the first relationship of `type` targets (type compared ignoring ASCII
// case, as package relationship types are), resolved against the package root. None when the
// bytes are not well-formed XML or hold no such relationship.
std::optional<std::string> relationshipTarget(std::vector<std::byte> bytes, std::string_view type);

}  // namespace vf::threemf::detail
