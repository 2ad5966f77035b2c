#pragma once
// The 3MF loader's transform diagnostics, switched on by environment variables: a text label
// over every object's build position, and one printed "[3mf-debug]" line per object.

#include <string>
#include <vector>

#include "core/viewer/transform_helpers.h"
#include "platform/scene/node.h"

namespace vf::threemf {

// "THREEMF_DEBUG_TRANSFORMS" and "THREEMF_DEBUG_VERBOSE" equal to "1", each read once per
// process at its first use.
bool debugTransformsEnabled();
bool debugVerboseEnabled();

// Adds one label per entry ("obj 12 p2"; green with assemble metadata, orange without) at the
// item position moved by the plate offset, 1.5 above it.
void addTransformDebugLabels(scene::Node& container,
                             const std::vector<TransformDebugEntry>& entries);

// The lines printTransformDebugLines prints for one entry (the verbose one only when asked).
std::vector<std::string> transformDebugLines(const TransformDebugEntry& entry, bool verbose);

// Prints the lines of every entry, the verbose ones when debugVerboseEnabled().
void printTransformDebugLines(const std::vector<TransformDebugEntry>& entries);

// A float in its shortest round-trip form with at least one fraction digit ("0.0", "12.5",
// "0.1"), exponent form below 1e-4 and from 2^24 on ("1e-05", "1.6777216e+07").
std::string shortestFloatText(float value);

}  // namespace vf::threemf
