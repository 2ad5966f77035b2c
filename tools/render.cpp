// vf-render [-s SIZE] [--home] [--color-mode objectColor|fullColor] FILE OUT.png
//   Writes a SIZE × SIZE picture of FILE (default 256) on the light grey thumbnail background:
//   the format's thumbnail, through its provider, where it has one; otherwise, or with --home
//   or --color-mode, the scene loaded as the viewer loads it (in full colour unless told
//   otherwise) seen from the home direction.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "core/registry/scene_builder.h"
#include "core/registry/thumbnail_providers.h"
#include "core/viewer/color_mode.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/thumbnail_provider.h"
#include "platform/image/bitmap_context.h"
#include "platform/image/png_writer.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/text/number_parsing.h"
#include "platform/text/unicode.h"
#include "tools/tool_arguments.h"

namespace vf {
namespace {

struct Options {
  int size = 256;
  ColorMode colorMode = ColorMode::fullColor;
  bool homeView = false;
  const char* input = nullptr;
  const char* output = nullptr;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  int i = 1;
  while (i + 1 < argc && argv[i][0] == '-') {
    if (std::strcmp(argv[i], "--home") == 0) {
      options.homeView = true;
      ++i;
      continue;
    }
    if (std::strcmp(argv[i], "-s") == 0) {
      const auto size = text::parseInt64(argv[i + 1]);
      if (!size || *size < 1 || *size > 4096) return std::nullopt;
      options.size = static_cast<int>(*size);
    } else if (std::strcmp(argv[i], "--color-mode") == 0) {
      const auto mode = colorModeFromString(argv[i + 1]);
      if (!mode) return std::nullopt;
      options.colorMode = *mode;
      options.homeView = true;
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  if (argc - i != 2) return std::nullopt;
  options.input = argv[i];
  options.output = argv[i + 1];
  return options;
}

// The loaded scene from the (0.8, -0.8, 0.7) side, framed on its bounds.
image::Image renderHomeView(const scene::Scene& scene, int size) {
  const auto box = scene.rootNode()->boundingBox();
  const scene::Vec3 centre = box.valid ? box.center() : scene::Vec3(0.0f);
  // In doubles: the scene's own extent may be far beyond what a float can square.
  const double radius = box.valid ? std::max(0.001, box.diagonal() * 0.5) : 1.0;
  // 0.9 × tan(19°), half of the 38° field of view; kept within the float range.
  const auto distance = static_cast<float>(
      std::min(radius / 0.30989483, static_cast<double>(std::numeric_limits<float>::max())));

  auto camera = scene::Camera::make();
  camera->fieldOfView = 38;
  camera->zNear = std::max(0.001, 0.01 * distance);
  camera->zFar = 4.0 * distance;
  auto node = scene::Node::make();
  node->setCamera(camera);
  node->setPosition(centre + glm::normalize(scene::Vec3(0.8f, -0.8f, 0.7f)) * distance);
  node->lookAt(centre, scene::Vec3(0, 0, 1), scene::Vec3(0, 0, -1));
  scene.rootNode()->addChildNode(node);
  auto picture = render::OffscreenRenderer::shared().snapshot(scene, node.get(), size, size, 4);
  node->removeFromParentNode();
  return picture;
}

int renderFile(const Options& options) {
  const auto url = tools::urlFromArgument(options.input);
  if (!url) {
    std::fprintf(stderr, "vf-render: not a valid URL: %s\n", options.input);
    return 2;
  }
  image::BitmapContext canvas(options.size, options.size);
  const Size canvasSize{static_cast<double>(options.size), static_cast<double>(options.size)};
  try {
    const auto* provider =
        options.homeView ? nullptr : thumbnailProviderFor(text::toLowerASCII(url->pathExtension()));
    if (provider != nullptr) {
      const auto reply = provider->thumbnailReply({*url, canvasSize, 1});
      if (!reply || !reply->drawingBlock(canvas)) {
        std::fprintf(stderr, "vf-render: the file gave no thumbnail\n");
        return 1;
      }
      std::printf("%s: thumbnail of %s\n", options.output, options.input);
    } else {
      const auto loaded = SceneBuilder::loadScene(*url, options.colorMode, modelColors(*url)).get();
      ThumbnailProvider::drawThumbnailImage(renderHomeView(*loaded.scene, options.size), canvas,
                                            canvasSize);
      std::printf("%s: home view of %s\n", options.output, options.input);
    }
    image::writePNG(canvas.image(), options.output);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vf-render: not enough memory to load %s\n", options.input);
    return 1;
  } catch (...) {
    std::fprintf(stderr, "%s\n", localizedDescription(std::current_exception()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vf

int main(int argc, char** argv) {
  const auto options = vf::parseOptions(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: vf-render [-s SIZE] [--home] [--color-mode objectColor|fullColor] FILE OUT.png\n"
        "       (SIZE 1 to 4096, default 256; colour mode default fullColor)\n");
    return 2;
  }
  return vf::renderFile(*options);
}
