// Packages written from an archive description, so that mutations land in member contents and
// names while the archive itself stays sound (true CRCs and sizes): the member readers are
// reached through the package readers, the 3MF model, metadata and thumbnail readers and the
// XS package readers, as a load reaches them.
//
// The description is a list of members, each "==> M NAME\n" followed by its content up to the
// next "\n==> " (or the end): M "s" stores the member, anything else deflates it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/threemf/metadata/bambu_slicer_info.h"
#include "core/threemf/metadata/plate_render_data.h"
#include "core/threemf/metadata/prusa_slicer_info.h"
#include "core/threemf/package/package_reader.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "fuzz/threemf_metadata_fuzz_checks.h"
#include "fuzz/xs_package_reads.h"
#include "platform/zip/zip_archive.h"
#include "tests/platform/zip/raw_zip.h"

namespace {

using namespace vf;
using zip::testing::RawMember;

constexpr std::string_view kMarker = "==> ";
constexpr std::size_t kMaxMembers = 64;

std::vector<RawMember> describedMembers(std::string_view text) {
  std::vector<RawMember> members;
  if (!text.starts_with(kMarker)) return members;
  while (!text.empty() && members.size() < kMaxMembers) {
    text.remove_prefix(kMarker.size());
    const std::size_t next = text.find("\n==> ");
    std::string_view record = text.substr(0, next);
    text = next == std::string_view::npos ? std::string_view() : text.substr(next + 1);
    const bool stored = record.starts_with('s');
    record.remove_prefix(std::min<std::size_t>(2, record.size()));
    const std::size_t newline = record.find('\n');
    const std::string_view name = record.substr(0, newline);
    const std::string_view content =
        newline == std::string_view::npos ? std::string_view() : record.substr(newline + 1);
    if (name.empty() || name.size() > 255) continue;
    members.push_back(
        stored ? zip::testing::storedMember(std::string(name), content)
               : zip::testing::deflatedMember(std::string(name), zip::testing::bytesOf(content)));
  }
  return members;
}

void readThreeMF(const std::shared_ptr<const std::vector<std::byte>>& package) {
  threemf::ReaderLimits limits;
  limits.maxPartBytes = 16 << 20;
  limits.maxTotalPartBytes = 32 << 20;
  limits.maxComponentReferences = 100'000;
  limits.maxStoredTransforms = 200'000;
  try {
    threemf::loadModel(package, limits);
  } catch (const threemf::ModelError&) {
  }
  if (const auto info = threemf::loadSlicerInfo(package)) threemf::fuzzing::checkSummary(*info);
  if (const auto info = threemf::loadPrusaSlicerInfo(package)) {
    threemf::fuzzing::checkSummary(*info);
  }
  (void)threemf::loadBambuPlateRenderData(package);
  (void)threemf::loadPrusaObjectColors(package);
  try {
    auto archive = zip::ZipArchive::fromBytes(package, {1 << 20, 8 << 20, 1000});
    const auto found = PackageThumbnailExtractor::embeddedThumbnail(archive);
    if (found && !PackageThumbnailExtractor::looksLikeImage(found->bytes)) std::abort();
  } catch (const zip::ZipError&) {
  }
}

void readXS(const std::shared_ptr<const std::vector<std::byte>>& package) {
  std::optional<XSPackage> xs;
  try {
    xs.emplace(XSPackage::fromBytes(package, fuzzing::fuzzLimits()));
  } catch (const zip::ZipError&) {
    return;
  }
  fuzzing::tolerate([&] { fuzzing::readPackage(*xs); });
  if (xs->bytesRead() > xs->limits().maxPackageBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto members =
      describedMembers(std::string_view(reinterpret_cast<const char*>(data), size));
  if (members.empty()) return 0;
  const auto package =
      std::make_shared<const std::vector<std::byte>>(zip::testing::writeRawZip(members));
  readThreeMF(package);
  readXS(package);
  return 0;
}
