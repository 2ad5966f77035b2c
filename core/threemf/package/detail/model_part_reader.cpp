// The model part itself: the model element, its resources and objects, components and the
// build. Meshes and materials have their own readers.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/threemf/package/detail/number_text.h"
#include "core/threemf/package/detail/part_reader_context.h"
#include "core/threemf/package/package_reader.h"
#include "platform/concurrency/background_pool.h"
#include "platform/xml/untrusted_xml.h"

namespace vf::threemf::detail {
namespace {

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "…";
  return "“" + shown + "”";
}

std::uint64_t lineAtOffset(std::string_view text, std::ptrdiff_t offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return 0;
  return 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Objects and property resources share one range of ids, so both are searched. This only checks;
// the caller adds the entry afterwards, and without the check a second emplace with the same id
// would be dropped silently.
void registerID(PartReaderContext& context, const pugi::xml_node& element, std::int64_t id) {
  const PartContent& content = context.content();
  if (content.objects.contains(id) || content.resources.byID.contains(id)) {
    context.fail(element, "resource id " + std::to_string(id) + " is used twice");
  }
}

// Shared by components and build items. Whether the object exists is not checked here, as it may
// come later or in another part.
ObjectReference readObjectReference(PartReaderContext& context, const pugi::xml_node& element) {
  ObjectReference reference;
  reference.objectID = context.requiredInteger(element, "objectid");
  reference.transform = context.transform(element);
  reference.partName = context.productionPath(element);
  reference.line = context.lineOf(element);
  return reference;
}

void readComponents(PartReaderContext& context, const pugi::xml_node& components,
                    ObjectDefinition& object) {
  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = components.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    // Has to be open while the child is read, because productionPath resolves the prefixes of the
    // child's own attributes.
    const ScopedNamespaces declarations(scope, child);
    if (scope.isElement(child, kCoreNamespace, "component")) {
      object.components.push_back(readObjectReference(context, child));
    }
  }
}

void readOtherResource(PartReaderContext& context, const pugi::xml_node& element,
                       std::string_view kind) {
  const std::optional<std::int64_t> id = context.optionalInteger(element, "id");
  // A resource without an id is left out. One with an id is kept by its kind alone, which is
  // enough for the id to count as used.
  if (!id) return;
  registerID(context, element, *id);
  context.content().resources.byID.emplace(*id, OtherResource{std::string(kind)});
}

bool isOtherMaterialResource(std::string_view local) {
  static constexpr std::array<std::string_view, 9> kinds = {"texture2d",
                                                            "texture2dgroup",
                                                            "compositematerials",
                                                            "multiproperties",
                                                            "pbspeculardisplayproperties",
                                                            "pbmetallicdisplayproperties",
                                                            "pbspeculartexturedisplayproperties",
                                                            "pbmetallictexturedisplayproperties",
                                                            "translucentdisplayproperties"};
  return std::find(kinds.begin(), kinds.end(), local) != kinds.end();
}

}  // namespace

std::size_t PartReaderContext::originalOffset(const pugi::xml_node& element) const {
  const std::ptrdiff_t offset = element.offset_debug();
  if (offset < 0) return static_cast<std::size_t>(-1);
  const auto position = static_cast<std::size_t>(offset);
  return split_ ? split_->originalOffset(position) : position;
}

std::uint64_t PartReaderContext::lineOf(const pugi::xml_node& element) const {
  return lineAt(originalOffset(element));
}

