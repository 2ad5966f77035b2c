#pragma once
// The work areas of the supported xTool laser machines: the plate size of a 2D canvas by the
// project's machine identifier and the canvas's processing mode.

#include <optional>
#include <string_view>

#include "platform/base/geometry.h"

namespace vf {

// Width and height in millimetres. Identifiers are matched exactly (case-sensitive, not
// trimmed): the mode's entry, else the machine's LASER_PLANE entry, else 319 by 319 (also for
// an unknown machine). Thread-safe; the table is built once, on the first call.
Size workArea(std::string_view machine, std::optional<std::string_view> mode);

}  // namespace vf
