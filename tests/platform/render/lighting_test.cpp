// Lighting: the models composed as emission + ambient + diffuse + specular in linear space,
// the light types, and flat lighting of meshes without normals.

#include <cmath>

#include "platform/scene/primitives.h"
#include "tests/platform/render/render_test_util.h"

namespace vf::render::test {
namespace {

using scene::LightingModel;
using scene::LightType;
using scene::Vec3;

// Draws small scenes offscreen and compares pixel bytes with light sums worked out by hand. The
// parameterised tests put a material on a LitPlane, add lights, take a snapshot and read the
// centre pixel, where the angle to the light is known exactly. The cube tests share cubeScene,
// which returns the scene and hands its camera back through a reference, so that points on the
// faces can be projected to pixels. Intensities count in thousandths: 1000 stands for a factor of
// 1.0 in the expected values.
constexpr int kSize = 33;  // odd, so the centre pixel sits on the axis

// A 4 x 4 plane facing +Z filling an orthographic view from +Z.
struct LitPlane {
  std::shared_ptr<scene::Scene> scene = scene::Scene::make();
  // A half height of 0.5 shows one scene unit from top to bottom, so the 4 x 4 plane reaches well
  // past the edges and the centre pixel is certain to hit it.
  std::shared_ptr<scene::Node> camera = orthographicCamera({0, 0, 5}, {0, 0, 0}, 0.5);
  std::shared_ptr<scene::Material> material;