// For a part that streamed in: the context's text is the skeleton alone, and running sums over the
// bodies account for what was lifted out. `split` and `preread` are kept by address, so they have
// to outlive the context, and entry k of both has to describe the same body.
PartReaderContext::PartReaderContext(const std::string& partName, std::size_t partIndex,
                                     const SplitModelText& split, PrereadBodies& preread)
    : PartReaderContext(partName, split.skeleton, partIndex, &split) {
  preread_ = &preread;
  std::size_t removed = 0;
  std::uint64_t newlines = 0;
  // Entry k holds the bytes and newlines of the bodies before body k. Bodies of 1000 and 500 bytes
  // give 0, 1000 and, from the pushes after the loop, 1500 for places behind the last body.
  for (std::size_t k = 0; k < split.bodies.size(); ++k) {
    removedBefore_.push_back(removed);
    newlinesBefore_.push_back(newlines);
    removed += split.bodies[k].end - split.bodies[k].begin;
    for (const PrereadRun& run : preread[k])
      newlines += run.newlines;
  }
  removedBefore_.push_back(removed);
  newlinesBefore_.push_back(newlines);
}

std::deque<PrereadRun>* PartReaderContext::prereadRuns(const MeshBody& body) {
  if (!preread_) return nullptr;
  // The index comes from the body's address, so `body` has to be an element of split_->bodies
  // itself, not a copy.
  return &(*preread_)[static_cast<std::size_t>(&body - split_->bodies.data())];
}

std::uint64_t PartReaderContext::lineAt(std::size_t offset) const {
  if (preread_) {
    // Only the skeleton is kept: the lines of the bodies before the offset are counted apart.
    const auto& bodies = split_->bodies;
    // Finds the first body that ends after the offset; k is then the number of bodies wholly
    // before it. With one body from 100 to 1100, offset 1150 gives k = 1, which is place 150 in
    // the skeleton, and the newlines of that body are added to the lines counted there.
    const auto after =
        std::upper_bound(bodies.begin(), bodies.end(), offset,
                         [](std::size_t value, const MeshBody& body) { return value < body.end; });
    const auto k = static_cast<std::size_t>(after - bodies.begin());
    if (after != bodies.end() && offset > after->begin) return 0;  // inside a body
    offset -= removedBefore_[k];
    if (offset > text_.size()) return 0;
    return countLines(offset) + newlinesBefore_[k];
  }
  if (offset > text_.size()) return 0;
  return countLines(offset);
}

// Remembers the last place and its line and counts on from there: after a call for 500, one for
// 800 looks at 300 bytes, so elements read in document order cost one pass in all. A smaller
// offset starts over. This state changes in a const method without a lock, so only one thread at a
// time may call it.
std::uint64_t PartReaderContext::countLines(std::size_t offset) const {
  if (offset < countedOffset_) {
    countedOffset_ = 0;
    countedLine_ = 1;
  }
  countedLine_ += static_cast<std::uint64_t>(
      std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedOffset_),
                 text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  countedOffset_ = offset;
  return countedLine_;
}

// A lifted list is known by the offset of its name in the skeleton, which is what pugixml reports
// for an element. The binary search needs the bodies sorted by it. A hit also sets the body's read
// flag, so this is more than a lookup: unreadBodies returns those never asked for here.
const MeshBody* PartReaderContext::meshBody(const pugi::xml_node& element) {
  if (!split_ || element.offset_debug() < 0) return nullptr;
  const auto offset = static_cast<std::size_t>(element.offset_debug());
  const auto found = std::lower_bound(
      split_->bodies.begin(), split_->bodies.end(), offset,
      [](const MeshBody& body, std::size_t value) { return body.skeletonNameOffset < value; });
  if (found == split_->bodies.end() || found->skeletonNameOffset != offset) return nullptr;
  bodyRead_[static_cast<std::size_t>(found - split_->bodies.begin())] = true;
  return &*found;
}

std::vector<const MeshBody*> PartReaderContext::unreadBodies() const {
  std::vector<const MeshBody*> unread;
  for (std::size_t i = 0; i < bodyRead_.size(); ++i) {
    if (!bodyRead_[i]) unread.push_back(&split_->bodies[i]);
  }
  return unread;
}

