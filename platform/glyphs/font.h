#pragma once
// Fonts for text geometry: outline faces found through fontconfig, each match checked to be
// the font asked for, with DejaVu Sans found by its file path as the system font (a
// sandboxed thumbnailer has no fontconfig configuration). Sizes are in scene units per em.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vf::glyphs {

namespace detail {
class FontFace;
}

enum class FontWeight { regular, medium, semibold, bold };

struct FontDescriptor {
  // A family name, or a generic one: "sans-serif" (also "", "sans", "system-ui") is the
  // system font, "monospace" the monospaced system font.
  std::string family = "sans-serif";
  double size = 12;
  FontWeight weight = FontWeight::regular;
  bool monospaced = false;
};

// A face at a size. Metrics are in scene units at that size; y grows upward.
class Font {
 public:
  Font(std::shared_ptr<const detail::FontFace> face, double size);

  double size() const { return size_; }
  const std::string& family() const;
  const std::string& style() const;
  const std::string& postScriptName() const;
  const std::string& filePath() const;

  double ascender() const;
  double descender() const;  // negative below the baseline
  // Baseline-to-baseline distance of consecutive lines.
  double lineHeight() const;
  // Height of flat capitals such as "H".
  double capHeight() const;

  Font withSize(double size) const { return Font(face_, size); }
  const std::shared_ptr<const detail::FontFace>& face() const { return face_; }

 private:
  double scale() const;

  std::shared_ptr<const detail::FontFace> face_;
  double size_;
};

// The font the descriptor names, or the system font of its weight and size when the family
// is unknown. Nothing only when not even the system font can be loaded. A non-positive or
// non-finite size means 12.
std::optional<Font> resolveFont(const FontDescriptor& descriptor);

// DejaVu Sans (DejaVu Sans Mono when monospaced) of the weight nearest to `weight`.
std::optional<Font> systemFont(double size, FontWeight weight = FontWeight::regular,
                               bool monospaced = false);

// The installed font whose PostScript name or full name is exactly `name` (letter case
// ignored), or nothing.
std::optional<Font> fontNamed(std::string_view name, double size);

// The installed font of exactly this family and style (e.g. "Noto Sans", "Bold Italic";
// letter case ignored; an empty style accepts the family's regular face), or nothing.
std::optional<Font> fontWithFace(std::string_view family, std::string_view style, double size);

// A face of a font file (a regular file of at most 64 MiB), or nothing.
std::optional<Font> fontFromFile(const std::string& path, double size, int faceIndex = 0);

}  // namespace vf::glyphs
