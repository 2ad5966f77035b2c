#pragma once
// One-line diagnostics of the renderer on standard error (GL failures that skip a draw).

#include <string_view>

namespace vf::render::detail {

void logRenderProblem(std::string_view message);

}  // namespace vf::render::detail
