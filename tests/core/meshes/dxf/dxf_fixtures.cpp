/*
 * Builds DXF text for the tests from lists of code and value pairs. The section builders return
 * lists that concat joins, and dxfText comes last, so a test can still alter a pair before it
 * becomes text. entitiesSection writes the closing EOF, so it belongs at the end of a joined
 * drawing.
 */
#include "tests/core/meshes/dxf/dxf_fixtures.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "core/meshes/dxf/dxf_parser.h"

namespace vf::testing {

// The last value gets a line end too, so text appended afterwards starts on a new code line.
std::string dxfText(const Groups& groups, std::string_view lineEnd) {
  std::string text;
  for (const auto& [code, value] : groups) {
    text.append(code).append(lineEnd).append(value).append(lineEnd);
  }
  return text;
}

Groups entitiesSection(const Groups& body) {
  Groups groups{{"0", "SECTION"}, {"2", "ENTITIES"}};
  groups.insert(groups.end(), body.begin(), body.end());
  groups.insert(groups.end(), {{"0", "ENDSEC"}, {"0", "EOF"}});
  return groups;
}

Groups headerWithUnits(std::string_view code70) {
  return {{"0", "SECTION"},
          {"2", "HEADER"},
          {"9", "$INSUNITS"},
          {"70", std::string(code70)},
          {"0", "ENDSEC"}};
}

Groups lineTypeTable(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
  Groups groups{{"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LTYPE"}};
  for (const auto& [name, pattern] : entries) {
    groups.insert(groups.end(),
                  {{"0", "LTYPE"}, {"2", name}, {"73", std::to_string(pattern.size())}});
    for (const auto& element : pattern)
      groups.push_back({"49", element});
  }
  groups.insert(groups.end(), {{"0", "ENDTAB"}, {"0", "ENDSEC"}});
  return groups;
}

Groups concat(std::initializer_list<Groups> parts) {
  Groups all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

DXFDocument parseEntities(const Groups& body) {
  return DXFParser().parse(dxfText(entitiesSection(body)));
}

}  // namespace vf::testing

namespace vf {
// GoogleTest finds this by argument-dependent lookup, so it stands in vf and not in vf::testing.
void PrintTo(const DXFPoint3D& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ", " << point.z << ")";
}
}  // namespace vf
