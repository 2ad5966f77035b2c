#include "core/laser/base64.h"

#include <array>
#include <cstdint>

namespace vf {
namespace {

constexpr std::int8_t kNotBase64 = -1;
constexpr std::int8_t kPadding = -2;

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotBase64);
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  table['='] = kPadding;
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

std::optional<std::vector<std::byte>> decodeBase64IgnoringUnknownCharacters(std::string_view text) {
  std::vector<std::byte> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int filled = 0;   // characters of the current group, padding included
  int padding = 0;  // "=" seen so far; only the last group may have them
  for (const char c : text) {
    const std::int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
    if (value == kNotBase64) continue;
    if (value == kPadding) {
      // At most two, only in the last two places of a group.
      if (filled < 2 || ++padding > 2) return std::nullopt;
    } else {
      if (padding > 0) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * filled);
    }
    if (++filled < 4) continue;
    out.push_back(static_cast<std::byte>(group >> 16));
    if (padding < 2) out.push_back(static_cast<std::byte>((group >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<std::byte>(group & 0xFF));
    group = 0;
    filled = 0;
    if (padding > 0) padding = 3;  // a group after the padding is invalid
  }
  if (filled != 0) return std::nullopt;
  return out;
}

}  // namespace vf
