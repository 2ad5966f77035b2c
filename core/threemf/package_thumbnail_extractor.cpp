/*
 * Makes a thumbnail for a 3MF package from its embedded picture, or from a top-down render of its
 * scene when there is none or it does not decode. A thumbnail request yields a reply whose drawing
 * callback does the work: get the picture and its style, fill the background, then place the
 * picture. For a render, the scene is loaded, given a camera and, if it has no light, default
 * lights before the snapshot.
 */
#include "core/threemf/package_thumbnail_extractor.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/threemf/threemf_scene_builder.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/scene_error.h"
#include "core/viewer/scene_helpers.h"
#include "platform/image/decoder.h"
#include "platform/log/logger.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {
namespace {

bool sceneHasLight(scene::Scene& scene) {
  // The root is checked by itself, because the enumeration covers only the nodes below it.
  bool found = scene.rootNode()->light() != nullptr;
  scene.rootNode()->enumerateChildNodes([&found](scene::Node& node, bool& stop) {
    if (node.light()) found = stop = true;
  });
  return found;
}

// None stands for both no embedded picture and one that fails to decode, so callers fall back to
// rendering in either case.
std::optional<image::Image> decodeEmbedded(const std::optional<EmbeddedThumbnail>& embedded) {
  if (!embedded) return std::nullopt;
  return image::decodeImage(embedded->bytes, image::DecodeLimits::thumbnail());
}

}  // namespace

std::optional<image::Image> PackageThumbnailExtractor::renderedThumbnailImage(const Url& from,
                                                                              Size canvasSize,
                                                                              double scale) const {
  if (auto decoded = decodeEmbedded(embeddedThumbnail(from))) return decoded;
  return renderSceneThumbnail(from, canvasSize, scale);
}

std::optional<quicklook::ThumbnailReply> PackageThumbnailExtractor::thumbnailReply(
    const quicklook::ThumbnailRequest& request) const {
  // The callback holds its own copy of the request, so it does not depend on the caller's
  // reference when it is run.
  return quicklook::ThumbnailReply{request.maximumSize, [request](image::BitmapContext& context) {
                                     return drawPackageThumbnail(context, request);
                                   }};
}

bool PackageThumbnailExtractor::drawPackageThumbnail(image::BitmapContext& context,
                                                     const quicklook::ThumbnailRequest& request) {
  // The size in pixels: 256 by 256 points at scale 2 make a canvas of 512 by 512.
  const Size canvas{request.maximumSize.width * request.scale,
                    request.maximumSize.height * request.scale};
  std::optional<PackageThumbnailPicture> picture;
  try {
    // The render is asked for the request's size in points at its scale, so its pixels are
    // the canvas's pixels (not the canvas scaled once more).
    picture = thumbnailPicture(request.fileURL, request.maximumSize, request.scale);
  } catch (const std::bad_alloc&) {
    // Said as such: a file too large for the memory at hand is not an unreadable one.
    throw OutOfMemoryError(request.fileURL.lastPathComponent());
  } catch (...) {
    return false;  // an unreadable package or a failed load draws nothing
  }
  if (!picture) return false;
  // Outside the try block, so an error while drawing reaches the caller instead of counting as an
  // unreadable package.
  drawPicture(*picture, context, canvas);
  return true;
}

std::optional<PackageThumbnailPicture> PackageThumbnailExtractor::thumbnailPicture(const Url& from,
                                                                                   Size canvasSize,
                                                                                   double scale) {
  // Looked up once and used for both the style and the decoding. A picture outside a metadata
  // folder is filled; one inside, or none at all, means fitted.
  const std::optional<EmbeddedThumbnail> embedded = embeddedThumbnail(from);
  // The style follows the member found, even when its bytes then fail to decode.
  const PackageThumbnailStyle style = embedded && !isMetadataPartName(embedded->partName)
                                          ? PackageThumbnailStyle::filled
                                          : PackageThumbnailStyle::fitted;
  if (auto decoded = decodeEmbedded(embedded)) return PackageThumbnailPicture{*decoded, style};
  auto rendered = renderSceneThumbnail(from, canvasSize, scale);
  if (!rendered) return std::nullopt;
  return PackageThumbnailPicture{std::move(*rendered), style};
}

std::optional<image::Image> PackageThumbnailExtractor::renderSceneThumbnail(const Url& from,
                                                                            Size canvasSize,
                                                                            double scale) {
  if (!from.isFileURL()) throw SceneError(SceneError::Case::notLocalFileURL);
  // The snapshot is prepared before the costly load. The camera node returned below is held here
  // until the snapshot has been taken.
  prepareSnapshot();
  // Loaded here on the calling thread: its child work nests on the pool without this thread
  // ever waiting for a pool thread to come free.
  const SceneLoadResult loaded =
      ThreeMFSceneBuilder::loadSceneNow(from, ColorMode::objectColor, modelColors(from));
  const auto camera = prepareSceneForSnapshot(*loaded.scene);
  return snapshotThumbnail(*loaded.scene, camera.get(), canvasSize, scale);
}