  // The member initialisers have already made the scene and camera when this body runs. The body
  // must use the member, since the parameter m has been moved from.
  explicit LitPlane(std::shared_ptr<scene::Material> m) : material(std::move(m)) {
    auto plane = scene::makePlane(4, 4);
    plane->materials = {material};
    scene->rootNode()->addChildNode(scene::Node::make(plane));
    scene->rootNode()->addChildNode(camera);
  }
  void add(std::shared_ptr<scene::Node> node) { scene->rootNode()->addChildNode(std::move(node)); }
};

// One lighting model and the terms expected of it. The two flags steer the expected sum in the
// test, not the renderer, so a new model needs flags that match how it is really lit.
struct CompositionCase {
  const char* name;
  LightingModel model;
  bool usesLights;  // diffuse lit by N.L (else the constant model's plain diffuse)
  bool hasSpecular;
};

class LightingComposition : public PixelTest,
                            public ::testing::WithParamInterface<CompositionCase> {};

// Diffuse (0.6, 0.4, 0.2), specular grey 0.2, emission (0.1, 0, 0); ambient light 200,
// a directional light of 500 straight at the plane (N.L = N.H = R.V = 1).
TEST_P(LightingComposition, MatchesTheLinearSumOfItsTerms) {
  const CompositionCase& c = GetParam();
  // With N.H and R.V at 1, a power of them stays 1, so the last argument does not show up in the
  // expected specular term.
  auto material = litMaterial(c.model, Color::rgb(0.6, 0.4, 0.2), Color::grey(0.2), 8);
  material->emission.contents = Color::rgb(0.1, 0, 0);
  LitPlane setup(material);
  setup.add(lightNode(LightType::ambient, 200));
  setup.add(lightNode(LightType::directional, 500, {0, 0, 5}, {0, 0, 0}));
  const image::Image picture = snapshot(*setup.scene, setup.camera.get(), kSize, kSize);

  const double diffuse[3] = {linearOf(0.6), linearOf(0.4), linearOf(0.2)};
  const double emission[3] = {linearOf(0.1), 0, 0};
  // The highlight scales with the directional light's 500 / 1000 = 0.5. The ambient light adds
  // nothing to it.
  const double specular = c.hasSpecular ? linearOf(0.2) * 0.5 : 0.0;
  const Rgba actual = pixelAt(picture, kSize / 2, kSize / 2);
  const double channels[3] = {actual.r, actual.g, actual.b};
  for (int i = 0; i < 3; ++i) {
    // Ambient 200 gives 0.2 and the directional light 0.5, so the lit models show 0.7 of the
    // diffuse colour. The constant model takes its diffuse whole and still adds the ambient share,
    // giving 1.2.
    const double lit = diffuse[i] * (0.2 + (c.usesLights ? 0.5 : 1.0)) + specular;
    // The terms are added as linear values and encoded once at the end. Encoding them one by one
    // and adding the bytes would give a different, brighter result.
    EXPECT_NEAR(channels[i], encodedByte(emission[i] + lit), 2.0) << c.name << " channel " << i;
  }
  EXPECT_EQ(actual.a, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Models, LightingComposition,
    ::testing::Values(CompositionCase{"constant", LightingModel::constant, false, false},
                      CompositionCase{"lambert", LightingModel::lambert, true, false},
                      CompositionCase{"phong", LightingModel::phong, true, true},
                      CompositionCase{"blinn", LightingModel::blinn, true, true},
                      // Physically based materials are lit as Blinn.
                      CompositionCase{"physicallyBased", LightingModel::physicallyBased, true,
                                      true}),
    [](const auto& test) { return std::string(test.param.name); });

class Lighting : public PixelTest {};

TEST_F(Lighting, AScenewithoutLightsShowsOnlyEmissionAndConstantColours) {
  // White diffuse and specular would show at once if some light were applied by default, so black
  // red and green channels prove that none is.
  auto blinn = litMaterial(LightingModel::blinn, Color::grey(1), Color::grey(1));
  blinn->emission.contents = Color::rgb(0, 0, 0.5);
  LitPlane setup(blinn);
  const image::Image picture = snapshot(*setup.scene, setup.camera.get(), kSize, kSize);
  const Rgba centre = pixelAt(picture, kSize / 2, kSize / 2);
  EXPECT_NEAR(centre.r, 0, 1);
  EXPECT_NEAR(centre.g, 0, 1);
  // Emission is made linear for the sum and encoded again for the picture, so with nothing added
  // 0.5 comes back as 0.5 * 255 = 127.5.
  EXPECT_NEAR(centre.b, 0.5 * 255, 2);
}

// Lambert with a light of 1000 and no ambient shows diffuse * N.L, so each case's expected
// N.L at the centre of the plane tells whether the light was placed and shaped right.
struct LightCase {
  const char* name;
  // A factory, so the node is built inside the test body and not while the cases are being
  // registered.
  std::function<std::shared_ptr<scene::Node>()> make;
  double expectedNDotL;
};

class LightPlacement : public PixelTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightPlacement, LightsTheCentreAsExpected) {
  // White diffuse makes the reflected light equal N.L itself, with no colour factor to divide out.
  LitPlane setup(litMaterial(LightingModel::lambert, Color::grey(1)));
  setup.add(GetParam().make());
  const image::Image picture = snapshot(*setup.scene, setup.camera.get(), kSize, kSize);
  // The material is grey, so one channel is enough to compare.
  EXPECT_NEAR(pixelAt(picture, kSize / 2, kSize / 2).g, encodedByte(GetParam().expectedNDotL), 2.5);
}

INSTANTIATE_TEST_SUITE_P(
    Lights, LightPlacement,
    ::testing::Values(
        LightCase{"omniOverhead",
                  [] {
                    // The light is 3 units away with no attenuation distances set, and full
                    // brightness is expected: distance alone must not dim it.
                    return lightNode(LightType::omni, 1000, {0, 0, 3});
                  },
                  1.0},
        // The light's world position counts: local (0, 0, 1) under a parent at (sqrt 3, 0, 0)
        // lights the origin at 60 degrees.
        LightCase{"omniPlacedByItsParent",
                  [] {
                    auto parent = scene::Node::make();
                    parent->setPosition({std::sqrt(3.0f), 0, 0});
                    // The world position is (sqrt 3, 0, 1), at distance 2 from the origin, so N.L
                    // = 1 / 2. Were the parent ignored, the light would stand straight above and
                    // give 1.0.
                    parent->addChildNode(lightNode(LightType::omni, 1000, {0, 0, 1}));
                    return parent;
                  },
                  0.5},
        LightCase{
            "directionalAt60Degrees",
            [] {
              // The light shines from (sqrt 3, 0, 1) towards the origin, the same slant as the
              // case above, but here the aim decides and not the position.
              return lightNode(LightType::directional, 1000, {std::sqrt(3.0f), 0, 1}, {0, 0, 0});
            },
            0.5},
        LightCase{"omniFromBehindIsDark",
                  [] {
                    // N.L is -1 here and has to be cut to 0. The plane is not lit through from its
                    // back.
                    return lightNode(LightType::omni, 1000, {0, 0, -3});
                  },
                  0.0},
        LightCase{"halfIntensity",
                  [] {
                    return lightNode(LightType::omni, 500, {0, 0, 3});
                  },
                  0.5},
        LightCase{"attenuatedToNothingBeyondItsEnd",
                  [] {
                    auto node = lightNode(LightType::omni, 1000, {0, 0, 3});
                    node->light()->attenuationStartDistance = 1;
                    // The plane's centre is 3 units from the light, past the end distance of 2, so
                    // nothing arrives.
                    node->light()->attenuationEndDistance = 2;
                    return node;
                  },
                  0.0},
        LightCase{"unattenuatedWithinItsStart",
                  [] {
                    auto node = lightNode(LightType::omni, 1000, {0, 0, 3});
                    // At 3 units the centre is still nearer than the start distance of 4, where
                    // fading has not begun.
                    node->light()->attenuationStartDistance = 4;
                    node->light()->attenuationEndDistance = 8;
                    return node;
                  },
                  1.0},
        LightCase{"spotOnAxis",
                  [] {
                    // The centre lies on the cone's axis, at angle 0, and so inside the inner
                    // angle.
                    auto node = lightNode(LightType::spot, 1000, {0, 0, 1}, {0, 0, 0});
                    node->light()->spotInnerAngle = 10;
                    node->light()->spotOuterAngle = 40;
                    return node;
                  },
                  1.0},
        LightCase{"spotAimedAway",
                  [] {
                    // The light still stands straight above the centre, so N.L is 1 and only the
                    // cone can darken it. The axis towards (3, 0, 0) leans atan(3), about 72
                    // degrees, away from the centre, well outside the cone.
                    auto node = lightNode(LightType::spot, 1000, {0, 0, 1}, {3, 0, 0});
                    node->light()->spotInnerAngle = 10;
                    node->light()->spotOuterAngle = 40;
                    return node;
                  },
                  0.0}),
    [](const auto& test) { return std::string(test.param.name); });

// A unit cube seen from the front-right-top with an omni light far out on +X.
std::shared_ptr<scene::Scene> cubeScene(bool withNormals, std::shared_ptr<scene::Node>& camera) {
  auto scene = scene::Scene::make();
  scene->background = Color::grey(0.5);
  auto box = scene::makeBox(1, 1, 1);
  if (!withNormals) {
    // Rebuilds the box from its position source and the same elements, so shape and triangles stay
    // equal while the normals are gone.
    box = scene::Geometry::make({box->source(scene::Semantic::vertex)}, box->elements());
  }
  // Set after the possible rebuild, so that both variants carry the material.
  box->materials = {litMaterial(LightingModel::blinn, Color::rgb(0.76, 0.81, 0.88),
                                Color::rgb(0.2, 0.24, 0.3), 0.18)};
  scene->rootNode()->addChildNode(scene::Node::make(box));
  scene->rootNode()->addChildNode(lightNode(LightType::omni, 900, {6, 0.5, 0.5}));
  scene->rootNode()->addChildNode(lightNode(LightType::ambient, 250));
  // From here the +X, -Y and +Z faces are in view, which are the faces the tests sample. With Z as
  // the up direction, +Z is the top.
  camera = perspectiveCamera({2.4f, -2.4f, 2.1f}, {0, 0, 0}, 38, {0, 0, 1});
  scene->rootNode()->addChildNode(camera);
  return scene;
}

TEST_F(Lighting, ABlinnCubeShowsItsLitFaceBrighterThanItsShadowedSide) {
  std::shared_ptr<scene::Node> camera;
  auto scene = cubeScene(true, camera);
  const int size = 128;
  const image::Image picture = snapshot(*scene, camera.get(), size, size);

  const auto at = [&](const Vec3& p) { return projectToPixel(*camera, p, size, size); };
  // From this point the light lies along (5.5, 0.5, 0.5), so N.L is about 0.99.
  const scene::Vec2 lit = at({0.5f, 0, 0});        // +X face, toward the light
  // The light lies along (6, 1, 0.5) from here, which is behind a face looking to -Y, so the
  // ambient light is what remains.
  const scene::Vec2 shadowed = at({0, -0.5f, 0});  // -Y face, turned away from it
  const Rgba litMean = meanAround(picture, int(lit.x), int(lit.y));
  const Rgba shadowedMean = meanAround(picture, int(shadowed.x), int(shadowed.y));
  EXPECT_GT(luminance(litMean), luminance(shadowedMean) + 60);
  // The shadowed side still shows the ambient light, and the background stays grey.
  EXPECT_GT(luminance(shadowedMean), 20);
  // Two opposite corners, clear of the cube, show the background: 0.5 * 255 = 127.5, untouched by
  // the lights.
  EXPECT_NEAR(pixelAt(picture, 1, 1).r, 128, 1);
  EXPECT_NEAR(pixelAt(picture, size - 2, size - 2).b, 128, 1);
}

TEST_F(Lighting, AMeshWithoutNormalsIsLitFlatLikeItsFaceNormals) {
  std::shared_ptr<scene::Node> camera;
  const int size = 96;
  const auto smooth = cubeScene(true, camera);
  const image::Image withNormals = snapshot(*smooth, camera.get(), size, size);
  // This replaces the camera, so the first picture has to be taken before it. Both cameras are
  // placed alike, which lets one projection below serve both pictures.
  const auto faceted = cubeScene(false, camera);
  const image::Image flat = snapshot(*faceted, camera.get(), size, size);
  for (const Vec3& face : {Vec3(0.5f, 0, 0), Vec3(0, -0.5f, 0), Vec3(0, 0, 0.5f)}) {
    const scene::Vec2 p = projectToPixel(*camera, face, size, size);
    EXPECT_LT(difference(meanAround(withNormals, int(p.x), int(p.y)),
                         meanAround(flat, int(p.x), int(p.y))),
              3.0);
  }
}

}  // namespace
}  // namespace vf::render::test