double PartReaderContext::number(const pugi::xml_node& element,
                                 const pugi::xml_attribute& attribute) const {
  const std::optional<double> value = parseNumber(attribute.value());
  if (!value) {
    fail(element, std::string(element.name()) + " attribute “" + attribute.name() +
                      "” is not a finite number: " + quoted(attribute.value()));
  }
  return *value;
}

std::int64_t PartReaderContext::integer(const pugi::xml_node& element,
                                        const pugi::xml_attribute& attribute) const {
  const std::optional<std::int64_t> value = parseInteger(attribute.value());
  if (!value) {
    fail(element, std::string(element.name()) + " attribute “" + attribute.name() +
                      "” is not an integer: " + quoted(attribute.value()));
  }
  return *value;
}

std::int64_t PartReaderContext::requiredInteger(const pugi::xml_node& element,
                                                const char* name) const {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) {
    fail(element, std::string(element.name()) + " has no attribute “" + name + "”");
  }
  return integer(element, attribute);
}

// Only absence is allowed for: an attribute that is there but holds no integer still fails.
std::optional<std::int64_t> PartReaderContext::optionalInteger(const pugi::xml_node& element,
                                                               const char* name) const {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return std::nullopt;
  return integer(element, attribute);
}

std::optional<TransformRows> PartReaderContext::transform(const pugi::xml_node& element) const {
  const pugi::xml_attribute attribute = element.attribute("transform");
  if (!attribute) return std::nullopt;
  std::string_view text = attribute.value();
  std::array<double, 12> numbers{};
  std::size_t count = 0;
  while (true) {
    while (!text.empty() && isXMLSpace(text.front()))
      text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t length = 0;
    while (length < text.size() && !isXMLSpace(text[length]))
      ++length;
    const std::optional<double> value = parseNumber(text.substr(0, length));
    // The count is tested before the number is stored, so a thirteenth number fails instead of
    // being written past the end of the array. Too few are caught after the loop.
    if (!value || count == numbers.size()) {
      fail(element, std::string(element.name()) +
                        " transform is not 12 finite numbers: " + quoted(attribute.value()));
    }
    numbers[count++] = *value;
    text.remove_prefix(length);
  }
  if (count != numbers.size()) {
    fail(element, std::string(element.name()) + " transform has " + std::to_string(count) +
                      " numbers instead of 12");
  }
  // The numbers come row by row, three to a row: number 7, counted from 0, goes to row 2, column
  // 1.
  TransformRows rows{};
  for (std::size_t i = 0; i < numbers.size(); ++i)
    rows[i / 3][i % 3] = numbers[i];
  return rows;
}

// The prefix of the path attribute is up to the document, so attributes are resolved until one is
// found in the production namespace. Without one the answer is nullopt; a path that
// resolvePartName can't turn into a part name fails.
std::optional<std::string> PartReaderContext::productionPath(const pugi::xml_node& element) const {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const auto [uri, local] = scope_.resolveAttribute(a);
    if (local != "path" || uri != kProductionNamespace) continue;
    std::optional<std::string> part = resolvePartName(a.value(), partName_);
    if (!part) fail(element, "the path " + quoted(a.value()) + " names no part of the package");
    return part;
  }
  return std::nullopt;
}

void readObject(PartReaderContext& context, const pugi::xml_node& element) {
  ObjectDefinition object;
  object.id = context.requiredInteger(element, "id");
  // Done before the children, so a repeated id fails before a large mesh is read.
  registerID(context, element, object.id);
  object.propertyGroupID = context.optionalInteger(element, "pid");
  object.propertyIndex = context.optionalInteger(element, "pindex");
  object.name = element.attribute("name").value();
  object.partNumber = element.attribute("partnumber").value();
  object.line = context.lineOf(element);

  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    if (scope.isElement(child, kCoreNamespace, "mesh")) {
      if (object.meshIndex) context.fail(child, "object has more than one mesh");
      Mesh mesh;
      mesh.partIndex = context.partIndex();
      mesh.objectID = object.id;
      readMesh(context, child, mesh);
      // The index is taken just before the push and so names the new mesh. It stays good when the
      // vector grows, unlike a pointer.
      object.meshIndex = context.content().meshes.size();
      context.content().meshes.push_back(std::move(mesh));
    } else if (scope.isElement(child, kCoreNamespace, "components")) {
      readComponents(context, child, object);
    }
  }
  context.content().objects.emplace(object.id, std::move(object));
}

