#include "tests/core/meshes/dxf/dxf_fixtures.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "core/meshes/dxf/dxf_parser.h"

namespace vf::testing {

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

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("vf-dxf-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Url TempFolder::write(const std::string& name, std::string_view bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return Url::fromLocalPath(file);
}

}  // namespace vf::testing

namespace vf {
void PrintTo(const DXFPoint3D& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ", " << point.z << ")";
}
}  // namespace vf
