#pragma once
// Where finished log lines go: standard error, whole, and the journal when built with it.

#include <string_view>

#include "platform/log/logger.h"

namespace vf::log::detail {

// `line` is complete with its line break; the other fields feed the journal's own fields.
void emitLine(Level level, std::string_view line, std::string_view subsystem,
              std::string_view category, std::string_view text);

}  // namespace vf::log::detail
