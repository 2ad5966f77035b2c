/*
 * Reads package relationships from XML events into a list, which is then searched by type.
 */
#include "core/threemf/package_relationships.h"

#include "core/threemf/metadata/xml_event_parser.h"

namespace vf::threemf {
namespace {

// Writes straight into the caller's list, so entries read before a parse failure are already
// there.
class RelationshipsHandler final : public XmlEventHandler {
 public:
  explicit RelationshipsHandler(std::vector<PackageRelationship>& relationships)
      : relationships_(relationships) {}

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    // Matches the name at any depth and exactly as given, so a prefixed or differently cased name
    // is passed over.
    if (name != "Relationship") return;
    const auto type = attributes.find("Type");
    const auto target = attributes.find("Target");
    if (type && target) relationships_.push_back({std::string(*type), std::string(*target)});
  }
  void endElement(std::string_view) override {}

 private:
  std::vector<PackageRelationship>& relationships_;
};

}  // namespace

std::vector<PackageRelationship> parsePackageRelationships(std::string_view document) {
  std::vector<PackageRelationship> relationships;
  RelationshipsHandler handler(relationships);
  parseXmlEvents(document, handler);  // a document that breaks off keeps what came before
  return relationships;
}

// The type is compared as a whole, case included. Among several matches the first in list order
// wins.
std::optional<std::string> relationshipTarget(std::string_view type,
                                              const std::vector<PackageRelationship>& in) {
  for (const PackageRelationship& relationship : in) {
    if (relationship.type == type) return relationship.target;
  }
  return std::nullopt;
}

}  // namespace vf::threemf
