#pragma once
// XCS documents written in tests: every element kind's fields with their types and whether
// they are required, valid sample values, and JSON objects that tests edit member by member.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xcs/display_element.h"

namespace vf::xcs::testing {

enum class FieldType {
  text,
  number,
  integer,
  boolean,
  point,
  fill,
  stroke,
  style,
  fontData,
  dpi,
  numberList,
  integerList,
  modelData,
  kind
};

struct FieldSpec {
  std::string key;
  FieldType type;
  bool required;
};

// The fields of a record in declaration order.
std::vector<FieldSpec> elementFields(DisplayTypeName kind);

// A valid JSON value of the type, and one of another JSON type (dataCorrupted for none).
std::string sampleValue(FieldType type);
std::string wrongTypeValue(FieldType type);

// A JSON object as an ordered list of members, edited by key.
class JsonObjectText {
 public:
  JsonObjectText() = default;
  explicit JsonObjectText(std::vector<std::pair<std::string, std::string>> members)
      : members_(std::move(members)) {}
  // Replaces the member's value, or appends the member.
  JsonObjectText& set(const std::string& key, std::string rawJson);
  JsonObjectText& erase(const std::string& key);
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

// An element of the kind with every field, optional ones included, set to a sample value.
JsonObjectText elementObject(DisplayTypeName kind);
// The same with only the required fields.
JsonObjectText requiredElementObject(DisplayTypeName kind);

// A canvas holding the elements (raw JSON) with one layer "#fe0002" and no groups.
JsonObjectText canvasObject(const std::vector<std::string>& displays);
// A document holding the canvases (raw JSON) with a device entry for canvas "cv1".
JsonObjectText documentObject(const std::vector<std::string>& canvases);
// A document with one canvas holding one element of every kind.
std::string allKindsDocument();

inline constexpr const auto& kAllKinds = kDisplayTypeNames;

}  // namespace vf::xcs::testing
