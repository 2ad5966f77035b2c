/*
 * Turns the root part's build items into flat lists of meshes, each mesh carrying the transforms
 * met on the way to it. It works in two passes over the same references: a counting pass that
 * visits each distinct object once, then a building pass that walks every path and creates the
 * components. Both passes find objects through resolveReference, and one Flattener serves all
 * items, so its limits apply to the build as a whole. The first problem ends the work with a
 * ModelError and no partial result.
 */
#include "core/threemf/package/detail/component_flattener.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace vf::threemf::detail {
namespace {

// Recursion depth is bounded by the depth limit; this keeps a caller's limit from reaching
// the stack's.
constexpr int kHardestDepthLimit = 256;

// Holds references to the loaded parts and limits, so both must outlive it. checkSize has to run
// before flatten, because only the counting pass stops a huge tree cheaply.
class Flattener {
 public:
  Flattener(const LoadedParts& loaded, const ReaderLimits& limits)
      : loaded_(loaded),
        limits_(limits),
        depthLimit_(std::clamp(limits.maxComponentDepth, 0, kHardestDepthLimit)) {}

  // Counts the references below every build item before anything is built, memoised per
  // object, so that an exponential tree fails at once rather than after a million copies.
  void checkSize(const std::vector<BuildItemReference>& items) {
    std::uint64_t total = 0;
    for (const BuildItemReference& item : items) {
      // Build items live in the root part, hence part 0, and each starts at depth 0. The total
      // runs across items: with a limit of 10, two items of 6 references each fail at the second.
      total = saturatedAdd(total, countReferences(0, item.object, 0));
      if (total > limits_.maxComponentReferences) {
        fail(0, item.object, ModelError::Kind::componentTree, tooManyReferences());
      }
    }
  }

  BuildItem flatten(const BuildItemReference& item) {
    BuildItem result;
    result.objectID = item.object.objectID;
    // The item's own transform is kept here and is also the first entry of each component's
    // transforms, since visit pushes it for the root reference too.
    result.transform = item.object.transform;
    result.partNumber = item.partNumber;
    std::vector<TransformRows> transforms;
    visit(0, item.object, transforms, 0, result.components);
    return result;
  }

 private:
  // Sums that would wrap stick at UINT64_MAX, so a huge count can't come out small and pass the
  // limit check.
  static std::uint64_t saturatedAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
  }

  std::string tooManyReferences() const {
    return "the component trees hold more than " + std::to_string(limits_.maxComponentReferences) +
           " object references";
  }

  // The references met when following `reference`, itself included; at most just past the limit.
  std::uint64_t countReferences(std::size_t fromPart, const ObjectReference& reference, int depth) {
    const auto [part, object] = resolveReference(loaded_, fromPart, reference);
    // Object ids are unique only within a part, so the part index belongs to the key.
    const std::pair key{part, object->id};
    // A known count is reused without descending again. If A refers twice to B, and B twice to
    // mesh C, the counts are C 1, B 3 and A 7, from three computations instead of seven visits.
    if (const auto known = counts_.find(key); known != counts_.end()) {
      if (!known->second) {
        fail(fromPart, reference, ModelError::Kind::componentTree,
             "component cycle at object " + std::to_string(object->id));
      }
      return *known->second;
    }
    // The item's object is at depth 0, so a limit of 2 accepts depths 0, 1 and 2. A memoised
    // object returns before this check, which is why visit tests the depth again on every path.
    if (depth > depthLimit_) {
      fail(fromPart, reference, ModelError::Kind::componentTree, tooDeep());
    }
    counts_[key] = std::nullopt;  // being counted: meeting it again below is a cycle
    std::uint64_t count = 1;
    // An object with a mesh counts as a leaf here and in visit; components it might also list are
    // ignored by both.
    if (!object->meshIndex) {
      for (const ObjectReference& component : object->components) {
        count = saturatedAdd(count, countReferences(part, component, depth + 1));
        // The exact size no longer matters once past the limit; the excess carries up through the
        // callers until checkSize reports it.
        if (count > limits_.maxComponentReferences) break;
      }
    }
    counts_[key] = count;
    return count;
  }

  std::string tooDeep() const {
    return "components are nested more than " + std::to_string(depthLimit_) + " levels deep";
  }

