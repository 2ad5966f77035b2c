#pragma once
// The state one model part's element readers share: the part's name and text (for error
// lines), the namespace scope, and the content read so far.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/detail/xml_names.h"
#include "core/threemf/package/model_error.h"

namespace vf::threemf::detail {

class PartReaderContext {
 public:
  PartReaderContext(const std::string& partName, std::string_view text, std::size_t partIndex)
      : partName_(partName), text_(text), partIndex_(partIndex) {}

  NamespaceScope& scope() { return scope_; }
  PartContent& content() { return content_; }
  std::size_t partIndex() const { return partIndex_; }
  const std::string& partName() const { return partName_; }

  // The 1-based line of the element in the part's text, 0 when unknown.
  std::uint64_t lineOf(const pugi::xml_node& element) const;

  [[noreturn]] void fail(const pugi::xml_node& element, std::string detail) const {
    throw ModelError(ModelError::Kind::invalidModel, partName_, lineOf(element), std::move(detail));
  }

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

// Records a colour group or base material group under its id; throws when the id is taken.
void registerPropertyResource(PartReaderContext& context, const pugi::xml_node& element,
                              std::int64_t id, PropertyResource resource);

// "#RRGGBB" or "#RRGGBBAA" (alpha last), or none.
std::optional<ColorRGBA8> parseColor(std::string_view text);

}  // namespace vf::threemf::detail
