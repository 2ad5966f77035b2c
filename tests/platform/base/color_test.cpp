#include "platform/base/color.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorTest, HueSaturationBrightness) {
  struct Case {
    double h, s, b;
    vf::Color expected;
  };
  const Case cases[] = {
      {0.0, 1.0, 1.0, vf::Color::rgb(1, 0, 0)},               // red at hue 0
      {1.0, 0.98, 0.35, vf::Color::rgb(0.35, 0.007, 0.007)},  // hue 1 wraps to red
      {0.62, 1.0, 0.8, vf::Color::rgb(0, 0.224, 0.8)},        // the light wireframe blue
      {0.5, 0.0, 0.4, vf::Color::grey(0.4)},                  // no saturation is grey
  };
  for (const auto& c : cases) {
    const auto got = vf::Color::fromHSB(c.h, c.s, c.b);
    EXPECT_NEAR(got.red, c.expected.red, 1e-9);
    EXPECT_NEAR(got.green, c.expected.green, 1e-9);
    EXPECT_NEAR(got.blue, c.expected.blue, 1e-9);
    EXPECT_EQ(got.alpha, 1);
  }
}

}  // namespace
