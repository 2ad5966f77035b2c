/*
 * Opens scalable fonts through FreeType and reads metrics, glyph indices, kerning and outlines
 * from them. FontFace::load reads the file, opens a face over the bytes in memory and caches the
 * outcome by path and index; the constructor picks a character map and fills in the metrics. Load
 * holds the cache mutex throughout and takes the library mutex inside it to create or destroy a
 * face. Glyph queries take the face's own mutex, since each one changes state inside the FreeType
 * face.
 */
#include "platform/glyphs/detail/font_face.h"

#include <atomic>
#include <map>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/io/read_file.h"

namespace vf::glyphs::detail {
namespace {

constexpr std::uint64_t kMaxFontFileBytes = 64LL << 20;

// The one FreeType library; creating and destroying faces needs its lock.
std::mutex& libraryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Callers hold libraryMutex(). A failed start is remembered as null, and no face can then be
// loaded.
FT_Library library() {
  static FT_Library instance = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return static_cast<FT_Library>(nullptr);
    return lib;
  }();
  return instance;
}

// The whole file, when it is a regular file of acceptable size.
std::optional<std::vector<std::byte>> readFontFile(const std::string& path) {
  try {
    auto bytes = io::readRegularFile(path, kMaxFontFileBytes);
    if (bytes.empty()) return std::nullopt;
    return bytes;
  } catch (const io::FileReadError&) {
    return std::nullopt;
  }
}

// Reaches the callbacks below as FreeType's untyped user pointer. `scale` turns font units into
// scene units: 500 units at 0.01 give 5.
struct OutlineSink {
  Path path;
  double scale;
  Point2 at(const FT_Vector* v) const {
    return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
  }
};

int moveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  // FreeType announces the start of a contour but not its end, so each start closes the contour
  // before it. outline() closes the last one.
  sink->path.close();
  sink->path.moveTo(sink->at(to));
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->path.lineTo(sink->at(to));
  return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->path.quadTo(sink->at(control), sink->at(to));
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->path.cubicTo(sink->at(c1), sink->at(c2), sink->at(to));
  return 0;
}

// The top of "H" for fonts whose tables do not give the cap height.
double measuredCapHeight(FT_Face face, double unitsPerEm) {
  // Loading the glyph overwrites the face's glyph slot. No lock is needed, as this runs from the
  // constructor before the face is shared.
  const FT_UInt glyph = FT_Get_Char_Index(face, 'H');
  if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box{};
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    if (box.yMax > 0) return static_cast<double>(box.yMax);
  }
  return 0.7 * unitsPerEm;
}

std::uint64_t nextFaceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

}  // namespace

std::shared_ptr<const FontFace> FontFace::load(const std::string& path, int index) {
  // Faces live as long as the process, so the cache is never destroyed (nor the faces at exit,
  // when other statics may be gone already).
  static std::mutex cacheMutex;
  static auto& cache = *new std::map<std::pair<std::string, int>, std::shared_ptr<const FontFace>>;
  // Held while the file is read and opened, so two threads asking for the same face load it once.
  const std::lock_guard cacheLock(cacheMutex);
  const auto key = std::make_pair(path, index);
  if (const auto found = cache.find(key); found != cache.end()) return found->second;

  std::shared_ptr<const FontFace> loaded;
  // FreeType takes a negative index as a question about the file, not as a face to open.
  if (index >= 0) {
    if (auto bytes = readFontFile(path)) {
      FT_Face face = nullptr;
      FT_Error error = 1;
      {
        const std::lock_guard lock(libraryMutex());
        if (library() != nullptr) {
          error = FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(bytes->data()),
                                     static_cast<FT_Long>(bytes->size()), index, &face);
        }
      }
      // A bitmap-only face has no outlines to give. It is closed here because no FontFace will own
      // it.
      if (error == 0 && !FT_IS_SCALABLE(face)) {
        const std::lock_guard lock(libraryMutex());
        FT_Done_Face(face);
        error = 1;
      }
      // Moving the vector keeps its buffer at the same address, so the pointer FreeType was given
      // stays valid. The new object now owns the face.
      if (error == 0) loaded = std::make_shared<FontFace>(face, std::move(*bytes), path);
    }
  }
  cache.emplace(key, loaded);  // failures too, so a bad file is read once
  return loaded;
}

