/*
 * Finds a face by family, style or name through fontconfig and opens it with FontFace::load. Each
 * lookup builds a key and goes through cached(), which holds one mutex while it checks the
 * remembered answers and, on a miss, runs the search. Searches by family and weight take
 * fontconfig's closest match and check it; searches by name or style list the matching faces and
 * try them in a fixed order. The system face can also come from DejaVu files in known directories,
 * so it does not depend on fontconfig alone.
 */
#include "platform/glyphs/detail/font_lookup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace vf::glyphs::detail {
namespace {

struct FaceLocation {
  std::string path;
  int index = 0;
};

struct Candidate {
  FaceLocation location;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

constexpr std::array kFontDirectories{
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/dejavu/",
    "/usr/share/fonts/TTF/",
    "/usr/share/fonts/dejavu-sans-fonts/",
    "/usr/share/fonts/dejavu-sans-mono-fonts/",
    "/usr/local/share/fonts/",
};

std::mutex& lookupMutex() {
  static std::mutex mutex;
  return mutex;
}

bool fontconfigEnabled = true;                                   // guarded by lookupMutex
std::map<std::string, std::shared_ptr<const FontFace>> answers;  // guarded by lookupMutex

FcConfig* fontconfig() {
  if (!fontconfigEnabled) return nullptr;
  // Loaded at the first lookup that finds fontconfig enabled, then kept. Switching it off and on
  // again reuses the same configuration.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

// A string_view need not end in a null byte, so the text is copied to `storage`, which must stay
// unchanged while the pointer is in use.
const FcChar8* fc(std::string_view text, std::string& storage) {
  storage.assign(text);
  return reinterpret_cast<const FcChar8*>(storage.c_str());
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Changes ASCII letters only. Bytes of longer UTF-8 sequences pass through untouched, so
    // accented letters still compare by case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool hasString(FcPattern* pattern, const char* object, std::string_view wanted) {
  const std::string want = lower(wanted);
  FcChar8* value = nullptr;
  // A pattern can hold several values for one object, such as a family name in several languages,
  // so each is tried until the index runs out.
  for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
    if (lower(reinterpret_cast<const char*>(value)) == want) return true;
  }
  return false;
}

std::optional<Candidate> candidateOf(FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  Candidate c;
  c.location.path = reinterpret_cast<const char*>(file);
  // A property the pattern lacks leaves the default in place, so a face without a weight or slant
  // counts as regular and upright.
  FcPatternGetInteger(pattern, FC_INDEX, 0, &c.location.index);
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &c.weight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &c.slant);
  return c;
}

int fcWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::regular:
      return FC_WEIGHT_REGULAR;
    case FontWeight::medium:
      return FC_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return FC_WEIGHT_DEMIBOLD;
    case FontWeight::bold:
      return FC_WEIGHT_BOLD;
  }
  return FC_WEIGHT_REGULAR;
}

bool isBold(FontWeight weight) {
  return weight == FontWeight::semibold || weight == FontWeight::bold;
}

// fontconfig's best match for the family, accepted only when it is that family and, when
// asked, as bold as requested.
std::optional<FaceLocation> matchFamily(std::string_view family, FontWeight weight, bool monospaced,
                                        bool requireWeight) {
  FcConfig* config = fontconfig();
  if (config == nullptr) return std::nullopt;
  std::string storage;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, fc(family, storage));
  FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (monospaced) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  // FcFontMatch expects the configuration's rules and then the defaults to have been applied to
  // the pattern.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FaceLocation> found;
  // fontconfig answers with its closest font even when the family is not installed. This check
  // turns such a substitute into "not found".
  if (hasString(match, FC_FAMILY, family)) {
    if (auto c = candidateOf(match)) {
      const bool bold = c->weight >= FC_WEIGHT_DEMIBOLD;
      // Weights are compared in two groups, split at demibold. A bold request refuses a regular
      // face and a regular request refuses a bold one, while medium and regular count as the same.
      if (!requireWeight || bold == isBold(weight)) found = c->location;
    }
  }
  // `found` holds its own copy of the path, so the pattern can go.
  FcPatternDestroy(match);
  return found;
}

// Every scalable face whose `object` is `value` (fontconfig compares without letter case).
std::vector<Candidate> listFaces(const char* object, std::string_view value,
                                 const char* object2 = nullptr, std::string_view value2 = {}) {
  std::vector<Candidate> faces;
  FcConfig* config = fontconfig();
  if (config == nullptr) return faces;
  std::string storage, storage2;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, object, fc(value, storage));
  if (object2 != nullptr) FcPatternAddString(pattern, object2, fc(value2, storage2));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The listing returns only the properties named here. The checks below read family, style and
  // both names, so dropping one would make its search reject every face.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_FAMILY,
                                          FC_STYLE, FC_POSTSCRIPT_NAME, FC_FULLNAME, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (set == nullptr) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    // Check again ourselves rather than trust the listing's comparison rules.
    if (!hasString(font, object, value)) continue;
    if (object2 != nullptr && !hasString(font, object2, value2)) continue;
    if (auto c = candidateOf(font)) faces.push_back(std::move(*c));
  }
  FcFontSetDestroy(set);
  // Upright regular faces first; the path orders the rest so answers are repeatable.
  std::sort(faces.begin(), faces.end(), [](const Candidate& a, const Candidate& b) {
    // False sorts before true, so upright faces lead. Then comes the distance from regular (80):
    // medium (100) is 20 away and goes before light (50), which is 30 away.
    const auto rank = [](const Candidate& c) {
      return std::make_tuple(c.slant != FC_SLANT_ROMAN, std::abs(c.weight - FC_WEIGHT_REGULAR),
                             c.location.path, c.location.index);
    };
    return rank(a) < rank(b);
  });
  return faces;
}