void readResources(PartReaderContext& context, const pugi::xml_node& resources) {
  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = resources.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    // Namespace and local name have to match together, so a colorgroup in the core namespace is
    // passed over like an unknown element.
    const auto [uri, local] = scope.resolveElement(child);
    if (uri == kCoreNamespace && local == "object") {
      readObject(context, child);
    } else if (uri == kCoreNamespace && local == "basematerials") {
      readBaseMaterials(context, child);
    } else if (uri == kMaterialNamespace && local == "colorgroup") {
      readColorGroup(context, child);
    } else if (uri == kMaterialNamespace && isOtherMaterialResource(local)) {
      readOtherResource(context, child, local);
    }
  }
}

void readBuild(PartReaderContext& context, const pugi::xml_node& build) {
  NamespaceScope& scope = context.scope();
  for (pugi::xml_node child = build.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    if (!scope.isElement(child, kCoreNamespace, "item")) continue;
    BuildItemReference item;
    item.object = readObjectReference(context, child);
    item.partNumber = child.attribute("partnumber").value();
    context.content().buildItems.push_back(std::move(item));
  }
}

void registerPropertyResource(PartReaderContext& context, const pugi::xml_node& element,
                              std::int64_t id, PropertyResource resource) {
  registerID(context, element, id);
  context.content().resources.byID.emplace(id, std::move(resource));
}

namespace {

// Reads the parsed document's model, resources and build.
PartContent readDocument(PartReaderContext& context, const pugi::xml_document& document,
                         const std::string& partName, bool readBuild) {
  const pugi::xml_node model = document.document_element();
  NamespaceScope& scope = context.scope();
  // Declarations on the root apply to everything below it, so they stay open until the function
  // returns.
  const ScopedNamespaces rootDeclarations(scope, model);
  if (!scope.isElement(model, kCoreNamespace, "model")) {
    throw ModelError(
        ModelError::Kind::invalidModel, partName, context.lineOf(model),
        "the part is not a 3MF model (its root element is “" + std::string(model.name()) + "”)");
  }
  context.content().name = partName;
  for (pugi::xml_node child = model.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const ScopedNamespaces declarations(scope, child);
    if (scope.isElement(child, kCoreNamespace, "resources")) {
      readResources(context, child);
    } else if (readBuild && scope.isElement(child, kCoreNamespace, "build")) {
      // Qualified because the flag readBuild hides the function of the same name.
      detail::readBuild(context, child);
    }
  }
  // Comes last, when the lists that are wanted have been read and marked.
  checkUnreadBodies(context);
  return std::move(context.content());
}

// Bytes inflated at a time, and runs read at once, when a part streams in.
constexpr std::size_t kStreamBlock = std::size_t{1} << 20;

std::size_t runsInFlight() {
  return static_cast<std::size_t>(std::max(1, concurrency::poolConcurrency()));
}

// The scan of a part's text, one block after the other, on the pool while the caller inflates
// the next blocks: whoever holds the scan's lock scans the queued blocks in order. When blocks
// pile up (no pool thread free), the inflating thread scans them itself.
class PipelinedScan {
 public:
  explicit PipelinedScan(MeshBodySplitter& splitter) : splitter_(splitter) {}

