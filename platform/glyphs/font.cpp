/*
 * Looks up font faces and pairs them with a size. Each lookup function passes its result through
 * fontOf, which turns a null face into an empty optional, so the fonts they return have a face to
 * read. Names and metrics are read from the shared face on each call, with metrics scaled from
 * font units by size over units per em. Only resolveFont falls back to the system font; the other
 * lookups report a failure to the caller.
 */
#include "platform/glyphs/font.h"

#include <cmath>

#include "platform/glyphs/detail/font_face.h"
#include "platform/glyphs/detail/font_lookup.h"

namespace vf::glyphs {
namespace {

constexpr double kDefaultSize = 12;

// NaN, infinities, zero and negative sizes become the default.
double validSize(double size) {
  return std::isfinite(size) && size > 0 ? size : kDefaultSize;
}

// Folds ASCII letters only, whatever the locale. The result serves just to recognise generic
// names; the family lookup gets the descriptor's text unchanged.
std::string trimmedLower(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<Font> fontOf(std::shared_ptr<const detail::FontFace> face, double size) {
  if (!face) return std::nullopt;
  return Font(std::move(face), validSize(size));
}

}  // namespace

// The size is checked here too, because withSize and direct construction do not go through fontOf.
// The face must not be null: the accessors dereference it unchecked.
Font::Font(std::shared_ptr<const detail::FontFace> face, double size)
    : face_(std::move(face)), size_(validSize(size)) {}

const std::string& Font::family() const {
  return face_->family();
}
const std::string& Font::style() const {
  return face_->style();
}
const std::string& Font::postScriptName() const {
  return face_->postScriptName();
}
const std::string& Font::filePath() const {
  return face_->path();
}

// For example, size 12 with 2048 units per em turns an ascender of 1536 units into 9 scene units.
double Font::scale() const {
  return size_ / face_->metrics().unitsPerEm;
}
double Font::ascender() const {
  return face_->metrics().ascender * scale();
}
double Font::descender() const {
  return face_->metrics().descender * scale();
}
double Font::lineHeight() const {
  return face_->metrics().lineHeight * scale();
}
double Font::capHeight() const {
  return face_->metrics().capHeight * scale();
}

std::optional<Font> resolveFont(const FontDescriptor& descriptor) {
  const std::string family = trimmedLower(descriptor.family);
  bool monospaced = descriptor.monospaced;
  const bool generic = family.empty() || family == "sans-serif" || family == "sans" ||
                       family == "system-ui" || family == "monospace";
  // The generic name switches monospacing on even when the descriptor's flag is false.
  if (family == "monospace") monospaced = true;
  if (!generic) {
    if (auto font = fontOf(detail::findFamilyFace(descriptor.family, descriptor.weight, monospaced),
                           descriptor.size)) {
      return font;
    }
  }
  // Reached for generic names and for families not found; the fallback keeps the requested weight
  // and monospacing.
  return systemFont(descriptor.size, descriptor.weight, monospaced);
}

std::optional<Font> systemFont(double size, FontWeight weight, bool monospaced) {
  return fontOf(detail::findSystemFace(weight, monospaced), size);
}

std::optional<Font> fontNamed(std::string_view name, double size) {
  // An empty name is refused before any lookup.
  if (name.empty()) return std::nullopt;
  return fontOf(detail::findNamedFace(name), size);
}

std::optional<Font> fontWithFace(std::string_view family, std::string_view style, double size) {
  if (family.empty()) return std::nullopt;
  return fontOf(detail::findStyledFace(family, style), size);
}

std::optional<Font> fontFromFile(const std::string& path, double size, int faceIndex) {
  return fontOf(detail::FontFace::load(path, faceIndex), size);
}

}  // namespace vf::glyphs
