/*
 * Tests how fonts are found and measured: by weight, by descriptor, by exact name or style, and
 * straight from a file. Descriptor lookups fall back to the system font, while exact lookups and
 * bad files give an empty optional. Most cases go through one helper that compares family, style
 * and size, and some are repeated with fontconfig switched off. The expected names require the
 * DejaVu fonts to be installed.
 */
#include "platform/glyphs/font.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/glyphs/detail/font_lookup.h"
#include "tests/support/temp_folder.h"

namespace vf::glyphs {
namespace {

// Looks fonts up as a sandbox without any fontconfig configuration does, while alive.
struct WithoutFontconfig {
  // The switch is global, so the destructor has to turn it on again even when a failed assertion
  // leaves a test early. It sets true rather than the earlier value, so these objects must not be
  // nested.
  WithoutFontconfig() { detail::setFontconfigEnabled(false); }
  ~WithoutFontconfig() { detail::setFontconfigEnabled(true); }
};

struct Expected {
  std::string family;
  std::string style;
};

void expectFont(const std::optional<Font>& font, const Expected& expected, double size) {
  // A fatal assertion leaves only this helper, not the calling test, and protects the dereferences
  // below.
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->family(), expected.family);
  EXPECT_EQ(font->style(), expected.style);
  EXPECT_EQ(font->size(), size);
}

TEST(Font, SystemFontIsDejaVuWithOrWithoutFontconfig) {
  struct Case {
    FontWeight weight;
    bool monospaced;
    Expected expected;
  };
  // Four weights share two faces: regular and medium give Book, semibold and bold give Bold.
  const Case cases[] = {
      {FontWeight::regular, false, {"DejaVu Sans", "Book"}},
      {FontWeight::medium, false, {"DejaVu Sans", "Book"}},
      {FontWeight::semibold, false, {"DejaVu Sans", "Bold"}},
      {FontWeight::bold, false, {"DejaVu Sans", "Bold"}},
      {FontWeight::regular, true, {"DejaVu Sans Mono", "Book"}},
      {FontWeight::bold, true, {"DejaVu Sans Mono", "Bold"}},
  };
  for (const bool fontconfig : {true, false}) {
    // The optional lets the switch last for the whole second pass and be undone at the end of that
    // iteration.
    std::optional<WithoutFontconfig> sandbox;
    if (!fontconfig) sandbox.emplace();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.expected.family + " " + c.expected.style +
                   (fontconfig ? " (fontconfig)" : " (by path)"));
      expectFont(systemFont(7, c.weight, c.monospaced), c.expected, 7);
    }
  }
}

TEST(Font, ResolveChecksTheFamilyAndFallsBackToTheSystemFont) {
  struct Case {
    FontDescriptor descriptor;
    Expected expected;
  };
  // The padded, mixed-case " Sans-Serif " shows that spaces and letter case are ignored for the
  // generic name. An unknown family still keeps the requested weight and spacing, so bold falls
  // back to the bold system face and monospaced to the Mono family.
  const Case cases[] = {
      {{}, {"DejaVu Sans", "Book"}},
      {{.family = " Sans-Serif ", .weight = FontWeight::bold}, {"DejaVu Sans", "Bold"}},
      {{.family = "DejaVu Serif"}, {"DejaVu Serif", "Book"}},
      {{.family = "dejavu serif", .weight = FontWeight::bold}, {"DejaVu Serif", "Bold"}},
      {{.family = "No Such Family 42"}, {"DejaVu Sans", "Book"}},
      {{.family = "No Such Family 42", .weight = FontWeight::bold}, {"DejaVu Sans", "Bold"}},
      {{.family = "No Such Family 42", .monospaced = true}, {"DejaVu Sans Mono", "Book"}},
      {{.family = "monospace"}, {"DejaVu Sans Mono", "Book"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor.family);
    expectFont(resolveFont(c.descriptor), c.expected, 12);
  }
  // Without fontconfig only the system font is found.
  WithoutFontconfig sandbox;
  expectFont(resolveFont({.family = "DejaVu Serif"}), {"DejaVu Sans", "Book"}, 12);
}

TEST(Font, InvalidSizesMeanTwelve) {
  // NaN compares false with everything, so a check for size <= 0 alone would let it through, and
  // 1.0 / 0.0 gives infinity, which is positive.
  for (const double size : {0.0, -3.0, std::nan(""), 1.0 / 0.0}) {
    const auto font = resolveFont({.size = size});
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size(), 12);
  }
}

