#pragma once
// DXF drawings written in the tests: group lists joined into text, an ENTITIES section around
// a list of entity groups, and a temporary file to read them from.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/meshes/dxf/dxf_document.h"
#include "platform/url/url.h"
#include "tests/support/temp_folder.h"

namespace vf::testing {

// Code line and value line, both as written (so a test can pad or break them).
using Groups = std::vector<std::pair<std::string, std::string>>;

// The groups as text, each line ended by `lineEnd`.
std::string dxfText(const Groups& groups, std::string_view lineEnd = "\n");

// 0 SECTION / 2 ENTITIES / body / 0 ENDSEC / 0 EOF.
Groups entitiesSection(const Groups& body);

// A HEADER section with $INSUNITS code 70 written as given.
Groups headerWithUnits(std::string_view code70);

// A TABLES section with one LTYPE table of the given entries (name, pattern elements).
Groups lineTypeTable(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries);

Groups concat(std::initializer_list<Groups> parts);

// Parses the text of an ENTITIES section around `body`.
DXFDocument parseEntities(const Groups& body);

}  // namespace vf::testing

namespace vf {
// Readable points in test failures.
void PrintTo(const DXFPoint3D& point, std::ostream* out);
}  // namespace vf
