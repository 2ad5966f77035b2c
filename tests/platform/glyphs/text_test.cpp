/*
 * Lays out short strings with makeText and measures the result in two ways: the bounding box,
 * which is the layout box built from advances and line heights, and the ink, which is the extent
 * of the front face's vertices. Expected positions come mainly from the font's own metrics and
 * from the widths of simpler strings. The glyph cache is shared by the tests and by threads, so a
 * test that counts hits and misses must clear it first.
 */
#include "platform/glyphs/text.h"

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/glyphs/geometry_probe.h"

namespace vf::glyphs {
namespace {

using testing::covers;

// Throws because a helper that returns a value cannot use a fatal assertion; the test framework
// reports the exception as a failure of the running test.
Font bold12() {
  auto font = systemFont(12, FontWeight::bold);
  if (!font) throw std::runtime_error("no system font");
  return *font;
}

// The flatness stays fixed because it is part of what identifies a cached glyph; varying it would
// change the counts in the cache test.
std::shared_ptr<scene::Geometry> text(const std::string& s, double depth = 0,
                                      TextAlignment alignment = TextAlignment::left) {
  return makeText({.string = s,
                   .font = bold12(),
                   .extrusionDepth = depth,
                   .flatness = 0.2,
                   .alignment = alignment});
}

// Bounds of the front face's vertices (the ink), optionally only of those below `belowY`.
scene::BoundingBox ink(const scene::Geometry& g, float belowY = 1e30f) {
  scene::BoundingBox box;
  // The text must have drawn something: the probe looks up element 0 with at(), which throws for a
  // geometry without elements, such as that of a string of spaces.
  for (const auto& t : testing::triangles(g, 0)) {
    for (const auto& p : {t.a, t.b, t.c}) {
      if (p.y < belowY) box.include(p);
    }
  }
  return box;
}

// The layout box starts at x = 0, so its right edge is the advance width. This also works for a
// space, which has a width but no ink.
double width(const std::string& s) {
  return text(s)->boundingBox().max.x;
}

TEST(Text, LayoutBoxOfOneLine) {
  const Font font = bold12();
  const auto g = text("Plate 1");
  const auto& box = g->boundingBox();
  ASSERT_TRUE(box.valid);
  EXPECT_FLOAT_EQ(box.min.x, 0);
  EXPECT_FLOAT_EQ(box.min.y, 0);
  EXPECT_NEAR(box.max.y, 1.164 * 12, 0.02);  // size-12 text is about 12 units tall
  // The sum holds only while no kerning applies across the two joins, between "e" and the space
  // and between the space and "1".
  EXPECT_NEAR(box.max.x, width("Plate") + width(" ") + width("1"), 1e-3);
  // The ink sits on the baseline (round letters dip a little below it), one descender above
  // the origin, and inside the box.
  const auto glyphs = ink(*g);
  // The descender is negative, so the baseline lies at -descender(). The offset and tolerance
  // together accept a lowest point from 0.2 below the baseline up to the baseline itself.
  EXPECT_NEAR(glyphs.min.y, -font.descender() - 0.1, 0.1);
  EXPECT_NEAR(glyphs.max.y, -font.descender() + ink(*text("l")).extent().y, 0.01);
  EXPECT_LT(glyphs.max.y, box.max.y);
  EXPECT_GT(glyphs.min.x, 0);
  EXPECT_LT(glyphs.max.x, box.max.x);
}

TEST(Text, CountersOfGlyphsStayEmpty) {
  for (const std::string s : {"o", "O", "D", "0"}) {
    SCOPED_TRACE(s);
    const auto g = text(s);
    const auto glyph = ink(*g);
    const auto centre = glyph.center();
    EXPECT_FALSE(covers(*g, 0, centre.x, centre.y));
    EXPECT_TRUE(covers(*g, 0, centre.x, glyph.min.y + 0.3));   // the bottom of the ring
    EXPECT_FALSE(covers(*g, 0, glyph.max.x + 0.2, centre.y));  // outside
  }
  // "8" has two counters, one above the other; the waist between them is filled.
  const auto eight = text("8");
  const auto glyph = ink(*eight);
  // Probing at fractions of the ink height keeps the points tied to the glyph's own proportions;
  // the waist is probed at 0.54, slightly above the middle.
  const float x = glyph.center().x, h = glyph.extent().y;
  EXPECT_FALSE(covers(*eight, 0, x, glyph.min.y + 0.27f * h));
  EXPECT_FALSE(covers(*eight, 0, x, glyph.min.y + 0.75f * h));
  EXPECT_TRUE(covers(*eight, 0, x, glyph.min.y + 0.54f * h));
}

TEST(Text, ExtrusionIsCentredOnZ) {
  const auto g = text("Hi o", 0.15);
  ASSERT_EQ(g->elements().size(), 3u);
  EXPECT_FLOAT_EQ(g->boundingBox().min.z, -0.075f);
  EXPECT_FLOAT_EQ(g->boundingBox().max.z, 0.075f);
  const auto& vertices = *g->source(scene::Semantic::vertex);
  // Two planes only: a vertex between them would mean a bevel or a wall split along its depth.
  for (std::int64_t i = 0; i < vertices.vectorCount(); ++i) {
    const float z = vertices.vector(i).z;
    EXPECT_TRUE(z == 0.075f || z == -0.075f) << z;
  }
  for (const auto& t : testing::triangles(*g, 1))
    EXPECT_LT(testing::windingNormal(t).z, 0);
  EXPECT_GT(testing::area(testing::triangles(*g, 2)), 0);

  const auto flat = text("Hi o", 0);
  ASSERT_EQ(flat->elements().size(), 1u);
  EXPECT_EQ(flat->boundingBox().min.z, 0.0f);
  EXPECT_EQ(flat->boundingBox().max.z, 0.0f);
  // The chamfer is accepted and changes nothing.
  const auto chamfered = makeText({.string = "Hi o",
                                   .font = bold12(),
                                   .extrusionDepth = 0.15,
                                   .flatness = 0.2,
                                   .chamferRadius = 0.05});
  EXPECT_EQ(chamfered->source(scene::Semantic::vertex)->vectorCount(),
            g->source(scene::Semantic::vertex)->vectorCount());
}

TEST(Text, LinesStackDownwardAndBreakAtEveryLineSeparator) {
  const Font font = bold12();
  const double oneLine = font.ascender() - font.descender();
  // "\r\n" must count as one break; taken as two, it would add an empty line and make the box one
  // line height too tall.
  for (const std::string s : {"H\nx", "H\r\nx", "H\rx", "H\u2028x"}) {
    SCOPED_TRACE(s);
    const auto g = text(s);
    EXPECT_NEAR(g->boundingBox().max.y, oneLine + font.lineHeight(), 1e-3);
    // "H" is on the upper line, the lower line holds only the lower-case "x".
    const float split = static_cast<float>(-font.descender() + font.lineHeight());
    // The split is the upper baseline, where the feet of the "H" stand. Lowering the limit by 0.01
    // keeps those vertices out of the lower line's ink.
    const auto lower = ink(*g, split - 0.01f), all = ink(*g);
    EXPECT_NEAR(lower.max.y - lower.min.y, width("x") > 0 ? ink(*text("x")).extent().y : 0, 1e-3);
    // The ink top of a lone "H" is measured from the box's bottom, so the descender part is taken
    // off before the height is added to the upper baseline.
    EXPECT_NEAR(all.max.y, split + ink(*text("H")).max.y - (-font.descender()), 1e-3);
  }
  // The empty middle line still takes a full line height, so two breaks add two.
  EXPECT_NEAR(text("a\n\nb")->boundingBox().max.y, oneLine + 2 * font.lineHeight(), 1e-3);
}

TEST(Text, LinesAlignWithinTheWidestLine) {
  const double wide = width("WWWW"), narrow = width("i");
  // The ink of "i" begins a little to the right of where its line starts, so this gap is added to
  // each expected line start.
  const double inkLeft = ink(*text("i")).min.x;
  struct Case {
    TextAlignment alignment;
    double lineStart;
  };
  for (const Case c :
       {Case{TextAlignment::left, 0}, Case{TextAlignment::center, (wide - narrow) / 2},
        Case{TextAlignment::right, wide - narrow}}) {
    const auto g = text("WWWW\ni", 0, c.alignment);
    EXPECT_NEAR(g->boundingBox().max.x, wide, 1e-3);
    // The upper baseline is one line height plus the descent above the origin, so a limit of 0.9
    // line heights leaves out the "W" vertices and keeps the lower line's left edge.
    const auto lastLine = ink(*g, static_cast<float>(bold12().lineHeight() * 0.9));
    EXPECT_NEAR(lastLine.min.x, c.lineStart + inkLeft, 1e-3);
  }
}

TEST(Text, KerningTightensPairs) {
  const Font font = bold12();
  const double av = width("AV"), apart = width("A") + width("V");
  EXPECT_LT(av, apart - 0.1);  // DejaVu kerns A and V together
  EXPECT_NEAR(width("HH"), 2 * width("H"), 1e-3);
}

TEST(Text, EmptyAndInvisibleTextsAndMissingFonts) {
  const auto empty = text("");
  EXPECT_TRUE(empty->elements().empty());
  EXPECT_FALSE(empty->boundingBox().valid);

  const auto noFont = makeText({.string = "Plate"});
  EXPECT_TRUE(noFont->elements().empty());
  EXPECT_FALSE(noFont->boundingBox().valid);

  // Four characters, with the tab advancing as far as one space. Unlike the empty string,
  // invisible text keeps a valid box, including its depth: 1 / 2 = 0.5 in z.
  const auto spaces = text("  \t ", 1);
  EXPECT_TRUE(spaces->elements().empty());
  EXPECT_NEAR(spaces->boundingBox().max.x, 4 * width(" "), 1e-3);
  EXPECT_NEAR(spaces->boundingBox().max.z, 0.5, 1e-6);
}

TEST(Text, OddCharactersNeverFail) {
  struct Case {
    const char* name;
    std::string string;
    bool drawn;
  };
  // The controls string passes its length because it contains a NUL, at which the plain
  // constructor would stop.
  const Case cases[] = {
      {"invalid UTF-8 shows replacement glyphs", "\xff\xfe\xc0\xaf", true},
      {"truncated sequence", "A\xe2\x82", true},
      {"surrogate", "\xed\xa0\x80", true},
      {"a character no font here has: the missing-glyph box", "\xe4\xb8\xad", true},
      {"controls only", std::string("\x01\x02\x7f\0", 4), false},
      {"accents and symbols", "\xc3\x89t\xc3\xa9 \xe2\x82\xac 5\xc2\xb0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = text(c.string, 0.5);
    EXPECT_EQ(!g->elements().empty(), c.drawn);
  }
  EXPECT_NEAR(width("\xff"), width("\xef\xbf\xbd"), 1e-6);  // one U+FFFD per bad byte
}

TEST(Text, OverlongTextIsCut) {
  const std::string many(kMaxTextCharacters + 5000, 'i');
  EXPECT_NEAR(width(many), kMaxTextCharacters * width("i"), 0.5);
  const Font font = bold12();
  // Line breaks count towards the limit as well. With n of them kept there are n + 1 lines, so the
  // height is one line plus n line heights.
  const auto lines = text(std::string(kMaxTextCharacters + 5000, '\n'));
  EXPECT_NEAR(lines->boundingBox().max.y,
              font.ascender() - font.descender() + kMaxTextCharacters * font.lineHeight(), 1.0);
}

TEST(Text, ManyLabelsReuseTheGlyphCache) {
  clearGlyphCache();
  std::set<char> distinct;
  std::size_t glyphs = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::string label = "Plate " + std::to_string(i);
    distinct.insert(label.begin(), label.end());
    // Each character, spaces included, is one cache lookup. The labels hold 6000 characters of
    // "Plate " and 2890 digits, 8890 in all, with 16 distinct ones, so 16 lookups miss and 8874
    // hit.
    glyphs += label.size();
    ASSERT_FALSE(text(label, 0.15)->elements().empty());
  }
  const auto stats = glyphCacheStatistics();
  EXPECT_EQ(stats.misses, distinct.size());
  EXPECT_EQ(stats.hits, glyphs - distinct.size());
  EXPECT_EQ(stats.entries, distinct.size());
  // Another size or flatness is another glyph.
  makeText({.string = "P", .font = bold12().withSize(13), .flatness = 0.2});
  // "P" is already cached at size 12 and flatness 0.2, so each of these two calls must add exactly
  // one miss.
  makeText({.string = "P", .font = bold12(), .flatness = 0.3});
  EXPECT_EQ(glyphCacheStatistics().misses, distinct.size() + 2);
}

TEST(Text, ThreadsShareFontsAndCache) {
  clearGlyphCache();
  const auto reference = text("Vistaform 3MF & DXF", 0.2);
  const auto count = reference->source(scene::Semantic::vertex)->vectorCount();
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes its own slot without a lock and the
  // storage never moves.
  std::vector<std::int64_t> counts(8);
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      // Clears the cache while other threads may be building text from it; glyphs in use must
      // survive that.
      clearGlyphCache();
      for (int i = 0; i < 20; ++i) {
        const auto font = resolveFont({.size = 12, .weight = FontWeight::bold});
        const auto g = makeText({.string = "Vistaform 3MF & DXF",
                                 .font = font,
                                 .extrusionDepth = 0.2,
                                 .flatness = 0.2});
        counts[t] = g->source(scene::Semantic::vertex)->vectorCount();
      }
    });
  }
  // Joining comes before the counts are read, which makes the threads' writes visible here.
  for (auto& t : threads)
    t.join();
  for (const auto c : counts)
    EXPECT_EQ(c, count);
}

}  // namespace
}  // namespace vf::glyphs
