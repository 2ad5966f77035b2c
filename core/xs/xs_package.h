#pragma once
// An open XS package: a ZIP archive of JSON documents, vector files, images and model
// resources, read one member at a time and never unpacked. The operation that opens a package
// owns it (one load, one thumbnail request) and closes it when it ends; every reader borrows it
// for the length of a call, from one thread at a time.
//
// Member names are only ever looked up inside the archive, exactly and case-sensitively; a name
// such as "../x.json" or "/x.json" is a key like any other and never becomes a file path.
// Every read is capped by the kind of member it reads, and all reads of one package together
// are capped too; declared sizes are never trusted.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace vf {

namespace detail {
class XSVectorMemo;
}

struct XSPackageLimits {
  // Project, device and canvas documents and model-resource envelopes are read whole.
  std::uint64_t maxDocumentBytes = std::uint64_t{16} << 20;
  // Display chunks and vector files.
  std::uint64_t maxChunkBytes = std::uint64_t{64} << 20;
  // An encoded bitmap image (the cover picture included).
  std::uint64_t maxBitmapBytes = std::uint64_t{32} << 20;
  // A model resource: base64 model data inside JSON.
  std::uint64_t maxModelBytes = std::uint64_t{256} << 20;
  // All member bytes read through one open package, together.
  std::uint64_t maxPackageBytes = std::uint64_t{2} << 30;
  // Chunk members read for one canvas in one pass (a layout may list an index many times).
  std::uint64_t maxChunkReadsPerCanvas = 10'000;
  // Display elements kept in one pass over the package's canvases.
  std::uint64_t maxElementsPerPass = 2'000'000;

  // The smaller caps a file-manager thumbnail request reads under.
  static XSPackageLimits thumbnail();
};

// What a member read is for; it picks the member's cap.
enum class XSMemberKind { document, chunk, bitmap, model };

// The read of a bitmap or model member, where a member over its cap counts as one that does
// not decode (a placeholder or a left-out model) instead of failing the whole package.
struct XSResourceRead {
  enum class Outcome { bytes, absent, tooLarge };
  Outcome outcome = Outcome::absent;
  std::vector<std::byte> bytes;  // for Outcome::bytes
};

class XSPackage {
 public:
  // Opens the file read-only; FIFOs, devices and folders are refused without reading. Throws
  // zip::ZipError (notAZip for an empty file or one that is no ZIP archive).
  static XSPackage open(const std::filesystem::path& path, const XSPackageLimits& limits = {});
  // Opens the package held in bytes. Throws zip::ZipError.
  static XSPackage fromBytes(std::shared_ptr<const std::vector<std::byte>> bytes,
                             const XSPackageLimits& limits = {});

  XSPackage(XSPackage&&) noexcept;
  XSPackage& operator=(XSPackage&&) noexcept;
  ~XSPackage();

  // Releases the archive. Idempotent; reads afterwards throw zip::ZipError (closed).
  void close() noexcept;
  bool isOpen() const;

  // The member's complete bytes; none when the package has no member of that name. Throws
  // zip::ZipError when the member is present but cannot be read: damaged data, a CRC or size
  // mismatch, more bytes than the kind's cap, or the package's total cap reached. The first of
  // several members sharing a name is the one read.
  std::optional<std::vector<std::byte>> readMember(std::string_view name, XSMemberKind kind);

  // A bitmap or model member, read as above except that a member over its kind's cap answers
  // Outcome::tooLarge. Read failures still throw zip::ZipError.
  XSResourceRead readResource(std::string_view name, XSMemberKind kind);

  const XSPackageLimits& limits() const { return limits_; }
  std::uint64_t capFor(XSMemberKind kind) const;
  // Member bytes read so far, counted against maxPackageBytes.
  std::uint64_t bytesRead() const;

  // The vector files decoded so far, kept for the lifetime of this open package.
  detail::XSVectorMemo& vectorMemo();

 private:
  XSPackage(zip::ZipArchive archive, const XSPackageLimits& limits);

  zip::ZipArchive archive_;
  XSPackageLimits limits_;
  std::unique_ptr<detail::XSVectorMemo> vectorMemo_;
};

}  // namespace vf
