// Surfaces: face culling and double-sided materials, transparency and the depth flags, draw
// order, hidden nodes, vertex colours and textures.

#include "platform/scene/primitives.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::Vec3;

// The size is odd so that one pixel sits exactly on the view axis: pixel 16 of 33 has its middle
// at 16.5, half the width.
constexpr int kSize = 33;
constexpr int kCentre = kSize / 2;

// The default size spans -2 to 2, more than the cameras here show, so such a plane fills the whole
// picture. A size of 2 exactly fills a view with a half height of 1.
std::shared_ptr<scene::Node> planeAt(float z, std::shared_ptr<scene::Material> material,
                                     float size = 4) {
  auto plane = scene::makePlane(size, size);
  plane->materials = {std::move(material)};
  auto node = scene::Node::make(plane);
  node->setPosition({0, 0, z});
  return node;
}

// Nodes are added in the order listed, and the tests on blending and depth rely on that order. The
// camera goes in like any other node.
std::shared_ptr<scene::Scene> sceneWith(std::initializer_list<std::shared_ptr<scene::Node>> nodes) {
  auto scene = scene::Scene::make();
  for (const auto& node : nodes)
    scene->rootNode()->addChildNode(node);
  return scene;
}

// One way of looking at a single triangle. The sign of cameraZ picks the side that is seen, and
// drawn is the expected outcome.
struct CullCase {
  const char* name;
  bool doubleSided;
  scene::CullMode cullMode;
  float cameraZ;  // the triangle faces +Z
  bool mirrored;  // under a parent scaled by -1 along X
  bool drawn;
};

// Each case runs as a test of its own, so a failure saves only the picture of that case.
class Culling : public PixelTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, DrawsTheFacesTheMaterialShows) {
  const CullCase& c = GetParam();
  // The corners run counterclockwise seen from +Z, which makes that side the front.
  const std::vector<Vec3> corners = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  const std::vector<std::uint32_t> indices = {0, 1, 2};
  auto material = constantMaterial(Color::rgb(1, 0.5, 0));
  material->isDoubleSided = c.doubleSided;
  material->cullMode = c.cullMode;
  auto triangle =
      scene::Node::make(geometry(corners, indices, scene::PrimitiveType::triangles, material));
  auto parent = scene::Node::make();
  // Scaling X by -1 reverses the winding on screen, so culling by a fixed winding would drop the
  // wrong side. The triangle is symmetric about x = 0, so its mirrored form covers the same area,
  // centre included.
  if (c.mirrored) parent->setScale({-1, 1, 1});
  parent->addChildNode(triangle);
  auto camera = orthographicCamera({0, 0, c.cameraZ}, {0, 0, 0}, 1.2);
  const image::Image picture = snapshot(*sceneWith({parent, camera}), camera.get(), kSize, kSize);
  // The background is transparent, so alpha alone tells whether the triangle was drawn. The
  // coverage check adds that a culled triangle leaves no trace elsewhere either.
  EXPECT_EQ(pixelAt(picture, kCentre, kCentre).a, c.drawn ? 255 : 0);
  EXPECT_EQ(coverage(picture).count > 0, c.drawn);
}

