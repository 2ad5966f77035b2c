// The GL-free parts of a frame: what is drawn, the camera and depth range used, and texture
// shrinking.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/render/detail/draw_list.h"
#include "platform/render/detail/gpu_cache.h"
#include "platform/render/detail/texture_upload.h"
#include "platform/render/detail/view_setup.h"
#include "platform/scene/primitives.h"

namespace vf::render::detail {
namespace {

using scene::BoundingBox;
using scene::Vec3;

BoundingBox box(const Vec3& min, const Vec3& max) {
  BoundingBox b;
  b.include(min);
  b.include(max);
  return b;
}

// A view matrix is the inverse of the camera's world transform. This camera sits at z without
// rotation and looks down -Z, so a point at world height p lies at depth z - p.
scene::Mat4 viewFrom(float z) {
  return glm::inverse(glm::translate(scene::Mat4(1.0f), Vec3(0, 0, z)));
}

TEST(OrthographicDepthRange, WidensTheCamerasRangeToEncloseTheBounds) {
  struct Case {
    const char* name;
    float cameraZ;
    double zNear, zFar;
    BoundingBox bounds;
    double maxNear, minFar;  // the range must reach at least this far on each side
  };
  // Seen from cameraZ, this cube spans the depths cameraZ - 0.5 to cameraZ + 0.5. From 0.2 that is
  // -0.3 to 0.7, so near must drop to -0.3 while far stays at 100; from 50 it is 49.5 to 50.5, so
  // far must grow from 10 to 50.5.
  const BoundingBox cube = box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  const Case cases[] = {
      // Inside the model: the near plane goes behind the camera.
      {"inside", 0.2f, 1, 100, cube, -0.3, 100},
      {"zoomedClose", 0.6f, 0.1, 100, cube, 0.1, 100},
      {"farBeyondItsFar", 50, 0.1, 10, cube, 0.1, 50.5},
      {"modelBehindTheCamera", -3, 0.1, 100, cube, -3.5, 100},
  };
  for (const Case& c : cases) {
    scene::Camera camera;
    camera.usesOrthographicProjection = true;
    camera.zNear = c.zNear;
    camera.zFar = c.zFar;
    const auto [nearPlane, farPlane] =
        orthographicDepthRange(camera, viewFrom(c.cameraZ), c.bounds);
    EXPECT_LE(nearPlane, c.maxNear) << c.name;
    EXPECT_GE(farPlane, c.minFar) << c.name;
    EXPECT_LT(nearPlane, farPlane) << c.name;
    // The margin is small: the range stays tight around what it must enclose.
    EXPECT_GT(nearPlane, std::min(c.zNear, c.maxNear) - 0.1) << c.name;
  }
}

TEST(OrthographicDepthRange, KeepsTheCamerasRangeWithoutUsableBounds) {
  scene::Camera camera;
  camera.zNear = 2;
  camera.zFar = 7;
  BoundingBox infinite;
  infinite.include({0, 0, 0});
  // Set directly on the box, leaving one side infinite and the others finite; a single such side
  // is enough to make the bounds unusable.
  infinite.max.z = std::numeric_limits<float>::infinity();
  for (const BoundingBox& bounds : {BoundingBox{}, infinite}) {
    const auto [nearPlane, farPlane] = orthographicDepthRange(camera, viewFrom(5), bounds);
    // Exact equality: no margin is added when the bounds are ignored.
    EXPECT_EQ(nearPlane, 2);
    EXPECT_EQ(farPlane, 7);
  }
}

TEST(DefaultCamera, LooksDownMinusZAtTheCentreFromFarEnoughToSeeEverything) {
  const BoundingBox bounds = box({8, 4, -4}, {12, 6, -2});
  // Square, tall and wide pictures: the distance has to suit whichever direction is tighter.
  for (const double aspect : {1.0, 0.25, 3.0}) {
    const CameraPlacement placement = defaultCamera(bounds, aspect);
    // Column 3 of a world matrix is the position and column 2 the local +Z axis; a camera looks
    // along the negative of the latter. The expected x and y are the centre of the bounds, (10,
    // 5).
    const Vec3 position(placement.world[3]);
    EXPECT_NEAR(position.x, 10, 1e-4);
    EXPECT_NEAR(position.y, 5, 1e-4);
    const Vec3 forward = -Vec3(placement.world[2]);
    EXPECT_NEAR(forward.z, -1, 1e-6);
    EXPECT_FALSE(placement.camera.usesOrthographicProjection);
    // Every corner is inside the frustum and the depth range.
    const ViewSetup view = makeViewSetup(placement, bounds, aspect, 100);
    // Each bit of the index picks min or max on one axis: corner 5 is binary 101, giving max x,
    // min y, max z, or (12, 4, -2).
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p{(corner & 1) ? bounds.max.x : bounds.min.x,
                   (corner & 2) ? bounds.max.y : bounds.min.y,
                   (corner & 4) ? bounds.max.z : bounds.min.z};
      // After division by w, a visible point lies within -1 to 1 on each axis; x and y test the
      // frustum's sides, z the depth range.
      const scene::Vec4 clip = view.projection * view.view * scene::Vec4(p, 1);
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_LE(std::abs(clip[axis] / clip.w), 1.0f) << aspect;
    }
  }
}

TEST(ResolveCamera, APointOfViewWithoutACameraUsesDefaultsAtThatNode) {
  auto scene = scene::Scene::make();
  auto node = scene::Node::make();
  node->setPosition({1, 2, 3});
  scene->rootNode()->addChildNode(node);
  // The node supplies the position, so the empty bounds do not matter: nothing is framed here.
  const CameraPlacement placement = resolveCamera(*scene, node.get(), false, BoundingBox{}, 1);
  EXPECT_EQ(Vec3(placement.world[3]), Vec3(1, 2, 3));
  EXPECT_EQ(placement.camera.fieldOfView, scene::Camera{}.fieldOfView);
}

TEST(DrawList, SkipsHiddenSubtreesAndCarriesTransformsOpacityAndMaterials) {
  auto scene = scene::Scene::make();
  auto parent = scene::Node::make();
  parent->setPosition({10, 0, 0});
  parent->setOpacity(0.5);
  auto child = scene::Node::make(scene::makeBox(2, 2, 2));  // six elements
  child->setOpacity(0.5);
  auto red = scene::Material::make(), blue = scene::Material::make();
  // Two materials for six elements: they repeat by index modulo 2, so elements 0, 2 and 4 are red
  // and 1, 3 and 5 blue.
  child->geometry()->materials = {red, blue};
  parent->addChildNode(child);
  // Large enough to show up if it leaked in: it would stretch the world bounds to -50..50. The
  // light below it is not hidden itself, so it checks that hiding covers the whole subtree.
  auto hidden = scene::Node::make(scene::makeBox(100, 100, 100));
  hidden->setHidden(true);
  auto hiddenLight = scene::Node::make();
  hiddenLight->setLight(scene::Light::make(scene::LightType::omni));
  hidden->addChildNode(hiddenLight);
  auto light = scene::Node::make();
  light->setLight(scene::Light::make(scene::LightType::directional));
  light->setPosition({0, 5, 0});
  scene->rootNode()->addChildNode(parent);
  scene->rootNode()->addChildNode(hidden);
  scene->rootNode()->addChildNode(light);

  const DrawList list = collectDrawList(*scene, false);
  ASSERT_EQ(list.items.size(), 6u);
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    EXPECT_EQ(list.items[i].node, child.get());
    EXPECT_EQ(list.items[i].element, i);
    EXPECT_EQ(list.items[i].material, i % 2 ? blue.get() : red.get());
    // Opacity multiplies down the tree: 0.5 × 0.5.
    EXPECT_FLOAT_EQ(list.items[i].opacity, 0.25f);
  }
  // An item stores an index into the list's transforms, not a matrix. The child has no position of
  // its own, so its world position is the parent's.
  EXPECT_EQ(Vec3(list.transforms[list.items[0].transform][3]), Vec3(10, 0, 0));
  EXPECT_EQ(list.worldBounds.min, Vec3(9, -1, -1));
  EXPECT_EQ(list.worldBounds.max, Vec3(11, 1, 1));
  ASSERT_EQ(list.lights.size(), 1u);
  EXPECT_EQ(list.lights[0].position, Vec3(0, 5, 0));
  // A light without rotation shines along its node's -Z; moving it does not alter that.
  EXPECT_NEAR(list.lights[0].direction.z, -1, 1e-6);
}

