#pragma once
// One decoded display element of any kind, and the dispatch that decodes it: the header chooses
// the record, then the same JSON object is decoded again as that record.

#include <string>
#include <string_view>
#include <variant>

#include "core/xcs/display_element.h"
#include "core/xcs/element_records.h"
#include "core/xcs/element_records_3d.h"
#include "platform/json/decoding.h"

namespace vf::xcs {

class AnyDisplayElement {
 public:
  // The alternatives in the order of DisplayTypeName's cases.
  using Record =
      std::variant<DisplayPath, DisplayText, DisplayBitmap, DisplayRect, DisplayCircle,
                   DisplayText3D, DisplayModel3D, DisplayStar, DisplayRegularPolygon, DisplayLine>;

  explicit AnyDisplayElement(Record record) : record_(std::move(record)) {}

  // The held record's id and type.
  const std::string& id() const;
  DisplayTypeName type() const;

  const Record& record() const { return record_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&record_);
  }

  bool operator==(const AnyDisplayElement&) const = default;

 private:
  Record record_;
};

// The case name: "path", "text", "bitmap", "rect", "circle", "text3d", "model3d", "star",
// "regularPolygon", "line".
std::string_view caseName(DisplayTypeName kind);

// A bounded one-line summary for diagnostics, never a payload: the case name, the first 8
// characters of the id and the (capped) name, e.g. `path(id: "el-0001-…", name: "Logo")`. At most
// about 200 characters.
std::string summaryText(const AnyDisplayElement& element);

// Decodes the header (DisplayType) and then the record its kind selects. On failure prints the
// error's description as one line (printDiagnosticLine) and rethrows the same error.
AnyDisplayElement decodeAnyDisplayElement(const json::Value& value);

}  // namespace vf::xcs