  void visit(std::size_t fromPart, const ObjectReference& reference,
             std::vector<TransformRows>& transforms, int depth, std::vector<Component>& out) {
    if (++references_ > limits_.maxComponentReferences) {
      fail(fromPart, reference, ModelError::Kind::componentTree, tooManyReferences());
    }
    const auto [part, object] = resolveReference(loaded_, fromPart, reference);
    // Only objects on the current path make a cycle. The same object reached again through a
    // sibling is legal and is built again.
    const auto onPath = std::find(path_.begin(), path_.end(), std::pair{part, object->id});
    if (onPath != path_.end()) {
      fail(fromPart, reference, ModelError::Kind::componentTree,
           "component cycle at object " + std::to_string(object->id));
    }
    if (depth > depthLimit_) {
      fail(fromPart, reference, ModelError::Kind::componentTree, tooDeep());
    }

    // A reference without a transform adds no entry, so the list can be shorter than the path. The
    // pop below must test the same condition to leave the list as the caller had it.
    if (reference.transform) transforms.push_back(*reference.transform);
    path_.emplace_back(part, object->id);
    if (object->meshIndex) {
      emit(part, *object, transforms, fromPart, reference, out);
    } else {
      for (const ObjectReference& component : object->components)
        visit(part, component, transforms, depth + 1, out);
    }
    path_.pop_back();
    if (reference.transform) transforms.pop_back();
  }

  void emit(std::size_t part, const ObjectDefinition& object,
            const std::vector<TransformRows>& transforms, std::size_t fromPart,
            const ObjectReference& reference, std::vector<Component>& out) {
    // Each component stores its own copy of the list, so the cost is meshes times depth: 3 meshes
    // under 4 transforms each add 12. The reference limit alone would not bound this.
    storedTransforms_ += transforms.size();
    if (storedTransforms_ > limits_.maxStoredTransforms) {
      fail(fromPart, reference, ModelError::Kind::tooLarge,
           "the component trees hold more than " + std::to_string(limits_.maxStoredTransforms) +
               " transforms");
    }
    Component component;
    // Mesh indices are local to their part; adding the part's offset makes them global. Mesh 2 of
    // a part whose offset is 5 becomes 7.
    component.meshIndex = static_cast<std::int64_t>(loaded_.meshOffsets[part] + *object.meshIndex);
    component.transforms = transforms;
    component.propertyGroupID = object.propertyGroupID;
    component.propertyIndex = object.propertyIndex;
    component.name = object.name;
    component.partNumber = object.partNumber;
    out.push_back(std::move(component));
  }

  // The error names the part that contains the reference, not the one it points to, because the
  // line number belongs to that part.
  [[noreturn]] void fail(std::size_t fromPart, const ObjectReference& reference,
                         ModelError::Kind kind, std::string detail) const {
    throw ModelError(kind, loaded_.parts[fromPart].name, reference.line, std::move(detail));
  }

  const LoadedParts& loaded_;
  const ReaderLimits& limits_;
  int depthLimit_;
  std::uint64_t references_ = 0;
  std::uint64_t storedTransforms_ = 0;
  // Objects from the build item down to the current one, pushed and popped by visit; empty between
  // items.
  std::vector<std::pair<std::size_t, std::int64_t>> path_;
  // An empty value marks an object whose count is still in progress; a number is its finished
  // count.
  std::map<std::pair<std::size_t, std::int64_t>, std::optional<std::uint64_t>> counts_;
};

}  // namespace

std::pair<std::size_t, const ObjectDefinition*> resolveReference(const LoadedParts& loaded,
                                                                 std::size_t fromPart,
                                                                 const ObjectReference& reference) {
  std::size_t part = fromPart;
  // Without a part name the reference stays within the part it was written in.
  if (reference.partName) {
    const std::optional<std::size_t> index = loaded.partIndex(*reference.partName);
    if (!index) {
      throw ModelError(ModelError::Kind::unreadablePart, loaded.parts[fromPart].name,
                       reference.line,
                       "the package has no model part “" + *reference.partName + "”");
    }
    part = *index;
  }
  const auto& objects = loaded.parts[part].objects;
  const auto found = objects.find(reference.objectID);
  if (found == objects.end()) {
    std::string detail = "reference to unknown object " + std::to_string(reference.objectID);
    if (part != fromPart) detail += " in " + loaded.parts[part].name;
    throw ModelError(ModelError::Kind::invalidModel, loaded.parts[fromPart].name, reference.line,
                     std::move(detail));
  }
  // The pointer leads into the loaded parts' own storage, so it is valid only while they stay
  // unchanged.
  return {part, &found->second};
}

std::vector<BuildItem> flattenBuild(const LoadedParts& loaded, const ReaderLimits& limits) {
  Flattener flattener(loaded, limits);
  std::vector<BuildItem> items;
  const std::vector<BuildItemReference>& references = loaded.parts.front().buildItems;
  flattener.checkSize(references);
  items.reserve(references.size());
  for (const BuildItemReference& reference : references)
    items.push_back(flattener.flatten(reference));
  return items;
}

}  // namespace vf::threemf::detail