TEST(DrawList, GeometryWithoutMaterialsDrawsTheDefaultWhiteBlinn) {
  auto plane = scene::makePlane(1, 1);
  plane->materials.clear();
  const scene::Material& material = materialFor(*plane, 0);
  EXPECT_EQ(material.lightingModel, scene::LightingModel::blinn);
  EXPECT_EQ(*material.diffuse.color(), Color::grey(1));
}

// Does not check the byte count against the size, which lets the rejection test build pictures
// that are too short.
image::Image pictureOf(int width, int height, std::vector<std::uint8_t> pixels,
                       bool premultiplied = false) {
  image::Image picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::move(pixels);
  picture.premultiplied = premultiplied;
  return picture;
}

TEST(TextureShrinking, KeepsTheAspectAndDoesNotBleedTransparentTexels) {
  // Opaque red beside transparent "blue": the average is red at half coverage.
  const image::Image halves = textureTexels(pictureOf(2, 1, {255, 0, 0, 255, 0, 0, 255, 0}), 1);
  ASSERT_EQ(halves.width, 1);
  ASSERT_EQ(halves.height, 1);
  // Alpha averages to 127.5 and rounds to 128. Colour is weighted by alpha, so the clear texel's
  // blue adds nothing; a plain average would give a purple (128, 0, 128).
  EXPECT_EQ(halves.pixels, (std::vector<std::uint8_t>{255, 0, 0, 128}));
  EXPECT_FALSE(halves.premultiplied);

  // Premultiplied input comes out straight.
  const image::Image premultiplied =
      textureTexels(pictureOf(2, 1, {128, 0, 0, 128, 128, 0, 0, 128}, true), 1);
  // Dividing by alpha restores the colour: 128 × 255 / 128 = 255.
  EXPECT_EQ(premultiplied.pixels, (std::vector<std::uint8_t>{255, 0, 0, 128}));

  const image::Image wide =
      textureTexels(pictureOf(1000, 10, std::vector<std::uint8_t>(40000, 200)), 100);
  // The longer side sets the factor: 1000 to 100 is a tenth, so 10 rows become 1.
  EXPECT_EQ(wide.width, 100);
  EXPECT_EQ(wide.height, 1);
  EXPECT_EQ(wide.pixels[0], 200);
  EXPECT_EQ(wide.pixels[3], 200);
}

