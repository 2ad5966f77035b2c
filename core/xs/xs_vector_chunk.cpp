/*
 * Turns the JSON bytes of a vector chunk into its table from hash to path.
 */
#include "core/xs/xs_reader.h"
#include "platform/json/decoding.h"

namespace vf {

XSReader::VectorChunk XSReader::VectorChunk::decode(std::span<const std::byte> bytes) {
  const json::Document document(bytes);
  const json::ObjectReader object(document.root());
  auto entries = object.required("entries", json::mapOf(json::decodeString));
  VectorChunk chunk;
  // The end is only a hint: the position affects speed, not the result.
  for (const auto& [hash, path] : entries)
    chunk.entries.emplace_hint(chunk.entries.end(), hash, path);
  return chunk;
}

}  // namespace vf
