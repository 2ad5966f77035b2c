#include "platform/render/detail/render_log.h"

#include <cstdio>
#include <string>

namespace vf::render::detail {

void logRenderProblem(std::string_view message) {
  // One write per line keeps lines whole when several threads log.
  std::string line = "vistaform render: ";
  line.append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vf::render::detail
