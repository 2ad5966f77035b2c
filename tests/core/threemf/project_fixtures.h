#pragma once
// Generated slicer projects for the 3MF tests, the benchmarks and the fuzz seeds.

#include "tests/core/threemf/test_package_writer.h"

namespace vf::threemf::testing {

// A plain 3MF file: a 10 mm cube on base material 1 of three, translated by (5, 0, 0), with a
// colour group whose colours some triangles name.
PackageWriter plainCubePackage();

// A Bambu Studio / Orca Slicer project split into object parts:
// - object 2 (parts 1 and 2, part 2 on extruder 2, the object on extruder 1) on plate 1
//   "Plate A", with a rotating assemble transform;
// - object 4 (part 3, the object on extruder 3) on plate 2, without a name, with an identity
//   assemble transform;
// - object 6 (part 5, no extruder) on plate 3 with an empty name.
// The document lists the plates as 3, 1, 2; the printable area is 256 × 256; filament colours
// "#FF0000", "#00FF00", "#0000FF"; two sliced plates predict 100 s and 200 s.
PackageWriter bambuProjectPackage();

// A PrusaSlicer project: objects 1 (extruder 2) and 2 (no extruder) with the summary members
// "Metadata/Slic3r_PE.config" (CRLF line ends) and "Metadata/Slic3r_PE_model.config".
PackageWriter prusaProjectPackage();

}  // namespace vf::threemf::testing