TEST(Font, NamedAndStyledLookupsAreExact) {
  expectFont(fontNamed("DejaVuSans-Bold", 5), {"DejaVu Sans", "Bold"}, 5);
  expectFont(fontNamed("dejavusans-bold", 5), {"DejaVu Sans", "Bold"}, 5);
  expectFont(fontNamed("DejaVu Sans Bold", 5), {"DejaVu Sans", "Bold"}, 5);  // full name
  expectFont(fontNamed("DejaVuSans", 5), {"DejaVu Sans", "Book"}, 5);
  // Unlike resolveFont, a name that doesn't match gives nothing rather than the system font, so
  // callers have to check the result.
  EXPECT_FALSE(fontNamed("DejaVuSans-Heavy", 5));
  EXPECT_FALSE(fontNamed("", 5));

  expectFont(fontWithFace("DejaVu Sans", "Bold", 5), {"DejaVu Sans", "Bold"}, 5);
  expectFont(fontWithFace("DejaVu Sans", "bold oblique", 5), {"DejaVu Sans", "Bold Oblique"}, 5);
  // An empty style selects the regular face, whereas an empty family matches nothing.
  expectFont(fontWithFace("DejaVu Sans", "", 5), {"DejaVu Sans", "Book"}, 5);
  EXPECT_FALSE(fontWithFace("DejaVu Sans", "Heavy", 5));
  EXPECT_FALSE(fontWithFace("No Such Family 42", "Bold", 5));
  EXPECT_FALSE(fontWithFace("", "Bold", 5));

  WithoutFontconfig sandbox;
  EXPECT_FALSE(fontNamed("DejaVuSans-Bold", 5));
  EXPECT_FALSE(fontWithFace("DejaVu Sans", "Bold", 5));
}

TEST(Font, MetricsScaleWithTheSize) {
  const auto font = systemFont(12);
  ASSERT_TRUE(font);
  // The descender is negative, below the baseline, so subtracting it adds its depth: 1.164 * 12 =
  // 13.968 for the full height.
  EXPECT_NEAR(font->ascender() - font->descender(), 1.164 * 12, 0.01);
  EXPECT_LT(font->descender(), 0);
  EXPECT_NEAR(font->lineHeight(), 1.164 * 12, 0.01);
  EXPECT_NEAR(font->capHeight(), 0.729 * 12, 0.05);
  const Font big = font->withSize(120);
  // Going from 12 to 120 multiplies the metrics by ten, and the tight tolerance leaves no room for
  // rounding to whole pixels.
  EXPECT_NEAR(big.ascender(), font->ascender() * 10, 1e-9);
  EXPECT_EQ(big.filePath(), font->filePath());
}

TEST(Font, FilesThatAreNoFontsGiveNothing) {
  const vf::testing::TempFolder folder;
  const auto& dir = folder.path();
  const auto garbage = folder.writeFile("garbage.ttf", "this is not a font");
  const auto empty = folder.writeFile("empty.ttf", "");
  // /dev/zero never ends, so a loader that read up to the end of the file would hang here instead
  // of failing.
  for (const std::string& path : {garbage.string(), empty.string(), std::string("/dev/zero"),
                                  dir.string(), (dir / "missing.ttf").string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(fontFromFile(path, 12));
  }
  const auto real = systemFont(12);
  ASSERT_TRUE(real);
  // The same path loads with the default face, so the failure below comes from the face index
  // alone.
  EXPECT_TRUE(fontFromFile(real->filePath(), 12));
  EXPECT_FALSE(fontFromFile(real->filePath(), 12, 7));  // no such face in the file
}

}  // namespace
}  // namespace vf::glyphs
