#pragma once
// The state one model part's element readers share: the part's name and text (for error
// lines), the namespace scope, and the content read so far.

#include <cstddef>
#include <cstdint>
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
  std::string partName_;
  std::string_view text_;
  std::size_t partIndex_;
  const SplitModelText* split_;
  std::vector<bool> bodyRead_;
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