// A box from (0, 0, 0) to (100, 60, 40) has span 100 and top 40. The camera then stands at (50,
// 30, 140) and looks at (50, 30, 0), with scale 55 and a far plane at 380.
TopDownCamera PackageThumbnailExtractor::topDownCamera(const scene::BoundingBox& box) {
  // The cast comes before the subtraction, so the difference is taken in double.
  const double spanX = static_cast<double>(box.max.x) - box.min.x;
  const double spanY = static_cast<double>(box.max.y) - box.min.y;
  double span = std::max(spanX, spanY);
  // Written as a negation so that a NaN span also becomes 1, as does that of an empty or tiny box;
  // the scale and the camera's distance thus stay above zero.
  if (!(span > 1)) span = 1;
  double top = box.max.z;
  if (!(top > 0)) top = 0;
  const double cx = (static_cast<double>(box.min.x) + box.max.x) * 0.5;
  const double cy = (static_cast<double>(box.min.y) + box.max.y) * 0.5;
  TopDownCamera camera;
  camera.position = scene::Vec3(cx, cy, top + span);
  camera.target = scene::Vec3(cx, cy, 0);
  camera.orthographicScale = 0.55 * span;
  camera.zNear = 0.1;
  // The camera is top + span above the plane z = 0, so twice that plus one span reaches well below
  // the plane: down to z = -240 in the example above.
  camera.zFar = 2 * (top + span) + span;
  return camera;
}

std::shared_ptr<scene::Node> PackageThumbnailExtractor::prepareSceneForSnapshot(
    scene::Scene& scene) {
  // Measured before the camera node is added, so the box is that of the loaded scene alone.
  const TopDownCamera view = topDownCamera(scene.rootNode()->boundingBox());
  auto camera = scene::Camera::make();
  camera->usesOrthographicProjection = true;
  camera->orthographicScale = view.orthographicScale;
  camera->zNear = view.zNear;
  camera->zFar = view.zFar;
  auto node = scene::Node::make();
  node->setCamera(camera);
  node->setPosition(view.position);
  // The view runs along the Z axis, so Z cannot serve as the up direction; Y does, which puts
  // larger Y values higher in the picture.
  node->lookAt(view.target, scene::Vec3(0, 1, 0), scene::Vec3(0, 0, -1));
  // Lights come before the camera joins: the check must see the scene as loaded.
  const bool lit = sceneHasLight(scene);
  scene.rootNode()->addChildNode(node);
  if (!lit) addDefaultLights(scene);
  return node;
}

Color PackageThumbnailExtractor::backgroundColor(PackageThumbnailStyle style) {
  return style == PackageThumbnailStyle::fitted ? Color::grey(0.75) : Color::rgb(0.9, 0.9, 0.88);
}

// For a 200 by 100 picture on a 100 by 100 canvas, fitted takes scale 0.5 and gives (0, 25, 100,
// 50), with bars above and below. Filled takes scale 1 and gives (-50, 0, 200, 100), so both sides
// run over the edge.
Rect PackageThumbnailExtractor::pictureRect(Size imageSize, Size canvasSize,
                                            PackageThumbnailStyle style) {
  const double w = imageSize.width;
  const double h = imageSize.height;
  const double cw = canvasSize.width;
  const double ch = canvasSize.height;
  // The negated tests also catch NaN. Without a usable size there is no ratio to take, and the
  // whole canvas is returned instead of dividing by zero.
  if (!(w > 0) || !(h > 0) || !(cw > 0) || !(ch > 0)) return {0, 0, cw, ch};
  const double s =
      style == PackageThumbnailStyle::fitted ? std::min(cw / w, ch / h) : std::max(cw / w, ch / h);
  return {(cw - w * s) * 0.5, (ch - h * s) * 0.5, w * s, h * s};
}

void PackageThumbnailExtractor::drawPicture(const PackageThumbnailPicture& picture,
                                            image::BitmapContext& context, Size canvasSize) {
  // The background goes first: it shows in the bars a fitted picture leaves and through
  // transparent pixels.
  context.fillRect({0, 0, canvasSize.width, canvasSize.height}, backgroundColor(picture.style));
  const Size imageSize{static_cast<double>(picture.image.width),
                       static_cast<double>(picture.image.height)};
  context.drawImage(picture.image, pictureRect(imageSize, canvasSize, picture.style));
}

}  // namespace vf