TEST(TextureShrinking, RejectsPicturesWithTooFewPixels) {
  // Four bytes per pixel: 2 × 2 × 4 = 16 is just enough, and 15 is one short.
  EXPECT_TRUE(hasValidPixels(pictureOf(2, 2, std::vector<std::uint8_t>(16))));
  EXPECT_FALSE(hasValidPixels(pictureOf(2, 2, std::vector<std::uint8_t>(15))));
  EXPECT_FALSE(hasValidPixels(pictureOf(0, 2, {})));
  // Computed in 32 bits, this size would wrap to 0 and 16 bytes would seem plenty.
  EXPECT_FALSE(hasValidPixels(pictureOf(1 << 30, 1 << 30, std::vector<std::uint8_t>(16))));
}

// Sources GL cannot read in place go up as packed floats, converted chunk by chunk; a chunk
// boundary may fall inside a vector.
TEST(ConvertedSources, GiveTheSameFloatsWhereverAChunkStartsAndEnds) {
  // Three 2-byte colour components at an odd offset and stride: normalised on conversion.
  auto bytes = std::make_shared<scene::ByteBuffer>(1 + 5 * 7);
  // Since 37 is odd, all 36 bytes differ, so a value read from the wrong place shows.
  for (std::size_t i = 0; i < bytes->size(); ++i)
    (*bytes)[i] = std::byte(i * 37 % 256);
  // Five vectors of three 2-byte integers, starting at byte 1 and 7 bytes apart. The last one
  // takes bytes 29 to 34, inside the 36-byte buffer.
  const scene::GeometrySource source(bytes, scene::Semantic::color, 5, false, 3, 2, 1, 7);
  const std::size_t total = 5 * 3 * sizeof(float);
  std::vector<std::byte> whole(total);
  copyAsFloats(source, whole.data(), 0, total);
  float first[3];
  std::memcpy(first, whole.data(), sizeof first);
  EXPECT_FLOAT_EQ(first[0], source.vector(0).x);
  EXPECT_FLOAT_EQ(first[2], source.vector(0).z);
  // A chunk of 12 is one whole vector of floats; the other sizes cut through a float. The total is
  // 60 bytes, so chunks of 7 end with a short one of 4.
  for (const std::size_t chunk : {1u, 5u, 7u, 12u, 13u}) {
    std::vector<std::byte> pieces(total);
    for (std::size_t at = 0; at < total; at += chunk) {
      // The offset counts bytes of the converted floats, not of the source buffer.
      copyAsFloats(source, pieces.data() + at, at, std::min(chunk, total - at));
    }
    EXPECT_EQ(pieces, whole) << chunk;
  }
}

}  // namespace
}  // namespace vf::render::detail
