/*
 * Looks up a canvas size in a two-level table, first by machine and then by processing mode. A
 * lookup that misses on the mode falls back to the machine's plane entry, and one that misses
 * there or on the machine gives the default size. The table stays constant once built.
 */
#include "core/laser/work_area.h"

#include <map>
#include <string>

namespace vf {
namespace {

using ModeAreas = std::map<std::string, Size, std::less<>>;
using MachineAreas = std::map<std::string, ModeAreas, std::less<>>;

constexpr Size kDefaultWorkArea{319, 319};

// Shared by two machine entries, so a change here affects both P2S and P2.
ModeAreas p2Areas() {
  return {{"LASER_PLANE", {600, 300}},
          {"LASER_CONVEYOR_FEEDER", {600, 3200}},
          {"HONEYCOMB_PANEL", {600, 300}},
          {"LASER_CYLINDER", {625, 500}},
          {"FREE_PLANE", {500, 250}}};
}

ModeAreas gsAreas() {
  return {{"LASER_PLANE", {200, 200}}, {"INNER_LASER", {200, 200}}, {"LASER_CYLINDER", {200, 375}}};
}

const MachineAreas& machineWorkAreas() {
  // Built on first use; a function-local static is initialised once even when the first
  // lookups race on several threads.
  static const MachineAreas table{
      {"P2S", p2Areas()},
      {"P2", p2Areas()},
      {"D1", {{"LASER_PLANE", {410, 400}}}},
      {"D1_PRO", {{"LASER_PLANE", {410, 400}}}},
      {"S1", {{"LASER_PLANE", {498, 319}}, {"LASER_CONVEYOR_FEEDER", {498, 3200}}}},
      {"M1", {{"LASER_PLANE", {380, 300}}}},
      {"M1_ULTRA", {{"LASER_PLANE", {380, 300}}}},
      {"F1", {{"LASER_PLANE", {115, 115}}}},
      {"GS009-CLASS-4", gsAreas()},
      {"GS004-CLASS-4", gsAreas()},
      {"P3",
       {{"LIFTING_PLATFORM_PROCESS", {915, 458}},
        {"HONEYCOMB_PANEL", {915, 458}},
        {"LASER_CYLINDER", {915, 800}},
        {"LASER_CYLINDER_ROLLER", {915, 800}},
        {"LASER_CONVEYOR_FEEDER", {610, 3000}}}},
  };
  return table;
}

}  // namespace

Size workArea(std::string_view machine, std::optional<std::string_view> mode) {
  const auto& table = machineWorkAreas();
  // The maps' transparent comparator lets find take a string_view without building a string.
  const auto areas = table.find(machine);
  if (areas == table.end()) return kDefaultWorkArea;
  if (mode) {
    if (const auto entry = areas->second.find(*mode); entry != areas->second.end()) {
      return entry->second;
    }
  }
  // S1 with LASER_CYLINDER gets its plane, 498 by 319. P3 has no plane entry, so without a known
  // mode it gets 319 by 319.
  const auto plane = areas->second.find(std::string_view("LASER_PLANE"));
  return plane != areas->second.end() ? plane->second : kDefaultWorkArea;
}

}  // namespace vf
