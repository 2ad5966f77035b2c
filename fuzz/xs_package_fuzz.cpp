// Arbitrary bytes as an XS package, read the way a load reads it: the project, the device, every
// canvas descriptor and its chunks through the chunk reader, the vector lookups of path
// elements and the model resources of 3D models. Bytes that are no ZIP archive are decoded as
// each JSON member instead. Errors must be the package's or the decoder's; reads stay within
// their caps.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/xs/xs_documents.h"
#include "core/xs/xs_reader.h"
#include "fuzz/xs_package_reads.h"
#include "platform/json/decoding.h"

namespace {

using namespace vf;
using fuzzing::tolerate;

void decodeAsEveryMember(std::span<const std::byte> bytes) {
  tolerate([&] { decodeXSProject(bytes); });
  tolerate([&] { decodeXSDevice(bytes); });
  tolerate([&] { decodeXSCanvasDescriptor(bytes); });
  tolerate([&] {
    const auto file = decodeXSDisplaysFile(bytes, 4096);
    if (file.displays.size() > 4096) std::abort();
  });
  tolerate([&] { decodeXSModelResource(bytes); });
  tolerate([&] { XSReader::VectorChunk::decode(bytes); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* first = reinterpret_cast<const std::byte*>(data);
  auto bytes = std::make_shared<const std::vector<std::byte>>(first, first + size);
  std::optional<XSPackage> package;
  try {
    package.emplace(XSPackage::fromBytes(bytes, fuzzing::fuzzLimits()));
  } catch (const zip::ZipError&) {
    decodeAsEveryMember(*bytes);
    return 0;
  }
  tolerate([&] { fuzzing::readPackage(*package); });
  if (package->bytesRead() > package->limits().maxPackageBytes) std::abort();
  return 0;
}
