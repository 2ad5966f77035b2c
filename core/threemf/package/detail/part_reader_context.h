#pragma once
// The state one model part's element readers share: the part's name and text (for error
// lines), the namespace scope, and the content read so far.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/threemf/package/detail/mesh_body_scanner.h"
#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/detail/xml_names.h"
#include "core/threemf/package/model_error.h"

namespace vf::threemf::detail {

// A fault found in a list, with its place in the part's text.
struct Fault {
  ModelError::Kind kind = ModelError::Kind::invalidModel;
  std::size_t offset = 0;
  std::string detail;
};

struct VertexChunk {
  void reserve(std::size_t nodes) { vertices.reserve(nodes); }
  std::vector<glm::vec3> vertices;
  glm::vec3 low{FLT_MAX};
  glm::vec3 high{-FLT_MAX};
};

struct TriangleChunk {
  void reserve(std::size_t nodes) { triangles.reserve(nodes); }
  std::vector<Triangle> triangles;
  // Empty until a triangle of the chunk has a property reference.
  std::vector<TriangleProperties> properties;
};

// A run of a lifted list read as the part streamed in, before the document around it was
// parsed. Its children are read as the list's own elements when they carry the list's prefix
// and declare no namespace, as a read in the document would take them; a run with any other
// element needs the namespaces in force and is read again with the whole text.
struct PrereadRun {
  std::uint64_t newlines = 0;  // in the run's text
  std::optional<Fault> parseFault;
  std::optional<Fault> readFault;
  std::uint64_t faultNewlines = 0;  // in the run's text before the fault
  bool needsNamespaces = false;
  VertexChunk vertices;
  TriangleChunk triangles;
};

// The runs of each lifted body, in document order.
using PrereadBodies = std::deque<std::deque<PrereadRun>>;

// Reads one run: `text` starts at `begin` in the part and holds whole children of a list
// whose children are named `childName` ("vertex" or "triangle", with the list's prefix).
void prereadRun(std::string_view text, std::size_t begin, const std::string& childName,
                bool vertices, PrereadRun& out);

// Thrown when a preread list turns out to need the whole text after all.
struct NeedsWholeText {};

class PartReaderContext {
 public:
  // `text` is the part's whole text, as written; `split`, when given, the skeleton the document
  // was parsed from and the mesh bodies lifted out of it.
  PartReaderContext(const std::string& partName, std::string_view text, std::size_t partIndex,
                    const SplitModelText* split = nullptr)
      : partName_(partName),
        text_(text),
        partIndex_(partIndex),
        split_(split),
        bodyRead_(split ? split->bodies.size() : 0, false) {}
  // For a part read as it streamed in: `split` holds the skeleton (the only text kept) and the
  // lifted bodies, whose runs `preread` holds.
  PartReaderContext(const std::string& partName, std::size_t partIndex, const SplitModelText& split,
                    PrereadBodies& preread);

  // The runs of a lifted body, when the part was read as it streamed in; null otherwise.
  std::deque<PrereadRun>* prereadRuns(const MeshBody& body);
  bool isPreread() const { return preread_ != nullptr; }
  // The 1-based line where a lifted body's text starts.
  std::uint64_t bodyLine(const MeshBody& body) const { return lineAt(body.begin); }

  NamespaceScope& scope() { return scope_; }
  PartContent& content() { return content_; }
  std::size_t partIndex() const { return partIndex_; }
  const std::string& partName() const { return partName_; }

  // The 1-based line of the element in the part's text, 0 when unknown. Counts on from the
  // previous answer, so asking in document order reads the text once.
  std::uint64_t lineOf(const pugi::xml_node& element) const;

  // The element's offset in the part's text (its name's, as pugixml reports it). Thread-safe.
  std::size_t originalOffset(const pugi::xml_node& element) const;
  // The 1-based line of an offset into the part's text, 0 when it lies outside.
  std::uint64_t lineAt(std::size_t offset) const;

  [[noreturn]] void fail(const pugi::xml_node& element, std::string detail) const {
    throw ModelError(ModelError::Kind::invalidModel, partName_, lineOf(element), std::move(detail));
  }
  [[noreturn]] void failAt(ModelError::Kind kind, std::size_t offset, std::string detail) const {
    throw ModelError(kind, partName_, lineAt(offset), std::move(detail));
  }

  // The body lifted out of the element, when the document was split; null otherwise. Marks
  // the body as read.
  const MeshBody* meshBody(const pugi::xml_node& element);
  // The lifted bodies no reader asked for (whose text must still be well-formed XML).
  std::vector<const MeshBody*> unreadBodies() const;
  // The part's text as written.
  std::string_view text() const { return text_; }

  // The attribute's number; throws when it is not a finite number.
  double number(const pugi::xml_node& element, const pugi::xml_attribute& attribute) const;
  // The attribute's integer; throws when it is not a 64-bit decimal integer.
  std::int64_t integer(const pugi::xml_node& element, const pugi::xml_attribute& attribute) const;
  // The required unprefixed integer attribute; throws when missing or malformed.
  std::int64_t requiredInteger(const pugi::xml_node& element, const char* name) const;
  // The optional unprefixed integer attribute; throws when present but malformed.
  std::optional<std::int64_t> optionalInteger(const pugi::xml_node& element,
                                              const char* name) const;
  // The optional "transform" attribute: exactly 12 finite numbers; throws otherwise.
  std::optional<TransformRows> transform(const pugi::xml_node& element) const;
  // The production "path" attribute as an absolute part name; throws when it cannot be one.
  std::optional<std::string> productionPath(const pugi::xml_node& element) const;

 private:
  // The 1-based line of an offset into text_.
  std::uint64_t countLines(std::size_t offset) const;

  std::string partName_;
  std::string_view text_;
  std::size_t partIndex_;
  const SplitModelText* split_;
  std::vector<bool> bodyRead_;
  PrereadBodies* preread_ = nullptr;
  // For a preread part: per lifted body, the bytes and line ends of the bodies before it.
  std::vector<std::size_t> removedBefore_;
  std::vector<std::uint64_t> newlinesBefore_;
  mutable std::size_t countedOffset_ = 0;
  mutable std::uint64_t countedLine_ = 1;
  NamespaceScope scope_;
  PartContent content_;
};

// Readers of the elements, one per element kind.
void readResources(PartReaderContext& context, const pugi::xml_node& resources);
void readObject(PartReaderContext& context, const pugi::xml_node& object);
void readMesh(PartReaderContext& context, const pugi::xml_node& mesh, Mesh& out);
void readBaseMaterials(PartReaderContext& context, const pugi::xml_node& group);
void readColorGroup(PartReaderContext& context, const pugi::xml_node& group);
void readBuild(PartReaderContext& context, const pugi::xml_node& build);
// Checks that the lifted bodies no reader asked for are well-formed, as a whole parse would.
void checkUnreadBodies(PartReaderContext& context);

// Records a colour group or base material group under its id; throws when the id is taken.
void registerPropertyResource(PartReaderContext& context, const pugi::xml_node& element,
                              std::int64_t id, PropertyResource resource);

// "#RRGGBB" or "#RRGGBBAA" (alpha last), or none.
std::optional<ColorRGBA8> parseColor(std::string_view text);

}  // namespace vf::threemf::detail
