/*
 * Wraps a ZIP archive in two layers of read caps: zipLimits sets the archive-wide ones at opening,
 * and capFor picks one for each read. readMember lets every failure out as an exception, while
 * readResource turns an oversized member into a result. The package also owns the memo of decoded
 * vector files, which close() empties along with the archive.
 */
#include "core/xs/xs_package.h"

#include <algorithm>
#include <utility>

#include "core/xs/detail/xs_vector_memo.h"

namespace vf {

XSPackageLimits XSPackageLimits::thumbnail() {
  XSPackageLimits limits;
  // 64 << 20 is 67,108,864 bytes, or 64 MiB; caps not set in this function keep the struct's
  // defaults.
  limits.maxModelBytes = std::uint64_t{64} << 20;
  limits.maxPackageBytes = std::uint64_t{256} << 20;
  limits.maxElementsPerPass = 200'000;
  return limits;
}

namespace {

zip::Limits zipLimits(const XSPackageLimits& limits) {
  zip::Limits result;
  // The archive-wide member cap has to admit the largest kind, or it would refuse a member that
  // its own kind's cap allows. By default this is the model cap of 256 MiB; for thumbnails it is
  // 64 MiB.
  result.maxMemberBytes = std::max(
      {limits.maxDocumentBytes, limits.maxChunkBytes, limits.maxBitmapBytes, limits.maxModelBytes});
  result.maxTotalBytes = limits.maxPackageBytes;
  return result;
}

}  // namespace

XSPackage::XSPackage(zip::ZipArchive archive, const XSPackageLimits& limits)
    : archive_(std::move(archive)),
      limits_(limits),
      vectorMemo_(std::make_unique<detail::XSVectorMemo>()) {}

XSPackage XSPackage::open(const std::filesystem::path& path, const XSPackageLimits& limits) {
  return XSPackage(zip::ZipArchive::fromFile(path, zipLimits(limits)), limits);
}

XSPackage XSPackage::fromBytes(std::shared_ptr<const std::vector<std::byte>> bytes,
                               const XSPackageLimits& limits) {
  return XSPackage(zip::ZipArchive::fromBytes(std::move(bytes), zipLimits(limits)), limits);
}

// Defaulted here because the header only forward-declares XSVectorMemo, and unique_ptr needs the
// complete type to delete it.
XSPackage::XSPackage(XSPackage&&) noexcept = default;
XSPackage& XSPackage::operator=(XSPackage&&) noexcept = default;
XSPackage::~XSPackage() = default;

void XSPackage::close() noexcept {
  archive_.close();
  // A moved-from package has a null memo, hence the check. Pointers obtained from
  // findVectorPathData must not be used after this.
  if (vectorMemo_) *vectorMemo_ = detail::XSVectorMemo{};
}

bool XSPackage::isOpen() const {
  return archive_.isOpen();
}

std::uint64_t XSPackage::capFor(XSMemberKind kind) const {
  switch (kind) {
    case XSMemberKind::document:
      return limits_.maxDocumentBytes;
    case XSMemberKind::chunk:
      return limits_.maxChunkBytes;
    case XSMemberKind::bitmap:
      return limits_.maxBitmapBytes;
    case XSMemberKind::model:
      return limits_.maxModelBytes;
  }
  // Reached only by a value outside the four enumerators.
  return limits_.maxDocumentBytes;
}

std::optional<std::vector<std::byte>> XSPackage::readMember(std::string_view name,
                                                            XSMemberKind kind) {
  // Exact, case-sensitive lookup; the zip layer caps the read and checks size and CRC.
  return archive_.extract(name, capFor(kind), zip::NameMatch::exact);
}

XSResourceRead XSPackage::readResource(std::string_view name, XSMemberKind kind) {
  try {
    auto bytes = readMember(name, kind);
    if (!bytes) return {};
    return {XSResourceRead::Outcome::bytes, std::move(*bytes)};
  } catch (const zip::ZipError& error) {
    // The bare throw passes every other error kind on unchanged.
    if (error.kind() != zip::ZipErrorKind::memberTooLarge) throw;
    return {XSResourceRead::Outcome::tooLarge, {}};
  }
}

std::uint64_t XSPackage::bytesRead() const {
  // After close() the count reads 0, not the former total.
  return archive_.isOpen() ? archive_.totalBytesRead() : 0;
}

detail::XSVectorMemo& XSPackage::vectorMemo() {
  return *vectorMemo_;
}

}  // namespace vf