  // Queues a block; false once the scan has given up.
  bool push(std::unique_ptr<char[]> data, std::size_t size, const concurrency::SpawnJob& spawn) {
    std::size_t queued = 0;
    {
      // Only the queue's lock is held here, so a block can be queued while an earlier one is being
      // scanned.
      const std::lock_guard lock(queueMutex_);
      queue_.push_back({std::move(data), size});
      queued = queue_.size();
    }
    // A ninth waiting block makes this thread scan, which keeps the text held in the queue to
    // about 9 MiB. Otherwise a job is spawned only if none is scheduled, since one job takes
    // everything that is queued.
    if (queued > kMostQueued) {
      drain();
    } else if (!scheduled_.exchange(true)) {
      spawn([this] { drainScheduled(); });
    }
    return followed_;
  }

  // Scans what is queued and ends the scan: the split, or the whole text, or neither.
  void finish(std::optional<SplitModelText>& split, std::optional<std::string>& whole) {
    drain();
    // A scheduled job may still be about to run, so the splitter is used under the scan's lock
    // even with the queue empty. After a refused block neither result is set.
    const std::lock_guard lock(scanMutex_);
    if (!followed_) return;
    split = splitter_.finish();
    if (!split) whole = splitter_.takeWholeText();
  }

 private:
  static constexpr std::size_t kMostQueued = 8;

  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };

  void drain() {
    // Taking a block and appending it happen under one hold of the scan's lock. Were it released
    // between the two, another thread could append the next block first and the text would be out
    // of order.
    const std::lock_guard scan(scanMutex_);
    while (true) {
      Block block;
      {
        const std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return;
        block = std::move(queue_.front());
        queue_.pop_front();
      }
      if (followed_ && !splitter_.append(std::string_view(block.data.get(), block.size))) {
        followed_ = false;
      }
    }
  }

  void drainScheduled() {
    while (true) {
      drain();
      // A push between the end of drain and this line sees the flag set and spawns nothing, so the
      // queue is looked at once more after clearing it; otherwise that block would wait for a
      // later push or for finish. If a push has set the flag again by then, its job takes over.
      scheduled_ = false;
      {
        const std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return;
      }
      if (scheduled_.exchange(true)) return;  // another job scans the new blocks
    }
  }

  MeshBodySplitter& splitter_;
  // Guards the splitter. It is taken before queueMutex_, never while holding it, so the two can't
  // deadlock.
  std::mutex scanMutex_;
  std::mutex queueMutex_;
  std::deque<Block> queue_;
  std::atomic<bool> scheduled_{false};
  std::atomic<bool> followed_{true};
};

}  // namespace

PartContent readModelPart(std::vector<std::byte>& bytes, const std::string& partName,
                          std::size_t partIndex, bool readBuild, const SplitOptions& splitOptions) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Large meshes are parsed apart from the rest of the document (see mesh_body_scanner.h).
  std::optional<SplitModelText> split = splitMeshBodies(text, splitOptions);
  // Without a split the parse works directly in `bytes`, which is why they come in writable; with
  // one it works in the skeleton and `bytes` stay as written for counting lines.
  pugi::xml_document document;
  // Entities are decoded; line ends and blanks in values stay as written, since every value
  // read here is a name, a number or a list of numbers.
  const std::optional<xml::XmlRefusal> refusal =
      split ? xml::loadUntrustedXml(document, split->skeleton.data(), split->skeleton.size(),
                                    pugi::parse_escapes)
            : xml::loadUntrustedXml(document, bytes.data(), bytes.size(), pugi::parse_escapes);
  if (refusal) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(refusal->offset, 0));
    const std::size_t original = split ? split->originalOffset(offset) : offset;
    throw ModelError(ModelError::Kind::malformedXML, partName,
                     lineAtOffset(text, static_cast<std::ptrdiff_t>(original)),
                     "the XML is not well-formed (" + refusal->description + ")");
  }
  PartReaderContext context(partName, text, partIndex, split ? &*split : nullptr);
  return readDocument(context, document, partName, readBuild);
}

