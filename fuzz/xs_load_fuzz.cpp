// Arbitrary bytes as an XS package, loaded the way the viewer loads one and thumbnailed the way
// the thumbnailer does (up to the render): the project, the device, the scene with its flat
// element nodes or its 3D canvas, and the file information. Failures must be the package's,
// the decoder's or the XS errors; the package must be closed afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/xs/xs_documents.h"
#include "core/xs/xs_file_loader.h"
#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"
#include "fuzz/xs_package_reads.h"
#include "platform/json/decoding.h"
#include "platform/zip/zip_error.h"

namespace {

using namespace vf;

void load(const std::shared_ptr<const std::vector<std::byte>>& bytes) {
  XSPackage package = XSPackage::fromBytes(bytes, fuzzing::fuzzLimits());
  try {
    const SceneLoadResult result = XSFileLoader::loadPackage(package, "fuzz.xs", XCSColorScene());
    if (!result.scene || !result.fileInfo || !result.fileInfo->asXS()) std::abort();
  } catch (const zip::ZipError&) {
  } catch (const json::DecodingError&) {
  } catch (const XSReaderError&) {
  } catch (const XSParseError&) {
  }
  if (package.isOpen()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* begin = reinterpret_cast<const std::byte*>(data);
  auto bytes = std::make_shared<const std::vector<std::byte>>(begin, begin + size);
  try {
    load(bytes);
  } catch (const zip::ZipError&) {
    // Not a ZIP archive at all.
  }
  return 0;
}
