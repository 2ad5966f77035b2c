#pragma once
// Ordering of version texts as update feeds write them ("1.4.2", "2.0b3", "1.10-rc1").

#include <compare>
#include <string_view>

namespace vf::update {

// Compares two versions component by component; components are separated by ".", "-" or "+".
// Digit runs compare by numeric value at any length ("010" == "10", "10" > "9"); a missing
// trailing component counts as "0", so "1.0" == "1". Inside a component, text after the number
// marks a pre-release: "3b1" < "3" and "1.0-rc1" < "1.0". Letters compare without case.
std::weak_ordering compareVersions(std::string_view a, std::string_view b);

}  // namespace vf::update
