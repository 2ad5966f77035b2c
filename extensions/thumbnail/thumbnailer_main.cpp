// vistaform-thumbnailer [-s SIZE] INPUT OUTPUT: a freedesktop thumbnailer for the file kinds
// Vistaform shows. Needs no display and no GPU.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "extensions/thumbnail/thumbnail_provider.h"
#include "extensions/thumbnail/thumbnailer.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = vf::thumbnail::parseThumbnailerArguments(args);
  if (!options) {
    std::fprintf(stderr,
                 "usage: vistaform-thumbnailer [-s SIZE] INPUT OUTPUT\n"
                 "       (INPUT a path or a file:// URI, OUTPUT a PNG; SIZE default 256)\n");
    return vf::thumbnail::kThumbnailUsage;
  }
  const vf::thumbnail::ThumbnailProvider provider;
  const int code = vf::thumbnail::runThumbnailer(*options, provider);
  std::fflush(nullptr);
  // The work is done and the file written: skip tearing down the renderer and the queues.
  std::_Exit(code);
}
