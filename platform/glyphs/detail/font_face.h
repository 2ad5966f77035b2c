#pragma once
// A loaded FreeType face. FreeType faces are not thread-safe, so every access goes through
// the face's own mutex; faces stay loaded for the life of the process, one per file and
// face index.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/glyphs/path.h"
#include "platform/glyphs/tessellation.h"

struct FT_FaceRec_;

namespace vf::glyphs::detail {

// Metrics in font units.
struct FaceMetrics {
  double unitsPerEm = 1000;
  double ascender = 0;
  double descender = 0;
  double lineHeight = 0;
  double capHeight = 0;
};

// A glyph's outline and advance, scaled to scene units.
struct GlyphOutline {
  Path path;
  double advance = 0;
  FillRule fillRule = FillRule::nonZero;
};

class FontFace {
 public:
  // The cached face of the file, loading it on first use; null when the file is not a
  // readable outline font.
  static std::shared_ptr<const FontFace> load(const std::string& path, int index);

  FontFace(FT_FaceRec_* face, std::vector<std::byte> bytes, std::string path);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  std::uint64_t id() const { return id_; }
  const std::string& family() const { return family_; }
  const std::string& style() const { return style_; }
  const std::string& postScriptName() const { return postScriptName_; }
  const std::string& path() const { return path_; }
  const FaceMetrics& metrics() const { return metrics_; }

  // Glyph indices of the code points (0 where the face has none) and, for each glyph, the
  // kerning to add before it from the glyph before it, in font units.
  void mapCodePoints(std::span<const char32_t> codePoints, std::vector<std::uint32_t>& glyphs,
                     std::vector<double>& kerning) const;

  // The glyph's outline and advance at `scale` scene units per font unit.
  std::optional<GlyphOutline> outline(std::uint32_t glyph, double scale) const;

 private:
  FT_FaceRec_* face_;
  std::vector<std::byte> bytes_;  // FreeType reads the font from this memory
  std::string path_;
  std::string family_, style_, postScriptName_;
  FaceMetrics metrics_;
  bool kerning_ = false;
  std::uint64_t id_;
  mutable std::mutex mutex_;
};

}  // namespace vf::glyphs::detail