// The last argument turns each case's name into the end of the test's name. GoogleTest needs these
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faces, Culling,
    ::testing::Values(
        CullCase{"frontOfSingleSided", false, scene::CullMode::back, 5, false, true},
        CullCase{"backOfSingleSided", false, scene::CullMode::back, -5, false, false},
        CullCase{"backOfDoubleSided", true, scene::CullMode::back, -5, false, true},
        CullCase{"frontCulledFromTheFront", false, scene::CullMode::front, 5, false, false},
        CullCase{"frontCulledFromTheBack", false, scene::CullMode::front, -5, false, true},
        // A mirroring transform keeps the side the face's normal points to.
        CullCase{"mirroredFront", false, scene::CullMode::back, 5, true, true},
        CullCase{"mirroredBack", false, scene::CullMode::back, -5, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

class Surfaces : public PixelTest {};

// Camera and light both stand on the -Z side while the plane faces +Z, so only its back is seen
// and lit. Shading with the unflipped normal would find the light behind the surface and leave it
// dark.
TEST_F(Surfaces, ADoubleSidedSurfaceIsLitOnItsBackToo) {
  auto material = litMaterial(scene::LightingModel::lambert, Color::grey(1));
  material->isDoubleSided = true;
  auto camera = orthographicCamera({0, 0, -5}, {0, 0, 0}, 0.5);
  auto light = lightNode(scene::LightType::omni, 1000, {0, 0, -3});
  const image::Image picture =
      snapshot(*sceneWith({planeAt(0, material), camera, light}), camera.get(), kSize, kSize);
  EXPECT_GT(pixelAt(picture, kCentre, kCentre).r, 250);
}

// Opaque red at z = 0 under a blue plane at z = 0.5 seen from +Z; `alpha` is the blue
// plane's expected coverage.
struct BlendCase {
  const char* name;
  // The effective alpha is the product of these four, where 1 means opaque: the case allMultiply
  // expects 0.5 * 0.5 * 1 * 0.5 = 0.125.
  double diffuseAlpha, transparency, opacity, parentOpacity;
  // Puts the blue plane ahead of the red one in the scene. The result must not change, so opaque
  // geometry has to be drawn first whatever the listing.
  bool transparentListedFirst;
  double alpha;
};

class Transparency : public PixelTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Transparency, BlendsOverOpaqueGeometry) {
  const BlendCase& c = GetParam();
  auto blue = constantMaterial(Color::rgb(0, 0, 1, c.diffuseAlpha));
  blue->transparency = c.transparency;
  auto front = planeAt(0.5f, blue);
  front->setOpacity(c.opacity);
  auto parent = scene::Node::make();
  // The opacity sits on the parent, so the plane sees it only if opacity is inherited down the
  // tree.
  parent->setOpacity(c.parentOpacity);
  parent->addChildNode(front);
  auto back = planeAt(0, constantMaterial(Color::rgb(1, 0, 0)));
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
  auto scene = c.transparentListedFirst ? sceneWith({parent, back, camera})
                                        : sceneWith({back, parent, camera});
  const Rgba centre = pixelAt(snapshot(*scene, camera.get(), kSize, kSize), kCentre, kCentre);
  // The expected bytes mix in direct proportion to alpha, so the blend works on encoded values,
  // not linear light. For alpha 0.125 that is about 32 blue and 223 red.
  EXPECT_NEAR(centre.b, 255 * c.alpha, 2);
  EXPECT_NEAR(centre.r, 255 * (1 - c.alpha), 2);
  // Blending over an opaque surface must leave the picture opaque, whatever the alpha of the upper
  // plane.
  EXPECT_EQ(centre.a, 255);
}

INSTANTIATE_TEST_SUITE_P(Alpha, Transparency,
                         ::testing::Values(BlendCase{"diffuseAlpha", 0.5, 1, 1, 1, false, 0.5},
                                           BlendCase{"listedBeforeTheOpaquePlane", 0.5, 1, 1, 1,
                                                     true, 0.5},
                                           BlendCase{"transparency", 1, 0.5, 1, 1, false, 0.5},
                                           BlendCase{"nodeOpacity", 1, 1, 0.5, 1, false, 0.5},
                                           BlendCase{"inheritedOpacity", 1, 1, 1, 0.5, false, 0.5},
                                           BlendCase{"allMultiply", 0.5, 0.5, 1, 0.5, false, 0.125},
                                           BlendCase{"opaque", 1, 1, 1, 1, false, 1.0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The near plane is listed first, so drawing in scene order would put the far one on top. Only
// sorting by depth gives the first result, and only the rendering order the second.
TEST_F(Surfaces, TransparentGeometryIsDrawnBackToFrontUnlessRenderingOrderSaysOtherwise) {
  for (const bool farDrawsLast : {false, true}) {
    // Neither writes depth, or the near plane would hide a farther one drawn after it.
    auto red = constantMaterial(Color::rgb(1, 0, 0, 0.5));
    auto blue = constantMaterial(Color::rgb(0, 0, 1, 0.5));
    red->writesToDepthBuffer = blue->writesToDepthBuffer = false;
    auto nearRed = planeAt(0.5f, red);
    auto farBlue = planeAt(0, blue);
    // An order above that of the near plane, which keeps its default, moves the far plane to the
    // end despite its depth.
    if (farDrawsLast) farBlue->setRenderingOrder(1);
    auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
    const Rgba centre =
        pixelAt(snapshot(*sceneWith({nearRed, farBlue, camera}), camera.get(), kSize, kSize),
                kCentre, kCentre);
    // The plane drawn last keeps half its colour, the other a quarter.
    EXPECT_NEAR(farDrawsLast ? centre.b : centre.r, 127.5, 2) << farDrawsLast;
    EXPECT_NEAR(farDrawsLast ? centre.r : centre.b, 63.75, 2) << farDrawsLast;
    // The background is transparent: the first plane leaves an alpha of 0.5, and the second adds
    // half of the remaining 0.5, which makes 0.75.
    EXPECT_NEAR(centre.a, 0.75 * 255, 2);
  }
}

// The far plane is hidden only when the near one has written its depth and the far one tests
// against it. Turning off either flag lets the later plane paint over the nearer one.
TEST_F(Surfaces, DepthFlagsDecideWhetherALaterFartherSurfaceShows) {
  struct Case {
    const char* name;
    bool nearWritesDepth, farReadsDepth;
    bool farShows;
  };
  for (const Case& c :
       {Case{"default", true, true, false}, Case{"nearWritesNoDepth", false, true, true},
        Case{"farIgnoresDepth", true, false, true}}) {
    auto nearMaterial = constantMaterial(Color::rgb(1, 0, 0));
    nearMaterial->writesToDepthBuffer = c.nearWritesDepth;
    auto farMaterial = constantMaterial(Color::rgb(0, 1, 0));
    farMaterial->readsFromDepthBuffer = c.farReadsDepth;
    auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
    // Opaque geometry draws in scene order: the near plane first.
    const Rgba centre =
        pixelAt(snapshot(*sceneWith({planeAt(0.5f, nearMaterial), planeAt(0, farMaterial), camera}),
                         camera.get(), kSize, kSize),
                kCentre, kCentre);
    // Green and red are checked together, so a centre with neither plane, or a mix of both, fails
    // as well.
    EXPECT_EQ(centre.g > 200, c.farShows) << c.name;
    EXPECT_EQ(centre.r > 200, !c.farShows) << c.name;
  }
}

// Only the parent is marked hidden, so the plane vanishes only if the flag reaches its children.
// The same scene is then drawn again with the flag cleared, which shows that the flag is read anew
// for each picture and that the empty one was not empty for another reason.
TEST_F(Surfaces, HiddenNodesAreSkippedWithTheirSubtrees) {
  auto parent = scene::Node::make();
  auto child = planeAt(0, constantMaterial(Color::rgb(1, 1, 1)));
  parent->addChildNode(child);
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
  auto scene = sceneWith({parent, camera});
  parent->setHidden(true);
  EXPECT_EQ(coverage(snapshot(*scene, camera.get(), kSize, kSize)).count, 0);
  parent->setHidden(false);
  // The plane is larger than the view, so all 33 * 33 = 1089 pixels must be covered.
  EXPECT_EQ(coverage(snapshot(*scene, camera.get(), kSize, kSize)).count, kSize * kSize);
}

// A quad over the whole view with red, green, blue and white corners (bottom left, bottom
// right, top right, top left), in several source layouts.
std::shared_ptr<scene::GeometrySource> cornerColours(int layout) {
  // The order must match the corner positions in the test that uses these colours, since both are
  // looked up by the same vertex index.
  const std::vector<scene::Vec4> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  if (layout == 0) return scene::GeometrySource::colors(colours);
  auto bytes = std::make_shared<scene::ByteBuffer>();
  // Layout 1 stores RGBA in 16 bytes, layout 2 RGB in 12.
  const int components = layout == 1 ? 4 : 3;
  for (const auto& c : colours) {
    for (int i = 0; i < components; ++i)
      bytes->push_back(std::byte(c[i] > 0 ? 255 : 0));
  }
  // The values are tightly packed bytes, so the stride equals the component count. For RGB that is
  // 3, a step that is not a multiple of four.
  return std::make_shared<scene::GeometrySource>(bytes, scene::Semantic::color, 4, false,
                                                 components, 1, 0, components);
}

// Each vertex layout must give the same picture, once with a white diffuse colour that leaves the
// vertex colours alone and once with a yellow one that removes their blue.
TEST_F(Surfaces, VertexColoursMultiplyTheDiffuseColour) {
  const std::vector<Vec3> corners = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  // Two pixels in from the border the nearest corner has a weight of about 0.85 to 0.92 and the
  // others add a little, hence limits of 200 and 60 instead of exact values.
  const int edge = 2, far = kSize - 3;
  for (int layout = 0; layout < 3; ++layout) {  // float RGBA, byte RGBA, byte RGB
    for (const bool yellowDiffuse : {false, true}) {
      auto quad = scene::Geometry::make(
          {scene::GeometrySource::vertices(corners), cornerColours(layout)},
          {scene::GeometryElement::fromIndices(indices, scene::PrimitiveType::triangles)});
      quad->materials = {constantMaterial(yellowDiffuse ? Color::rgb(1, 1, 0) : Color::grey(1))};
      const image::Image picture =
          snapshot(*sceneWith({scene::Node::make(quad), camera}), camera.get(), kSize, kSize);
      // Rows count downwards, so the bottom corners are read at row far and the top ones at row
      // edge.
      const Rgba bottomLeft = pixelAt(picture, edge, far), bottomRight = pixelAt(picture, far, far);
      const Rgba topRight = pixelAt(picture, far, edge), topLeft = pixelAt(picture, edge, edge);
      SCOPED_TRACE(std::to_string(layout) + (yellowDiffuse ? " yellow" : " white"));
      EXPECT_TRUE(bottomLeft.r > 200 && bottomLeft.g < 60 && bottomLeft.b < 60);
      EXPECT_TRUE(bottomRight.g > 200 && bottomRight.r < 60 && bottomRight.b < 60);
      // Blue times yellow is black.
      EXPECT_TRUE(yellowDiffuse ? topRight.b < 60 && topRight.r < 60
                                : topRight.b > 200 && topRight.r < 60);
      EXPECT_TRUE(topLeft.r > 200 && topLeft.g > 200 &&
                  (yellowDiffuse ? topLeft.b < 60 : topLeft.b > 200));
    }
  }
}

// 8 x 8 texels: the top half red, the bottom half mid grey, the top left texel green.
std::shared_ptr<const image::Image> markedImage(std::uint8_t alpha = 255) {
  auto picture = std::make_shared<image::Image>();
  picture->width = picture->height = 8;
  picture->pixels.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = picture->pixel(x, y);
      const bool top = y < 4;
      p[0] = top ? 255 : 128;
      // The single marked texel makes the image asymmetric, so a flip or a mirroring can be told
      // apart from the upright picture.
      p[1] = (x == 0 && y == 0) ? 255 : top ? 0 : 128;
      p[2] = top ? 0 : 128;
      p[3] = alpha;
      // The top half has already set red to 255 here; clearing it leaves pure green.
      if (x == 0 && y == 0) p[0] = 0;
    }
  }
  return picture;
}

// The plane fills the view exactly, so each of the 8 x 8 texels covers 8 x 8 of the 64 x 64
// pixels.
TEST_F(Surfaces, ATextureShowsUprightAndInItsOwnColours) {
  auto material = constantMaterial(Color::grey(1));
  material->diffuse.contents = markedImage();
  material->diffuse.intensity = 1;
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  const int size = 64;
  const image::Image picture =
      snapshot(*sceneWith({planeAt(0, material, 2), camera}), camera.get(), size, size);
  // Both samples lie in the middle of their half, rows 14 to 18 and 46 to 50, well away from the
  // colour change at row 32.
  const Rgba top = meanAround(picture, size / 2, size / 4);
  const Rgba bottom = meanAround(picture, size / 2, 3 * size / 4);
  const Rgba topLeft = pixelAt(picture, 1, 1);
  EXPECT_TRUE(top.r > 250 && top.g < 5 && top.b < 5);
  // A mid grey of 128 must come back as 128. Decoding or encoding it once too often would shift it
  // far beyond the tolerance, while pure red would not show the error.
  EXPECT_NEAR(bottom.r, 128, 2);
  EXPECT_NEAR(bottom.g, 128, 2);
  EXPECT_TRUE(topLeft.g > 200 && topLeft.r < 60);
  // Mirrored left to right, the green texel would appear in this corner.
  EXPECT_LT(pixelAt(picture, size - 2, 1).g, 60);  // not mirrored
}

TEST_F(Surfaces, ATextureWiderThanTheGlLimitIsShrunkAndStillShown) {
  // 40000 x 2 texels (beyond any GPU's limit, yet only 320 KB): red left, blue right.
  auto wide = std::make_shared<image::Image>();
  wide->width = 40000;
  wide->height = 2;
  wide->pixels.resize(wide->rowBytes() * 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < wide->width; ++x) {
      std::uint8_t* p = wide->pixel(x, y);
      p[0] = x < wide->width / 2 ? 255 : 0;
      p[2] = x < wide->width / 2 ? 0 : 255;
      p[3] = 255;
    }
  }
  auto material = constantMaterial(Color::grey(1));
  // The contents take an image through a pointer to const, so the writable pointer is converted
  // explicitly.
  material->diffuse.contents = std::shared_ptr<const image::Image>(wide);
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 1);
  const image::Image picture =
      snapshot(*sceneWith({planeAt(0, material, 2), camera}), camera.get(), kSize, kSize);
  // Columns 4 and 28 stay clear of the middle, where shrinking and filtering may mix red and blue.
  const Rgba left = pixelAt(picture, 4, kCentre), right = pixelAt(picture, kSize - 5, kCentre);
  EXPECT_TRUE(left.r > 250 && left.b < 5);
  EXPECT_TRUE(right.b > 250 && right.r < 5);
}

// Nothing but the texture's own alpha makes this material translucent. At 128 / 255, about 0.502,
// the red adds 128 and the blue plane behind keeps 127, which also shows that the texel colour is
// taken as not yet multiplied by its alpha.
TEST_F(Surfaces, ATranslucentTextureBlends) {
  auto textured = constantMaterial(Color::grey(1));
  textured->diffuse.contents = markedImage(128);
  auto camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
  auto scene = sceneWith(
      {planeAt(0, constantMaterial(Color::rgb(0, 0, 1))), planeAt(0.5f, textured, 2), camera});
  // The view shows only the middle half of the textured plane, texel rows 2 to 5. Row 2 of the
  // picture therefore falls in the red half, and the green texel lies outside the view.
  const Rgba centreTop = pixelAt(snapshot(*scene, camera.get(), kSize, kSize), kCentre, 2);
  EXPECT_NEAR(centreTop.r, 128, 3);
  EXPECT_NEAR(centreTop.b, 127, 3);
  EXPECT_EQ(centreTop.a, 255);
}

}  // namespace
}  // namespace vf::render::test
