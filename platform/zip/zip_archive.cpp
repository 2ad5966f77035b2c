/*
 * Opens zip archives from memory or from a file through libzip, lists and finds their members, and
 * reads them under size limits. Both ways of opening fill an ArchiveState and end in
 * openFromSource(), which takes over the source and checks the number of entries. The archive and
 * its member readers share that state, and each use of it goes through state(), which throws once
 * the archive is closed. extract() reads by way of openMember(), which refuses a member by its
 * declared data before any of it is inflated.
 */
#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/zip/detail/archive_state.h"

namespace vf::zip {

namespace {

using detail::ArchiveState;

// Deflate cannot expand its input more than about 1032 times; other methods get a modest
// first reservation and grow from there.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kOtherMethodsFirstReservation = std::uint64_t{1} << 20;

std::string quoted(const std::filesystem::path& path) {
  return "\u201c" + path.string() + "\u201d";
}

// Takes over the error: kind and text are read out before zip_error_fini releases what they come
// from.
[[noreturn]] void failOpening(const std::string& origin, zip_error_t& error) {
  const auto kind = detail::kindOf(zip_error_code_zip(&error));
  std::string message = origin + ": " + detail::describe(error);
  zip_error_fini(&error);
  throw ZipError(kind, std::move(message));
}

// Opens the archive over a source; the state takes the archive, or the source is freed.
void openFromSource(ArchiveState& state, zip_source_t* source, const std::string& origin) {
  zip_error_t error;
  zip_error_init(&error);
  // No ZIP_CHECKCONS: it refuses archives common writers produce, and every member is checked
  // when it is read.
  state.archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (state.archive == nullptr) {
    // libzip takes the source only when opening succeeds, so after a failure it still has to be
    // freed here. For a file source this closes the file too.
    zip_source_free(source);
    failOpening(origin, error);
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(state.archive, 0);
  state.entryCount = count > 0 ? static_cast<std::uint64_t>(count) : 0;
  // The handle is already in `state`, so throwing here does not leak it: the state's destructor
  // discards it.
  if (state.entryCount > state.limits.maxEntries) {
    throw ZipError(ZipErrorKind::archiveLimit,
                   origin + ": the archive lists " + std::to_string(state.entryCount) +
                       " entries, more than the " + std::to_string(state.limits.maxEntries) +
                       " allowed");
  }
}

std::string asciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

ZipArchive::ZipArchive(std::shared_ptr<ArchiveState> state) : state_(std::move(state)) {}
// Moving leaves the source object without a state, so its later calls throw the same error as
// after close().
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::fromBytes(std::shared_ptr<const std::vector<std::byte>> bytes,
                                 const Limits& limits) {
  const std::string origin = "The archive";
  // libzip would open zero bytes as an archive without members; they are no archive at all.
  if (!bytes || bytes->empty())
    throw ZipError(ZipErrorKind::notAZip, origin + ": Not a zip archive");
  auto state = std::make_shared<ArchiveState>();
  state->limits = limits;
  state->bytes = std::move(bytes);
  state->availableBytes = state->bytes->size();

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(state->bytes->data(), state->bytes->size(), 0, &error);
  if (source == nullptr) failOpening(origin, error);
  zip_error_fini(&error);
  openFromSource(*state, source, origin);
  return ZipArchive(std::move(state));
}

ZipArchive ZipArchive::fromFile(const std::filesystem::path& path, const Limits& limits) {
  const std::string origin = quoted(path);
  // Non-blocking, so that opening a FIFO cannot hang; the type check below refuses it anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    throw ZipError(ZipErrorKind::cannotOpen,
                   origin + ": " + std::error_code(errno, std::generic_category()).message());
  }
  struct stat status {};
  // The check is made on the open descriptor rather than on the path, so it describes the very
  // file that will be read, even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw ZipError(ZipErrorKind::cannotOpen, origin + ": not a regular file");
  }
  if (status.st_size == 0) {
    ::close(fd);
    throw ZipError(ZipErrorKind::notAZip, origin + ": Not a zip archive");
  }
  // From here on the descriptor belongs to `file`, and closing that closes both.
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    throw ZipError(ZipErrorKind::cannotOpen, origin + ": cannot read the file");
  }

  auto state = std::make_shared<ArchiveState>();
  state->limits = limits;
  state->availableBytes = static_cast<std::uint64_t>(status.st_size);
  zip_error_t error;
  zip_error_init(&error);
  // Only the size seen now is read, should the file grow meanwhile.
  zip_source_t* source = zip_source_filep_create(file, 0, status.st_size, &error);
  // Once created, the source owns `file` and closes it when it is freed; only a failed creation
  // leaves that to this function.
  if (source == nullptr) {
    std::fclose(file);
    failOpening(origin, error);
  }
  zip_error_fini(&error);
  openFromSource(*state, source, origin);
  return ZipArchive(std::move(state));
}

