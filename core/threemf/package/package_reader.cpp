/*
 * Loads a 3MF model from package bytes in three stages: open the archive and pick the root part,
 * read the parts the build reaches, then flatten the build and gather the meshes. The loader
 * alternates between following object references on the calling thread and reading the newly found
 * parts in parallel. A part's index, given when it is first registered, ties its name, archive
 * entry, content and mesh offset together, and the root part is index 0. ZIP errors met while
 * opening the package or reading a model part leave as ModelError.
 */
#include "core/threemf/package/package_reader.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/threemf/package/detail/component_flattener.h"
#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/detail/relationships.h"
#include "platform/concurrency/background_pool.h"
#include "platform/zip/zip_archive.h"

namespace vf::threemf {

using detail::LoadedParts;
using detail::ObjectReference;
using detail::PartContent;

// Sums the flattened components over all build items, so an object placed by two items counts
// twice.
std::size_t Model::componentCount() const {
  std::size_t count = 0;
  for (const BuildItem& item : buildItems)
    count += item.components.size();
  return count;
}

std::optional<std::vector<std::byte>> readMember(zip::ZipArchive& archive,
                                                 std::string_view partName,
                                                 std::uint64_t maxBytes) {
  // ZIP members are named without a leading slash, so "/_rels/.rels" is looked up as
  // "_rels/.rels". One slash at most is removed.
  if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
  return archive.extract(partName, maxBytes);
}

namespace {

// Streamed parts are read in shorter runs: every pool thread holds a run's text and its
// fragment tree at once, so the run's size sets most of a streamed read's own memory.
constexpr detail::SplitOptions kStreamedSplit{std::size_t{256} << 10, std::size_t{64} << 10};

// A larger unit is used only when it divides the size exactly: 2 << 30 gives "2 GiB", 1.5 GiB
// gives "1536 MiB", and one byte more is written out in bytes.
std::string sizeText(std::uint64_t bytes) {
  if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The line stays 0 in each case, because unpacking failed and no XML line can be blamed.
ModelError partReadError(const zip::ZipError& error, const std::string& part, std::uint64_t cap) {
  if (error.kind() == zip::ZipErrorKind::memberTooLarge ||
      error.kind() == zip::ZipErrorKind::archiveLimit) {
    return ModelError(ModelError::Kind::tooLarge, part, 0,
                      "the part unpacks to more than " + sizeText(cap));
  }
  if (error.kind() == zip::ZipErrorKind::inflateRatio) {
    return ModelError(ModelError::Kind::tooLarge, part, 0,
                      "the part unpacks to far more than its compressed size (a deflate bomb)");
  }
  return ModelError(ModelError::Kind::unreadablePart, part, 0, error.message());
}

zip::ZipArchive openPackage(const std::shared_ptr<const std::vector<std::byte>>& package,
                            const ReaderLimits& limits) {
  zip::Limits zipLimits;
  // One archive serves both kinds of read, so its own caps must admit the larger of them; each
  // read then passes its tighter cap. With the default limits this gives 2 GiB for a member and 4
  // GiB + 64 MiB in total.
  zipLimits.maxMemberBytes = std::max(limits.maxPartBytes, limits.maxRelationshipBytes);
  zipLimits.maxTotalBytes = limits.maxTotalPartBytes + limits.maxRelationshipBytes;
  try {
    return zip::ZipArchive::fromBytes(package, zipLimits);
  } catch (const zip::ZipError& error) {
    if (error.kind() == zip::ZipErrorKind::notAZip) {
      throw ModelError(ModelError::Kind::notAPackage,
                       "the file is not a 3MF package (it is not a ZIP archive)");
    }
    throw ModelError(ModelError::Kind::notAPackage,
                     "the file is not a readable 3MF package (" + error.message() + ")");
  }
}

// Three cases end at the conventional name: no relationships member, one that cannot be unpacked,
// and one without a relationship of the model type.
std::string rootModelPartName(zip::ZipArchive& archive, const ReaderLimits& limits) {
  std::optional<std::vector<std::byte>> relationships;
  try {
    relationships = readMember(archive, kPackageRelationshipsPart, limits.maxRelationshipBytes);
  } catch (const zip::ZipError&) {
    // Damaged relationships leave the conventional root part name.
  }
  if (relationships) {
    if (auto target =
            detail::relationshipTarget(std::move(*relationships), kModelRelationshipType)) {
      return *target;
    }
  }
  return std::string(kDefaultRootModelPart);
}

// Finds, reads and parses the parts that the build reaches.
class PartLoader {
 public:
  // The archive and the limits are held by reference and must outlive the loader; the package
  // bytes are shared, since more archives are opened on them later.
  PartLoader(std::shared_ptr<const std::vector<std::byte>> package, zip::ZipArchive& archive,
             const ReaderLimits& limits)
      : package_(std::move(package)), archive_(archive), limits_(limits) {}

  // The root is registered first and so gets index 0, which the later steps rely on. It must be
  // read before its build items can be followed. The call empties the loader's contents, so a
  // loader serves one load.
  LoadedParts load(const std::string& rootName) {
    if (!registerPart(rootName)) {
      throw ModelError(ModelError::Kind::unreadablePart,
                       "the package has no 3D model part “" + rootName + "”");
    }
    readPending();
    followReferences();
    return finish();
  }

 private:
  // The index of the part that holds the reference is kept for two uses: a reference without a
  // part name means an object of that same part, and errors name the part where the reference
  // stands.
  struct PendingReference {
    std::size_t fromPart;
    ObjectReference reference;
  };

  // Finds the part in the archive; answers its index, or none when the archive lacks it.
  std::optional<std::size_t> registerPart(const std::string& name) {
    if (const auto known = indexByName_.find(name); known != indexByName_.end()) {
      return known->second;
    }
    // The name must not be empty: its first character, the leading slash, is cut off unchecked.
    std::optional<std::uint64_t> entry = archive_.locate(std::string_view(name).substr(1));
    if (!entry) return std::nullopt;
    // Two names can lead to the same archive entry. The second becomes an alias of the known
    // index, so the part is neither read nor counted against maxParts again.
    if (const auto known = indexByEntry_.find(*entry); known != indexByEntry_.end()) {
      indexByName_.emplace(name, known->second);
      return known->second;
    }
    // Checked only for a new entry, so known parts still resolve at the limit. With maxParts 3,
    // the third part is registered and a fourth throws.
    if (names_.size() >= limits_.maxParts) {
      throw ModelError(
          ModelError::Kind::tooLarge, name, 0,
          "the build reaches more than " + std::to_string(limits_.maxParts) + " model parts");
    }
    // The three vectors grow together and share this index. The content stays empty until
    // readPending fills it, which is how an unread part is recognised.
    const std::size_t index = names_.size();
    names_.push_back(name);
    entries_.push_back(*entry);
    contents_.emplace_back();
    indexByEntry_.emplace(*entry, index);
    indexByName_.emplace(name, index);
    return index;
  }

  // Reads every registered part not read yet, in parallel.
  void readPending() {
    // The list is fixed before the parallel run. Each task then fills only its own slot of
    // contents_, and no vector may grow meanwhile, so registerPart must not be called from a task.
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < contents_.size(); ++i) {
      if (!contents_[i]) pending.push_back(i);
    }
    concurrency::parallelFor(pending.size(), [&](std::size_t k) { readPart(pending[k]); });
  }

  void readPart(std::size_t index) {
    const std::string& name = names_[index];
    const auto count = [&](std::uint64_t size) {
      // fetch_add returns the total before this part, so the size is added once more for the
      // comparison. At a limit of 4 GiB, a part of 2 GiB arriving after 3 GiB makes 5 GiB and
      // throws. The counter is atomic because pool threads add to it at once.
      if (totalBytes_.fetch_add(size) + size > limits_.maxTotalPartBytes) {
        throw ModelError(ModelError::Kind::tooLarge, name, 0,
                         "the model parts unpack to more than " +
                             sizeText(limits_.maxTotalPartBytes) + " together");
      }
    };
    // The part is read as it inflates, so its whole text is never held; the few parts the
    // streamed read cannot take are read again whole.
    bool counted = false;
    std::optional<PartContent> content;
    try {
      // Declared before the member reader so that it is destroyed after it: the archive goes back
      // to the idle list only when nothing reads from it any more.
      const BorrowedArchive archive(*this);
      zip::ZipMemberReader member = archive->openMember(entries_[index], limits_.maxPartBytes);
      content = detail::readStreamedModelPart(
          [&member](std::span<char> into) { return member.read(std::as_writable_bytes(into)); },
          [&](std::uint64_t size) {
            counted = true;
            count(size);
          },
          name, index, index == 0, kStreamedSplit);
    } catch (const zip::ZipError& error) {
      // Covers opening the archive, opening the member and the reads made inside the callback. A
      // ModelError from the parser or from the count passes through unchanged.
      throw partReadError(error, name, limits_.maxPartBytes);
    }
    if (content) {
      contents_[index] = std::move(content);
      return;
    }
    std::vector<std::byte> bytes;
    try {
      // Several pool threads can be here at once, so the shared archive_ cannot be used; this read
      // opens its own archive with the same limits.
      zip::ZipArchive archive = zip::ZipArchive::fromBytes(package_, archive_.limits());
      bytes = archive.extract(entries_[index], limits_.maxPartBytes);
    } catch (const zip::ZipError& error) {
      throw partReadError(error, name, limits_.maxPartBytes);
    }
    // The streamed attempt may have counted the part before giving up; counting it again would
    // charge its size twice against the total.
    if (!counted) count(bytes.size());
    contents_[index] = detail::readModelPart(bytes, name, index, index == 0);
  }

  // Follows the build's references across parts, reading each newly reached part, until
  // every reachable object is known.
  void followReferences() {
    std::deque<PendingReference> queue;
    for (const auto& item : contents_[0]->buildItems)
      queue.push_back({0, item.object});
    // Keyed by part index and object ID, as an ID is looked up within one part. An object's
    // components are queued once, so shared objects cost no repeated walk and a component cycle
    // ends here without an error.
    std::set<std::pair<std::size_t, std::int64_t>> visited;
    while (!queue.empty()) {
      std::vector<PendingReference> waiting;
      while (!queue.empty()) {
        PendingReference next = std::move(queue.front());
        queue.pop_front();
        std::size_t part = next.fromPart;
        if (next.reference.partName) {
          // This only registers the part. A new one has no content yet, so its reference is set
          // aside below.
          const std::optional<std::size_t> index = registerPart(*next.reference.partName);
          if (!index) {
            // The error points at the part and line that hold the reference; the absent part
            // appears only in the detail.
            throw ModelError(ModelError::Kind::unreadablePart, names_[next.fromPart],
                             next.reference.line,
                             "the package has no model part “" + *next.reference.partName + "”");
          }
          part = *index;
        }
        if (!contents_[part]) {
          // Set aside rather than read at once, so that one readPending takes all the parts found
          // in this round in parallel.
          waiting.push_back(std::move(next));
          continue;
        }
        const auto found = contents_[part]->objects.find(next.reference.objectID);
        if (found == contents_[part]->objects.end()) continue;  // reported when flattening
        if (!visited.emplace(part, found->first).second) continue;
        // Only the queue grows in this loop. Registering a part here could reallocate contents_
        // while its objects are being walked.
        for (const ObjectReference& component : found->second.components)
          queue.push_back({part, component});
      }
      // Waiting references were not marked visited, so they are handled in full when queued again.
      // By then readPending has filled each registered part or thrown, so a reference waits at
      // most once.
      if (waiting.empty()) break;
      readPending();
      for (PendingReference& reference : waiting)
        queue.push_back(std::move(reference));
    }
  }

  // Opening an archive parses its whole central directory, and one archive reads one member at
  // a time: the streamed reads borrow archives opened once per worker, not once per part, so a
  // package of many parts and members is not read in time parts x members. Every byte read
  // through them is counted against the parts' total, which stays below the archives' own.
  class BorrowedArchive {
   public:
    explicit BorrowedArchive(PartLoader& loader) : loader_(loader), archive_(take(loader)) {}
    ~BorrowedArchive() {
      const std::lock_guard lock(loader_.idleMutex_);
      // Runs after failed reads too. An exception leaving a destructor would end the program, so
      // running out of memory here just drops the archive.
      try {
        loader_.idleArchives_.push_back(std::move(archive_));
      } catch (const std::bad_alloc&) {
        // Not kept for another read: the next one opens its own.
      }
    }
    BorrowedArchive(const BorrowedArchive&) = delete;
    BorrowedArchive& operator=(const BorrowedArchive&) = delete;
    zip::ZipArchive* operator->() const { return &archive_; }

   private:
    // The lock covers only the idle list. Opening an archive is slow and happens after it is
    // released, so other workers are not held up. A ZipError from opening reaches the handler in
    // readPart.
    static zip::ZipArchive take(PartLoader& loader) {
      {
        const std::lock_guard lock(loader.idleMutex_);
        if (!loader.idleArchives_.empty()) {
          zip::ZipArchive archive = std::move(loader.idleArchives_.back());
          loader.idleArchives_.pop_back();
          return archive;
        }
      }
      return zip::ZipArchive::fromBytes(loader.package_, loader.archive_.limits());
    }

    PartLoader& loader_;
    mutable zip::ZipArchive archive_;
  };

  // Needs the content of each registered part. An offset is the number of meshes in the parts
  // before: parts with 2, 3 and 1 meshes get 0, 2 and 5.
  LoadedParts finish() {
    LoadedParts loaded;
    std::size_t meshes = 0;
    for (auto& content : contents_) {
      loaded.meshOffsets.push_back(meshes);
      meshes += content->meshes.size();
      loaded.parts.push_back(std::move(*content));
    }
    // The function looks into this loader's map, aliases included, so the loader must live as long
    // as the result is used for lookups.
    loaded.partIndex = [this](const std::string& name) -> std::optional<std::size_t> {
      const auto found = indexByName_.find(name);
      if (found == indexByName_.end()) return std::nullopt;
      return found->second;
    };
    return loaded;
  }

  std::shared_ptr<const std::vector<std::byte>> package_;
  // Used for lookups on the calling thread; pool tasks take only its limits.
  zip::ZipArchive& archive_;
  const ReaderLimits& limits_;
  std::vector<std::string> names_;
  std::vector<std::uint64_t> entries_;
  std::vector<std::optional<PartContent>> contents_;
  // Can hold more names than there are parts, because aliases are entered here too.
  std::unordered_map<std::string, std::size_t> indexByName_;
  std::unordered_map<std::uint64_t, std::size_t> indexByEntry_;
  std::atomic<std::uint64_t> totalBytes_{0};
  // Guards idleArchives_, which pool threads take from and return to.
  std::mutex idleMutex_;
  std::vector<zip::ZipArchive> idleArchives_;
};

}  // namespace

Model loadModel(const std::shared_ptr<const std::vector<std::byte>>& package,
                const ReaderLimits& limits) {
  if (!package) throw ModelError(ModelError::Kind::notAPackage, "there are no bytes to read");
  zip::ZipArchive archive = openPackage(package, limits);
  // Must stay alive through flattenBuild, because loaded.partIndex calls back into it.
  PartLoader loader(package, archive, limits);
  LoadedParts loaded = loader.load(rootModelPartName(archive, limits));

  Model model;
  // Flattening comes first, while the parts still hold their meshes and resources; the loops below
  // move both out.
  model.buildItems = detail::flattenBuild(loaded, limits);
  std::size_t meshCount = 0;
  for (const PartContent& part : loaded.parts)
    meshCount += part.meshes.size();
  model.meshes.reserve(meshCount);
  // The meshes are joined in part order, the order in which the mesh offsets were summed. Changing
  // it would make the offsets point at other meshes.
  for (PartContent& part : loaded.parts) {
    for (Mesh& mesh : part.meshes)
      model.meshes.push_back(std::move(mesh));
    model.parts.push_back({part.name, std::move(part.resources)});
  }
  return model;
}

}  // namespace vf::threemf
