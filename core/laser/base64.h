#pragma once
// Base64 as the laser projects embed images and models: lenient about what surrounds the
// alphabet, strict about the alphabet itself.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vf {

// Characters outside "A-Z a-z 0-9 + / =" are passed over; what remains must come in groups
// of four with "=" only as the padding of the last group. Nothing otherwise. The output is
// reserved from the input size, so it never exceeds three quarters of it.
std::optional<std::vector<std::byte>> decodeBase64IgnoringUnknownCharacters(std::string_view text);

}  // namespace vf