// Gives up only this object's share. Readers opened before hold their own, and the libzip handle
// stays open until the last of them is gone.
void ZipArchive::close() noexcept {
  state_.reset();
}

ArchiveState& ZipArchive::state() const {
  if (!state_) throw ZipError(ZipErrorKind::closed, "The archive is closed");
  return *state_;
}

const Limits& ZipArchive::limits() const {
  return state().limits;
}
std::uint64_t ZipArchive::totalBytesRead() const {
  return state().totalBytesRead;
}
std::uint64_t ZipArchive::entryCount() const {
  return state().entryCount;
}

// libzip marks in stat.valid which fields it filled in. A field without its mark keeps the default
// of ZipEntry instead of an undefined value.
ZipEntry ZipArchive::entry(std::uint64_t index) const {
  auto& s = state();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (index >= s.entryCount || zip_stat_index(s.archive, index, 0, &stat) != 0) {
    throw ZipError(ZipErrorKind::noSuchMember, "The archive has no entry " + std::to_string(index));
  }
  ZipEntry entry;
  entry.index = index;
  if ((stat.valid & ZIP_STAT_NAME) && stat.name != nullptr) entry.name = stat.name;
  if (stat.valid & ZIP_STAT_SIZE) entry.size = stat.size;
  if (stat.valid & ZIP_STAT_COMP_SIZE) entry.compressedSize = stat.comp_size;
  if (stat.valid & ZIP_STAT_COMP_METHOD) entry.method = stat.comp_method;
  entry.encrypted =
      (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
  return entry;
}

std::vector<ZipEntry> ZipArchive::entries() const {
  std::vector<ZipEntry> result;
  result.reserve(static_cast<std::size_t>(state().entryCount));
  for (std::uint64_t i = 0; i < state().entryCount; ++i)
    result.push_back(entry(i));
  return result;
}

std::optional<std::uint64_t> ZipArchive::locate(std::string_view name, NameMatch match) const {
  auto& s = state();
  // A name with a NUL could only match a shorter name through the C interface.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(name);
  // An exact match wins even when case may be ignored: with "A.xml" before "a.xml", asking for
  // "a.xml" finds the second one.
  const zip_int64_t exact = zip_name_locate(s.archive, text.c_str(), 0);
  if (exact >= 0) return static_cast<std::uint64_t>(exact);
  if (match == NameMatch::exact) return std::nullopt;

  // libzip's own case-insensitive lookup follows the process locale; package names fold ASCII
  // only.
  if (!s.foldedNames) {
    std::unordered_map<std::string, std::uint64_t> folded;
    folded.reserve(static_cast<std::size_t>(s.entryCount));
    for (std::uint64_t i = 0; i < s.entryCount; ++i) {
      if (const char* entryName = zip_get_name(s.archive, i, 0)) {
        // emplace keeps the entry already there, so of several names that differ only in case the
        // lowest index is found.
        folded.emplace(asciiLowercase(entryName), i);
      }
    }
    s.foldedNames = std::move(folded);
  }
  const auto found = s.foldedNames->find(asciiLowercase(name));
  if (found == s.foldedNames->end()) return std::nullopt;
  return found->second;
}

// Checks run from the listed data to the opened member: encryption, method, declared size, ratio.
// Each refusal up to there happens before libzip opens the member, so no handle has to be
// released.
ZipMemberReader ZipArchive::openMember(std::uint64_t index, std::uint64_t maxBytes) {
  auto& s = state();
  const ZipEntry info = entry(index);
  const std::string name = detail::printableName(info.name);
  if (info.encrypted) {
    throw ZipError(ZipErrorKind::encrypted, "Member \u201c" + name + "\u201d is encrypted");
  }
  if (!zip_compression_method_supported(info.method, 0)) {
    throw ZipError(ZipErrorKind::unsupportedMethod,
                   "Member \u201c" + name + "\u201d uses compression method " +
                       std::to_string(info.method) + ", which cannot be read");
  }
  const std::uint64_t cap = std::min(maxBytes, s.limits.maxMemberBytes);
  // A member cannot hold more compressed bytes than the whole archive. Cutting a larger claim down
  // keeps it from raising the ratio ceiling and the reservation below.
  const std::uint64_t compressed = std::min(info.compressedSize, s.availableBytes);
  const std::uint64_t ratioCeiling = detail::inflateCeiling(s.limits, compressed);
  // A declared size over a limit is believed: such a member is refused before it is inflated.
  // One under it is only a hint, and the reader stops the member where it passes it.
  if (info.size > cap) {
    throw ZipError(ZipErrorKind::memberTooLarge,
                   "Member \u201c" + name + "\u201d declares " + std::to_string(info.size) +
                       " bytes, more than its limit of " + std::to_string(cap));
  }
  if (info.size > ratioCeiling)
    throw detail::inflateRatioError(name, info.size, compressed, s.limits);
  // An upper estimate of what the compressed bytes can yield, used only to size the first buffer.
  // A stored member yields its own size; 1000 deflated bytes give 1000 * 1032 + 1024 = 1033024.
  std::uint64_t plausible = kOtherMethodsFirstReservation;
  if (info.method == ZIP_CM_STORE) plausible = compressed;
  if (info.method == ZIP_CM_DEFLATE) plausible = compressed * kDeflateMaxRatio + 1024;
  zip_file_t* file = zip_fopen_index(s.archive, index, 0);
  if (file == nullptr) {
    zip_error_t* error = zip_get_error(s.archive);
    const auto kind = detail::kindOf(zip_error_code_zip(error));
    // The text has to be built before zip_error_clear, which resets the error it is read from.
    std::string message = "Member \u201c" + name + "\u201d: " + detail::describe(*error);
    zip_error_clear(s.archive);
    throw ZipError(kind, std::move(message));
  }

  // The smallest of the three, so a declared size alone cannot cause a large allocation: 50 MB
  // declared over 1000 deflated bytes, if the ratio limit lets it through, reserves about 1 MB.
  const std::uint64_t hint = std::min({info.size, cap, plausible});
  return ZipMemberReader(state_, file, name, cap, info.size, hint);
}

std::vector<std::byte> ZipArchive::extract(std::uint64_t index, std::uint64_t maxBytes) {
  auto reader = openMember(index, maxBytes);
  // Has to be the same cap that openMember gives the reader, since the buffer is sized to reach
  // just past it.
  const std::uint64_t cap = std::min(maxBytes, state().limits.maxMemberBytes);
  const std::uint64_t most = cap < kArchiveLimit ? cap + 1 : cap;  // room to see the cap passed
  // One byte past the hint lets a member of exactly the declared size finish without growing.
  std::vector<std::byte> bytes(static_cast<std::size_t>(std::min(reader.sizeHint() + 1, most)));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // Doubling keeps the copying in proportion to the member's size, and the 64 KiB minimum
      // spares small buffers many short steps. With a hint of 100 the buffer starts at 101 bytes;
      // a member that goes on gets 65536, then 131072, up to `most`.
      const std::uint64_t grown = std::max<std::uint64_t>(bytes.size() * 2, 1 << 16);
      bytes.resize(static_cast<std::size_t>(std::min(grown, most)));
    }
    const std::size_t n = reader.read(std::span(bytes).subspan(filled));
    // A read of 0 bytes is the end of the member; shorter reads than asked for just go round
    // again.
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  return bytes;
}

// None means only that no member has this name. A member that is found but cannot be read throws,
// as in the overload by index.
std::optional<std::vector<std::byte>> ZipArchive::extract(std::string_view name,
                                                          std::uint64_t maxBytes, NameMatch match) {
  const auto index = locate(name, match);
  if (!index) return std::nullopt;
  return extract(*index, maxBytes);
}

}  // namespace vf::zip