std::optional<PartContent> readStreamedModelPart(const PartSource& source,
                                                 const std::function<void(std::uint64_t)>& read,
                                                 const std::string& partName, std::size_t partIndex,
                                                 bool readBuild, const SplitOptions& splitOptions) {
  // These are declared outside the producer below because the jobs it spawns write into `preread`
  // and use `scan` and `splitter`, and may still run when the lambda has returned.
  PrereadBodies preread;
  std::optional<SplitModelText> split;
  std::optional<std::string> whole;
  std::uint64_t size = 0;
  std::optional<MeshBodySplitter> splitter;
  std::optional<PipelinedScan> scan;
  concurrency::produceAndRun(runsInFlight(), [&](const concurrency::SpawnJob& spawn) {
    splitter.emplace(splitOptions, [&](const MeshBodySplitter::Run& run) {
      // The runs of a body have to arrive together, and the bodies in order: the first run of body
      // 2 comes when two entries exist and adds the third. Each job holds a reference to its slot,
      // which the deque keeps valid when more runs are added at its end.
      if (run.body == preread.size()) preread.emplace_back();
      PrereadRun& slot = preread.back().emplace_back();
      const std::string_view list = run.listName;
      // Builds the same name as childName does: “m:vertices” gives “m:vertex”. A list not ending
      // in “vertices” is taken as triangles.
      const bool vertices = list.ends_with("vertices");
      const std::size_t colon = list.find(':');
      std::string child =
          colon == std::string_view::npos ? "" : std::string(list.substr(0, colon + 1));
      child += vertices ? "vertex" : "triangle";
      // The job owns the text and the child name, so it needs nothing from `run` once the callback
      // has returned.
      spawn([&slot, text = std::string(run.text), begin = run.begin, child = std::move(child),
             vertices] { prereadRun(text, begin, child, vertices, slot); });
    });
    scan.emplace(*splitter);
    while (true) {
      auto block = std::make_unique_for_overwrite<char[]>(kStreamBlock);
      const std::size_t got = source(std::span(block.get(), kStreamBlock));
      if (got == 0) break;
      size += got;
      if (!scan->push(std::move(block), got, spawn)) return;
    }
    scan->finish(split, whole);
  });
  // Neither is set when the scan gave up on a block, and the part's content is then left for the
  // caller to obtain another way.
  if (!split && !whole) return std::nullopt;
  read(size);
  if (!split) {
    // readModelPart needs writable bytes, so the text is copied, and the string is freed before
    // the parse so that only one copy is held meanwhile.
    std::vector<std::byte> bytes(whole->size());
    if (!whole->empty()) std::memcpy(bytes.data(), whole->data(), whole->size());
    whole.reset();
    return readModelPart(bytes, partName, partIndex, readBuild, splitOptions);
  }

  // The skeleton is parsed from a copy: the parse writes into its text, and lines are counted
  // in the text as written.
  std::vector<char> parsed(split->skeleton.begin(), split->skeleton.end());
  pugi::xml_document document;
  // Built before the parse, so that a parse fault can be given its line, including the newlines of
  // the bodies before it.
  PartReaderContext context(partName, partIndex, *split, preread);
  const std::optional<xml::XmlRefusal> refusal =
      xml::loadUntrustedXml(document, parsed.data(), parsed.size(), pugi::parse_escapes);
  if (refusal) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(refusal->offset, 0));
    throw ModelError(ModelError::Kind::malformedXML, partName,
                     context.lineAt(split->originalOffset(offset)),
                     "the XML is not well-formed (" + refusal->description + ")");
  }
  try {
    // takePreread throws NeedsWholeText when a run holds an element that can't be judged without
    // namespaces. What was read so far is dropped with the context; a ModelError passes through to
    // the caller.
    return readDocument(context, document, partName, readBuild);
  } catch (const NeedsWholeText&) {
    return std::nullopt;
  }
}

}  // namespace vf::threemf::detail