std::shared_ptr<const FontFace> loadFirst(const std::vector<Candidate>& candidates) {
  for (const Candidate& c : candidates) {
    // A listed file that cannot be opened is passed over for the next candidate.
    if (auto face = FontFace::load(c.location.path, c.location.index)) return face;
  }
  return nullptr;
}

std::shared_ptr<const FontFace> load(const std::optional<FaceLocation>& location) {
  return location ? FontFace::load(location->path, location->index) : nullptr;
}

std::shared_ptr<const FontFace> loadDejaVuFile(FontWeight weight, bool monospaced) {
  // Semibold shares the bold file and medium the plain one: semibold monospaced gives
  // DejaVuSansMono-Bold.ttf.
  const std::string file = std::string(monospaced ? "DejaVuSansMono" : "DejaVuSans") +
                           (isBold(weight) ? "-Bold" : "") + ".ttf";
  for (const char* directory : kFontDirectories) {
    if (auto face = FontFace::load(std::string(directory) + file, 0)) return face;
  }
  return nullptr;
}

// The cached answer for `key`, computing it once (under the lookup lock, which also keeps
// fontconfig single-threaded).
template <typename Find>
std::shared_ptr<const FontFace> cached(const std::string& key, Find find) {
  const std::lock_guard lock(lookupMutex());
  if (const auto found = answers.find(key); found != answers.end()) return found->second;
  // Runs with the lookup mutex held, so `find` must not call a public lookup, which would lock it
  // again. A null answer is remembered too, until setFontconfigEnabled() clears the map.
  auto face = find();
  answers.emplace(key, face);
  return face;
}

std::string keyOf(char kind, std::string_view a, std::string_view b, int c) {
  std::string key(1, kind);
  // The null bytes keep the parts apart: without them, "ab" with "c" and "a" with "bc" would share
  // a key. `kind` separates the lookup functions.
  key.append(a).push_back('\0');
  key.append(b).push_back('\0');
  key.append(std::to_string(c));
  return key;
}

}  // namespace

std::shared_ptr<const FontFace> findSystemFace(FontWeight weight, bool monospaced) {
  // Doubling leaves the lowest bit for the monospaced flag: a weight value of 3 gives 6 or 7.
  const int code = static_cast<int>(weight) * 2 + (monospaced ? 1 : 0);
  return cached(keyOf('s', {}, {}, code), [&] {
    const std::string_view family = monospaced ? "DejaVu Sans Mono" : "DejaVu Sans";
    // The right weight counts for more than the source: a bold file from the fixed directories is
    // tried before a match from fontconfig in the wrong weight. The regular file is the last
    // resort.
    if (auto face = load(matchFamily(family, weight, monospaced, true))) return face;
    if (auto face = loadDejaVuFile(weight, monospaced)) return face;
    if (auto face = load(matchFamily(family, weight, monospaced, false))) return face;
    return loadDejaVuFile(FontWeight::regular, monospaced);
  });
}

std::shared_ptr<const FontFace> findFamilyFace(std::string_view family, FontWeight weight,
                                               bool monospaced) {
  const int code = static_cast<int>(weight) * 2 + (monospaced ? 1 : 0);
  // The weight is a wish here: the family in another weight is still accepted, but another family
  // is not.
  return cached(keyOf('f', family, {}, code),
                [&] { return load(matchFamily(family, weight, monospaced, false)); });
}

std::shared_ptr<const FontFace> findNamedFace(std::string_view name) {
  return cached(keyOf('n', name, {}, 0), [&] {
    // Full names are searched only when no face with this PostScript name could be opened.
    if (auto face = loadFirst(listFaces(FC_POSTSCRIPT_NAME, name))) return face;
    return loadFirst(listFaces(FC_FULLNAME, name));
  });
}

std::shared_ptr<const FontFace> findStyledFace(std::string_view family, std::string_view style) {
  return cached(keyOf('t', family, style, 0), [&] {
    // Without a style the sort order decides, giving the upright face nearest to regular that
    // opens.
    if (style.empty()) return loadFirst(listFaces(FC_FAMILY, family));
    return loadFirst(listFaces(FC_FAMILY, family, FC_STYLE, style));
  });
}

void setFontconfigEnabled(bool enabled) {
  // One lock covers the switch and the clearing, so a search under way cannot store an answer from
  // the old setting afterwards.
  const std::lock_guard lock(lookupMutex());
  fontconfigEnabled = enabled;
  answers.clear();
}

}  // namespace vf::glyphs::detail
