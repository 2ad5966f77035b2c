#include "core/meshes/ply/detail/text_scan.h"

#include <cstdint>
#include <cstring>

#include "platform/text/unicode.h"

namespace vf::meshes::detail {

TextEncoding classifyText(std::string_view bytes) {
  // Eight bytes at a time: most files are pure ASCII, and then no decoding question arises.
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  for (; p != end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) {
      return text::isValidUtf8(bytes) ? TextEncoding::utf8 : TextEncoding::latin1;
    }
  }
  return TextEncoding::ascii;
}

}  // namespace vf::meshes::detail
