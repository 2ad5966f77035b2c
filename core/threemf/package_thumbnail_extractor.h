#pragma once
// Thumbnails of 3MF files. A picture the package carries wins (a package thumbnail, a slicer's
// cover or plate picture, a picture the model's metadata names); without one the 3MF scene is
// rendered offscreen, seen straight from above. Pictures from the slicer's "Metadata" folder
// are drawn whole on grey, other pictures fill the canvas on cream. Nothing is ever written.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/viewer/thumbnail_provider.h"
#include "platform/base/color.h"
#include "platform/scene/math.h"

namespace vf::zip {
class ZipArchive;
}
namespace vf::scene {
class Node;
class Scene;
}  // namespace vf::scene

namespace vf {

// A picture found in a package: its normalised part name and its bytes, which carry an image
// signature (they may still fail to decode).
struct EmbeddedThumbnail {
  std::string partName;
  std::vector<std::byte> bytes;
};

enum class PackageThumbnailStyle {
  fitted,  // the whole picture, centred on grey 0.75
  filled,  // the picture covers the canvas, centred and cropped, on (0.9, 0.9, 0.88)
};

// What a request draws: the embedded picture decoded, or the scene rendered, and its style.
struct PackageThumbnailPicture {
  image::Image image;
  PackageThumbnailStyle style = PackageThumbnailStyle::fitted;
};

// The orthographic camera of the scene render, from the scene's bounding box.
struct TopDownCamera {
  scene::Vec3 position{0.0f};
  scene::Vec3 target{0.0f};  // straight below, at z = 0; the picture's up is +y
  double orthographicScale = 1;
  double zNear = 0.1;
  double zFar = 1;
};

class PackageThumbnailExtractor final : public ThumbnailProvider {
 public:
  // The embedded picture decoded and unchanged, else the scene render at canvas × scale
  // pixels. Throws the package's ZIP errors and the scene load's errors.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;

  // Answers at once, without touching the file: the reply's block finds, decodes or renders
  // and draws the picture each time it is called. Never none.
  std::optional<quicklook::ThumbnailReply> thumbnailReply(
      const quicklook::ThumbnailRequest& request) const override;

  // The block's body: draws into the request's pixel canvas (maximum size × scale); false,
  // with nothing drawn, when the package cannot be read or gives no picture. Reads and loads
  // on the calling thread and waits for nothing else.
  static bool drawPackageThumbnail(image::BitmapContext& context,
                                   const quicklook::ThumbnailRequest& request);

  // The picture a request for canvasSize points at `scale` draws: one search of the package,
  // then the decoded picture, or the render (canvas × scale pixels) in the found member's
  // style. None when the render gives no picture. Throws as renderedThumbnailImage() does.
  static std::optional<PackageThumbnailPicture> thumbnailPicture(const Url& from, Size canvasSize,
                                                                 double scale);

  // The first picture of the package, tried in order: the package-thumbnail and the two cover
  // relationships; the pictures the start part's metadata names (that part is read only when
  // the relationships gave none, only up to its resources and at most a few megabytes, and
  // a failure to read it only drops those candidates); then the usual slicer members. None
  // for a URL that is no local ".3mf" file and for a package without root relationships.
  // Throws zip::ZipError when the package cannot be opened or a candidate cannot be read.
  static std::optional<EmbeddedThumbnail> embeddedThumbnail(const Url& in);
  static std::optional<EmbeddedThumbnail> embeddedThumbnail(zip::ZipArchive& package);

  // Whether the found picture lies in the "Metadata" folder (any case); none without one.
  static std::optional<bool> isMetadataThumbnail(const Url& in);
  static bool isMetadataPartName(std::string_view partName);

  // "\" read as "/", a leading "/" added, "." and ".." resolved, no trailing "/".
  static std::string normalizedPartName(std::string_view text);

  // The part name a relationship or metadata target names: none for an empty or external
  // ("://") target; relative targets resolve against the package root, or against the folder
  // of `relativeTo` when given.
  static std::optional<std::string> resolvePartName(std::optional<std::string_view> target,
                                                    std::optional<std::string_view> relativeTo);

  // True for bytes that begin with a PNG, JPEG, GIF or WebP signature.
  static bool looksLikeImage(std::span<const std::byte> bytes);

  // The 3MF scene loaded on the calling thread in object colour and rendered from above at
  // max(1, canvas × scale) pixels a side (at most what the renderer allows), transparent
  // where the model is not. None when no picture can be rendered. Throws the load's errors.
  static std::optional<image::Image> renderSceneThumbnail(const Url& from, Size canvasSize,
                                                          double scale);

  // The camera over the box: span = max(x, y extent) but at least 1, top = max z but at
  // least 0; at (centre x, centre y, top + span), scale 0.55 × span, near 0.1, far
  // 2 × (top + span) + span.
  static TopDownCamera topDownCamera(const scene::BoundingBox& box);

  // Adds the top-down camera node to the loaded scene, and the default lights only when the
  // scene carries no light (loaded scenes already have theirs). Answers the camera node.
  static std::shared_ptr<scene::Node> prepareSceneForSnapshot(scene::Scene& scene);

  static Color backgroundColor(PackageThumbnailStyle style);

  // Where a picture of imageSize lands on the canvas: centred, scaled to fit (fitted) or to
  // cover (filled); the whole canvas when a side is not positive.
  static Rect pictureRect(Size imageSize, Size canvasSize, PackageThumbnailStyle style);

  // Fills the canvas with the style's background and draws the picture into its rectangle.
  static void drawPicture(const PackageThumbnailPicture& picture, image::BitmapContext& context,
                          Size canvasSize);
};

}  // namespace vf
