// The header and table walks.
#include "core/meshes/dxf/detail/dxf_sections.h"
#include "platform/text/unicode.h"

namespace vf::dxf {
namespace {

bool isCodeZero(const DXFGroup& group, std::string_view keyword) {
  return group.code == 0 && isKeyword(group.value(), keyword);
}

// The group after `i` names this section or table kind (code 2).
bool nextNames(GroupRun groups, std::size_t i, std::string_view kind) {
  return groups[i + 1].code == 2 && isKeyword(groups[i + 1].value(), kind);
}

}  // namespace

std::map<std::string, DXFLineType> readLineTypes(GroupRun groups) {
  std::map<std::string, DXFLineType> lineTypes;
  bool inTables = false;
  bool inLineTypeTable = false;
  const std::size_t count = groups.size();
  std::size_t i = 0;
  while (i < count) {
    const DXFGroup& group = groups[i];
    const bool hasNext = i + 1 < count;
    if (hasNext && isCodeZero(group, "SECTION")) {
      inTables = nextNames(groups, i, "TABLES");
      inLineTypeTable = inLineTypeTable && inTables;
      i += 2;
    } else if (isCodeZero(group, "ENDSEC")) {
      inTables = false;
      inLineTypeTable = false;
      i += 1;
    } else if (!inTables) {
      i += 1;
    } else if (hasNext && isCodeZero(group, "TABLE")) {
      inLineTypeTable = nextNames(groups, i, "LTYPE");
      i += 2;
    } else if (isCodeZero(group, "ENDTAB")) {
      inLineTypeTable = false;
      i += 1;
    } else if (inLineTypeTable && isCodeZero(group, "LTYPE")) {
      const std::size_t end = nextEntityStart(groups, i + 1);
      const GroupRun entry = groups.subspan(i + 1, end - (i + 1));
      if (const auto name = groupValue(2, entry); name && !name->empty()) {
        std::string key = upperASCII(*name);
        lineTypes.insert_or_assign(key, DXFLineType{key, realValues(49, entry)});
      }
      i = end;
    } else {
      i += 1;
    }
  }
  return lineTypes;
}

std::optional<DXFUnits> readUnits(GroupRun groups) {
  bool inHeader = false;
  const std::size_t count = groups.size();
  std::size_t i = 0;
  while (i < count) {
    const DXFGroup& group = groups[i];
    if (i + 1 < count && isCodeZero(group, "SECTION")) {
      inHeader = nextNames(groups, i, "HEADER");
      i += 2;
      continue;
    }
    if (inHeader && isCodeZero(group, "ENDSEC")) return std::nullopt;
    if (inHeader && group.code == 9 && isKeyword(group.value(), "$INSUNITS")) {
      for (std::size_t j = i + 1; j < count; ++j) {
        const DXFGroup& candidate = groups[j];
        if (candidate.code == 9 || isCodeZero(candidate, "ENDSEC")) break;
        if (candidate.code != 70) continue;
        const auto trimmed = text::trimWhitespaceAndNewlines(candidate.value());
        if (trimmed.empty()) continue;
        if (const auto code = decimalInteger(trimmed)) return dxfUnits(*code);
      }
    }
    i += 1;
  }
  return std::nullopt;
}

}  // namespace vf::dxf
