#pragma once
// Read-only ZIP archives over libzip, from bytes in memory or from a file. Member names are only
// ever looked up inside the archive; nothing here touches a path built from one.
//
// Every archive is untrusted: declared sizes serve only as allocation hints, each member read
// is capped, and the bytes read through one archive object are capped in total. An archive
// object and the member readers it opens are used by one thread at a time; several archive
// objects may read one shared buffer from different threads.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/zip_error.h"

namespace vf::zip {

namespace detail {
struct ArchiveState;
}

struct Limits {
  // No member read yields more than this, whatever cap the call asks for.
  std::uint64_t maxMemberBytes = std::uint64_t{2} << 30;
  // All member bytes read through one archive object, together.
  std::uint64_t maxTotalBytes = std::uint64_t{4} << 30;
  std::uint64_t maxEntries = 1'000'000;
  // A member larger than the grace size may inflate to at most this many times its compressed
  // size. Real documents compress well under 20:1; deflate bombs reach about 1000:1. Checked
  // on the declared sizes before anything is inflated, and on the bytes as they come.
  std::uint64_t maxInflateRatio = 200;
  std::uint64_t inflateRatioGraceBytes = std::uint64_t{32} << 20;
};

// A read's cap that leaves only the archive's Limits in force.
inline constexpr std::uint64_t kArchiveLimit = std::numeric_limits<std::uint64_t>::max();

enum class NameMatch {
  exactThenIgnoringCase,  // exact first, then ASCII case-insensitive (package part names)
  exact,
};

struct ZipEntry {
  std::uint64_t index = 0;
  // UTF-8; a name neither flagged nor valid as UTF-8 is read as code page 437.
  std::string name;
  // As the archive declares them: hints, never trusted.
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated, …
  bool encrypted = false;

  bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

// Reads one member in chunks. Throws ZipError when the member inflates past its cap, past its
// declared size or past the inflate ratio, when the archive's total is exceeded, and at the end
// when the data does not match its checksum or declared size.
class ZipMemberReader {
 public:
  ZipMemberReader(ZipMemberReader&&) noexcept;
  ZipMemberReader& operator=(ZipMemberReader&&) noexcept;
  ~ZipMemberReader();

  // Fills up to buffer.size() bytes and answers how many; 0 only at the end of a complete,
  // verified member (or for an empty buffer).
  std::size_t read(std::span<std::byte> buffer);

  std::uint64_t bytesRead() const { return bytesRead_; }
  // What a caller may reserve: the declared size, bounded by the cap and by what the
  // compressed bytes present could plausibly expand to.
  std::uint64_t sizeHint() const { return sizeHint_; }

 private:
  friend class ZipArchive;
  ZipMemberReader(std::shared_ptr<detail::ArchiveState> state, void* file, std::string name,
                  std::uint64_t cap, std::uint64_t declaredSize, std::uint64_t sizeHint);
  [[noreturn]] void fail(ZipErrorKind kind, const std::string& detail);
  void finish();

  std::shared_ptr<detail::ArchiveState> state_;
  void* file_ = nullptr;  // zip_file_t
  std::string name_;
  std::uint64_t cap_ = 0;
  std::uint64_t declaredSize_ = 0;
  std::uint64_t sizeHint_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool done_ = false;
  std::shared_ptr<const ZipError> failure_;
};

class ZipArchive {
 public:
  // Opens the archive held in bytes, which stay alive as long as the archive or a reader of it
  // does. Throws ZipError (notAZip for bytes that are no ZIP archive, empty ones included).
  static ZipArchive fromBytes(std::shared_ptr<const std::vector<std::byte>> bytes,
                              const Limits& limits = {});

  // Opens a regular file read-only; FIFOs, devices and folders are refused without reading.
  // Members are read from the file on demand. Throws ZipError.
  static ZipArchive fromFile(const std::filesystem::path& path, const Limits& limits = {});

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  // Releases the archive; readers still open keep reading until they are gone. Idempotent.
  // Every other operation afterwards throws ZipError (closed).
  void close() noexcept;
  bool isOpen() const { return state_ != nullptr; }

  std::uint64_t entryCount() const;
  std::vector<ZipEntry> entries() const;
  ZipEntry entry(std::uint64_t index) const;

  // The index of the member with this name. Duplicate names resolve to the first entry.
  std::optional<std::uint64_t> locate(std::string_view name,
                                      NameMatch match = NameMatch::exactThenIgnoringCase) const;

  // The member's complete bytes, at most maxBytes (and the archive's Limits). A member whose
  // declared size is already over a limit is refused before anything is inflated. Throws
  // ZipError.
  std::vector<std::byte> extract(std::uint64_t index, std::uint64_t maxBytes = kArchiveLimit);

  // As above for the member found by locate(name, match); none when there is no such member.
  std::optional<std::vector<std::byte>> extract(std::string_view name,
                                                std::uint64_t maxBytes = kArchiveLimit,
                                                NameMatch match = NameMatch::exactThenIgnoringCase);

  // A chunked reader of the member, under the same caps as extract().
  ZipMemberReader openMember(std::uint64_t index, std::uint64_t maxBytes = kArchiveLimit);

  const Limits& limits() const;
  // Member bytes read through this archive so far, counted against Limits::maxTotalBytes.
  std::uint64_t totalBytesRead() const;

 private:
  explicit ZipArchive(std::shared_ptr<detail::ArchiveState> state);
  detail::ArchiveState& state() const;

  std::shared_ptr<detail::ArchiveState> state_;
};

}  // namespace vf::zip
