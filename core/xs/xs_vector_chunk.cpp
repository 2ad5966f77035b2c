#include <stdexcept>

#include "core/xs/xs_reader.h"

namespace vf {
XSReader::VectorChunk XSReader::VectorChunk::decode(std::span<const std::byte>) {
  throw std::logic_error("no JSON layer yet");
}
}  // namespace vf
