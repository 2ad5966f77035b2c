/*
 * Turns text into glyphs with positions. decodeUtf8 gives code points, splitLines cuts them into
 * cleaned lines, and layoutText sets each line on its own from x = 0, then shifts it to its
 * alignment and baseline. The second pass is needed because the widest line is known only after
 * all are measured. The box has its origin at the bottom left and y grows upward.
 */
#include "platform/glyphs/detail/text_layout.h"

#include <algorithm>

#include "platform/text/unicode.h"

namespace vf::glyphs::detail {
namespace {

bool isLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// The range includes tab, line feed and carriage return, so splitLines has to test for those
// first. U+0085 is dropped here and does not break a line.
bool isDropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

struct Line {
  std::vector<PlacedGlyph> glyphs;
  double width = 0;
};

Line layOutLine(const std::u32string& text, const Font& font, const FontFace* fallback,
                double flatness) {
  Line line;
  if (text.empty()) return line;
  const FontFace& face = *font.face();
  const double kernScale = font.size() / face.metrics().unitsPerEm;
  std::vector<std::uint32_t> glyphs, fallbackGlyphs;
  std::vector<double> kerning, unusedKerning;
  face.mapCodePoints(text, glyphs, kerning);
  // The whole line is mapped again when at least one glyph is 0 (missing), so that index i means
  // the same character in both glyph lists.
  const bool useFallback = fallback != nullptr && fallback != &face &&
                           std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end();
  if (useFallback) fallback->mapCodePoints(text, fallbackGlyphs, unusedKerning);

  double pen = 0;
  line.glyphs.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool fromFallback = useFallback && glyphs[i] == 0 && fallbackGlyphs[i] != 0;
    const FontFace& source = fromFallback ? *fallback : face;
    const std::uint32_t glyph = fromFallback ? fallbackGlyphs[i] : glyphs[i];
    // Kerning comes from the main face in its font units and is applied before the glyph it
    // belongs to. It is skipped for fallback glyphs, whose own kerning is not used either.
    if (!fromFallback) pen += kerning[i] * kernScale;
    auto mesh = glyphMesh(source, glyph, font.size(), flatness);
    // Read before the mesh pointer is moved away below.
    const double advance = mesh->advance;
    line.glyphs.push_back({std::move(mesh), Point2{pen, 0.0}});
    pen += advance;
  }
  line.width = pen;
  return line;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t position = 0; position < text.size();) {
    out.push_back(vf::text::decodeUtf8(text, position));
  }
  return out;
}

std::vector<std::u32string> splitLines(const std::u32string& text) {
  // Starting with one line makes empty text give one empty line, and a trailing break gives an
  // empty last line.
  std::vector<std::u32string> lines(1);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < kMaxTextCharacters; ++i) {
    const char32_t c = text[i];
    if (isLineBreak(c)) {
      // A CR LF pair is one break and counts once towards the limit: "a\r\nb" gives two lines and
      // three kept characters.
      if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      lines.emplace_back();
      ++kept;
    } else if (c == U'\t') {
      lines.back().push_back(U' ');
      ++kept;
    } else if (!isDropped(c)) {
      lines.back().push_back(c);
      ++kept;
    }
  }
  return lines;
}

TextLayout layoutText(const std::vector<std::u32string>& lines, const Font& font,
                      const FontFace* fallback, double flatness, TextAlignment alignment) {
  TextLayout layout;
  std::vector<Line> laidOut;
  laidOut.reserve(lines.size());
  for (const auto& text : lines) {
    laidOut.push_back(layOutLine(text, font, fallback, flatness));
    layout.width = std::max(layout.width, laidOut.back().width);
  }
  const double n = static_cast<double>(laidOut.size());
  // With ascender 10, descender -2 and line height 14, two lines are 12 + 14 = 26 high, with
  // baselines at 16 and 2.
  layout.height = font.ascender() - font.descender() + (n - 1) * font.lineHeight();

  for (std::size_t i = 0; i < laidOut.size(); ++i) {
    Line& line = laidOut[i];
    const double baseline =
        -font.descender() + (n - 1 - static_cast<double>(i)) * font.lineHeight();
    double x = 0;
    if (alignment == TextAlignment::center) x = (layout.width - line.width) / 2;
    if (alignment == TextAlignment::right) x = layout.width - line.width;
    for (PlacedGlyph& g : line.glyphs) {
      g.origin += Point2{x, baseline};
      layout.glyphs.push_back(std::move(g));
    }
  }
  return layout;
}

}  // namespace vf::glyphs::detail
