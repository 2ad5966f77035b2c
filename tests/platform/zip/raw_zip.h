#pragma once
// A tiny ZIP writer for tests: every header field is the test's to choose, so damaged
// archives (wrong CRC, lying sizes, odd methods, encryption flags) are as easy as sound ones.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vf::zip::testing {

struct RawMember {
  std::string name;
  std::vector<std::byte> payload;  // as stored: already compressed for deflated members
  std::uint16_t method = 0;
  std::uint16_t flags = 0;  // general-purpose bits; bit 0 marks encryption
  std::uint32_t crc = 0;
  std::uint32_t declaredSize = 0;  // uncompressed size written in both headers
};

std::vector<std::byte> bytesOf(std::string_view text);

// A stored member with a correct CRC and size.
RawMember storedMember(std::string name, std::string_view content);

// A deflated member with a correct CRC and size.
RawMember deflatedMember(std::string name, const std::vector<std::byte>& content);

// A deflated member of `prefix` followed by `count` copies of `fill`, with a correct CRC and
// size, streamed: a bomb of gigabytes is built from one megabyte and never held inflated.
// The whole content must stay below 4 GiB.
RawMember repeatedDeflatedMember(std::string name, std::string_view prefix, char fill,
                                 std::uint64_t count);

// Local headers, data, central directory and end record, in that order.
std::vector<std::byte> writeRawZip(const std::vector<RawMember>& members);

std::uint32_t crcOf(const std::vector<std::byte>& bytes);

}  // namespace vf::zip::testing
