// The header and table walks.
#include "core/meshes/dxf/detail/dxf_sections.h"
#include "platform/text/unicode.h"

namespace vf::dxf {
namespace {

bool isCodeZero(const DXFGroup& group, std::string_view keyword) {
  return group.code == 0 && isKeyword(group.value(), keyword);
}

// The group after a SECTION or TABLE names this kind (code 2).
bool names(const DXFGroup& next, std::string_view kind) {
  return next.code == 2 && isKeyword(next.value(), kind);
}

}  // namespace

// A code-0 group that ends an entry is not used up by it: after record() it goes on through the
// tests below, since it may itself open the next LTYPE or close the table.
void LineTypeWalk::feed(const DXFGroup& group, const DXFGroup* next) {
  if (collecting_) {
    if (group.code != 0) {
      entry_.push_back(group);
      return;
    }
    record();
  }
  if (skipNext_) {
    skipNext_ = false;
  } else if (next && isCodeZero(group, "SECTION")) {
    inTables_ = names(*next, "TABLES");
    inLineTypeTable_ = inLineTypeTable_ && inTables_;
    skipNext_ = true;
  } else if (isCodeZero(group, "ENDSEC")) {
    inTables_ = false;
    inLineTypeTable_ = false;
  } else if (!inTables_) {
    return;
  } else if (next && isCodeZero(group, "TABLE")) {
    inLineTypeTable_ = names(*next, "LTYPE");
    skipNext_ = true;
  } else if (isCodeZero(group, "ENDTAB")) {
    inLineTypeTable_ = false;
  } else if (inLineTypeTable_ && isCodeZero(group, "LTYPE")) {
    collecting_ = true;
    entry_.clear();
  }
}

void LineTypeWalk::record() {
  collecting_ = false;
  // Entries without a name are dropped, as nothing could look them up.
  if (const auto name = groupValue(2, entry_); name && !name->empty()) {
    std::string key = upperASCII(*name);
    lineTypes_.insert_or_assign(key, DXFLineType{key, realValues(49, entry_)});
  }
}

std::map<std::string, DXFLineType> LineTypeWalk::finish() {
  // The text may end inside an entry, with no code-0 group left to close it.
  if (collecting_) record();
  return std::move(lineTypes_);
}

void UnitsWalk::feed(const DXFGroup& group, const DXFGroup* next) {
  if (done_) return;
  // A group seen while scanning also goes through the header tests below, so a code 9 that stops
  // the scan can itself be $INSUNITS and start it again. A code 70 that is no integer leaves the
  // scan running.
  if (scanning_) {
    if (group.code == 9 || isCodeZero(group, "ENDSEC")) {
      scanning_ = false;
    } else if (group.code == 70) {
      const auto trimmed = text::trimWhitespaceAndNewlines(group.value());
      if (const auto code = trimmed.empty() ? std::nullopt : decimalInteger(trimmed)) {
        units_ = dxfUnits(*code);
        // The first code that reads as an integer settles the matter, whatever dxfUnits answers
        // for it.
        done_ = true;
        return;
      }
    }
  }
  if (skipNext_) {
    skipNext_ = false;
  } else if (next && isCodeZero(group, "SECTION")) {
    inHeader_ = names(*next, "HEADER");
    skipNext_ = true;
  } else if (inHeader_ && isCodeZero(group, "ENDSEC")) {
    done_ = true;  // only the first HEADER section is searched
  } else if (inHeader_ && group.code == 9 && isKeyword(group.value(), "$INSUNITS")) {
    scanning_ = true;
  }
}

}  // namespace vf::dxf