FontFace::FontFace(FT_FaceRec_* face, std::vector<std::byte> bytes, std::string path)
    : face_(face), bytes_(std::move(bytes)), path_(std::move(path)), id_(nextFaceId()) {
  // A font without a Unicode map falls back to its first one, and code points are then looked up
  // as that map's own codes.
  if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0 && face_->num_charmaps > 0) {
    FT_Set_Charmap(face_, face_->charmaps[0]);
  }
  family_ = face_->family_name != nullptr ? face_->family_name : "";
  style_ = face_->style_name != nullptr ? face_->style_name : "";
  if (const char* ps = FT_Get_Postscript_Name(face_)) postScriptName_ = ps;
  kerning_ = FT_HAS_KERNING(face_);

  metrics_.unitsPerEm = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
  metrics_.ascender = face_->ascender;
  metrics_.descender = face_->descender;
  // The descender is negative below the baseline: 800 and -200 give a line height of 1000.
  metrics_.lineHeight = face_->height > 0 ? face_->height : face_->ascender - face_->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  // The cap height field exists only from version 2 of this table on.
  if (os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0) {
    metrics_.capHeight = os2->sCapHeight;
  } else {
    metrics_.capHeight = measuredCapHeight(face_, metrics_.unitsPerEm);
  }
}

FontFace::~FontFace() {
  // Members are destroyed after this body, so the face is closed while bytes_ still exists.
  const std::lock_guard lock(libraryMutex());
  FT_Done_Face(face_);
}

void FontFace::mapCodePoints(std::span<const char32_t> codePoints,
                             std::vector<std::uint32_t>& glyphs,
                             std::vector<double>& kerning) const {
  const std::lock_guard lock(mutex_);
  glyphs.clear();
  kerning.clear();
  for (const char32_t c : codePoints) {
    const auto glyph = static_cast<std::uint32_t>(FT_Get_Char_Index(face_, c));
    double kern = 0;
    // Glyph 0 means missing, so a pair with it gets no kerning. Two glyphs whose pair value is -80
    // give kerning {0, -80}.
    if (kerning_ && glyph != 0 && !glyphs.empty() && glyphs.back() != 0) {
      FT_Vector delta{};
      if (FT_Get_Kerning(face_, glyphs.back(), glyph, FT_KERNING_UNSCALED, &delta) == 0) {
        kern = static_cast<double>(delta.x);
      }
    }
    glyphs.push_back(glyph);
    kerning.push_back(kern);
  }
}

std::optional<GlyphOutline> FontFace::outline(std::uint32_t glyph, double scale) const {
  const std::lock_guard lock(mutex_);
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM) != 0) {
    return std::nullopt;
  }
  const FT_GlyphSlot slot = face_->glyph;
  GlyphOutline result;
  result.advance = static_cast<double>(slot->metrics.horiAdvance) * scale;
  // A glyph in another format still answers its advance, with an empty path, so only a glyph that
  // fails to load gives nullopt.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return result;
  if (slot->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) result.fillRule = FillRule::evenOdd;

  OutlineSink sink{Path{}, scale};
  FT_Outline_Funcs funcs{};
  funcs.move_to = &moveTo;
  funcs.line_to = &lineTo;
  funcs.conic_to = &conicTo;
  funcs.cubic_to = &cubicTo;
  if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) != 0) return result;
  sink.path.close();
  result.path = std::move(sink.path);
  return result;
}

}  // namespace vf::glyphs::detail
