#pragma once
// The three walks over a drawing's groups: the LTYPE table, the $INSUNITS header variable and
// the entities of the ENTITIES section. Each is one pass over the whole group list.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/meshes/dxf/detail/dxf_groups.h"
#include "core/meshes/dxf/dxf_document.h"

namespace vf::dxf {

// The LTYPE entries of TABLES sections, keyed by upper-cased name; a later entry of the same
// name replaces an earlier one.
std::map<std::string, DXFLineType> readLineTypes(GroupRun groups);

// The first usable $INSUNITS code 70 of the first HEADER section; nothing for codes outside
// 0 to 24.
std::optional<DXFUnits> readUnits(GroupRun groups);

// The drawable entities of every ENTITIES section, in file order; kinds this reader does not
// draw and entities that lack a required value are left out.
std::vector<DXFEntity> readEntities(GroupRun groups);

// One entity from the groups after its type group up to the next code-0 group; `upperType`
// is the type name upper-cased. Nothing for other kinds or a missing required value.
std::optional<DXFEntity> readEntity(std::string_view upperType, GroupRun groups);

struct VertexPolylineRead {
  std::optional<DXFEntity> entity;
  std::size_t next;  // where the entity walk continues
};

// A POLYLINE at `start` with its VERTEX entities up to SEQEND (or any other entity).
VertexPolylineRead readVertexPolyline(GroupRun groups, std::size_t start);

}  // namespace vf::dxf
