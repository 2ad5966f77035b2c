#pragma once
// The renderer's log lines (GL failures that skip a draw or a texture).

#include <string_view>

namespace vf::render::detail {

void logRenderProblem(std::string_view message);

}  // namespace vf::render::detail
