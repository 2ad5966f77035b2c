#pragma once
// The three walks over a drawing's groups: the LTYPE table, the $INSUNITS header variable and
// the entities of the ENTITIES section. Each walk is fed every group once, in file order,
// with the group after it (null for the last), so that all three run in one pass over the
// text without keeping its groups: only the groups of the entity at hand are held.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/meshes/dxf/detail/dxf_groups.h"
#include "core/meshes/dxf/dxf_document.h"

namespace vf::dxf {

// The LTYPE entries of TABLES sections, keyed by upper-cased name; a later entry of the same
// name replaces an earlier one. After SECTION and TABLE the group naming the kind is passed
// over, whatever it is.
class LineTypeWalk {
 public:
  void feed(const DXFGroup& group, const DXFGroup* next);
  std::map<std::string, DXFLineType> finish();

 private:
  void record();

  bool inTables_ = false;
  bool inLineTypeTable_ = false;
  bool skipNext_ = false;
  bool collecting_ = false;
  std::vector<DXFGroup> entry_;
  std::map<std::string, DXFLineType> lineTypes_;
};

// The first usable code 70 after $INSUNITS in the first HEADER section; nothing for codes
// outside 0 to 24. The search after $INSUNITS stops at the next code-9 group or ENDSEC; when
// it finds nothing the walk goes on from the group after $INSUNITS, so both run side by side.
class UnitsWalk {
 public:
  void feed(const DXFGroup& group, const DXFGroup* next);
  std::optional<DXFUnits> finish() const { return units_; }

 private:
  bool inHeader_ = false;
  bool skipNext_ = false;
  bool scanning_ = false;
  bool done_ = false;
  std::optional<DXFUnits> units_;
};

// The drawable entities of every ENTITIES section, in file order; kinds this reader does not
// draw and entities that lack a required value are left out. An entity's groups run up to the
// next code-0 group; a POLYLINE takes its VERTEX entities up to SEQEND or any other entity.
class EntityWalk {
 public:
  void feed(const DXFGroup& group, const DXFGroup* next);
  std::vector<DXFEntity> finish();

 private:
  enum class Mode { sections, entity, polylineHeader, vertices, vertex };

  void feedSections(const DXFGroup& group, const DXFGroup* next);
  void finishEntity();
  void finishVertex();
  void finishPolyline();

  bool inEntities_ = false;
  Mode mode_ = Mode::sections;
  std::string type_;
  std::vector<DXFGroup> run_;  // the entity's groups, or the POLYLINE header
  std::vector<DXFGroup> vertexRun_;
  std::vector<DXFPoint3D> vertices_;
  std::vector<double> bulges_;
  std::vector<DXFEntity> entities_;
};

// One entity from the groups after its type group up to the next code-0 group; `upperType`
// is the type name upper-cased. Nothing for other kinds or a missing required value.
std::optional<DXFEntity> readEntity(std::string_view upperType, GroupRun groups);

// A POLYLINE from its header groups and its vertices: closed by bit 1 of code 70, or without
// code 70 when the gap back to the first vertex is at most 1.05 times the shortest step.
std::optional<DXFEntity> makeVertexPolyline(GroupRun header, std::vector<DXFPoint3D> vertices,
                                            std::vector<double> bulges);

}  // namespace vf::dxf
