#pragma once
// The typographic settings of a text element and the font embedded with it. The XCS 2D and 3D
// text elements and the XS text elements decode them with these decoders.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/decoding.h"

namespace vf::xcs {

struct TextStyle {
  double fontSize = 0;  // points
  std::string fontFamily;
  std::string fontSubfamily;  // e.g. "Regular"
  std::string fontSource;
  double letterSpacing = 0;
  double leading = 0;
  std::string align;
  std::optional<double> curveX;
  std::optional<double> curveY;
  bool isUppercase = false;
  std::optional<bool> isWeld;
  std::optional<std::string> direction;
  std::optional<std::string> writingMode;
  std::optional<std::string> textOrientation;
  bool operator==(const TextStyle&) const = default;
};

struct FontData {
  struct FontInfo {
    double unitsPerEm = 0;
    double lineHeight = 0;
    double ascent = 0;
    double descent = 0;
    double capHeight = 0;
    double xHeight = 0;
    double lineGap = 0;
    bool operator==(const FontInfo&) const = default;
  };

  struct GlyphData {
    struct BBox {
      std::optional<double> minX;
      std::optional<double> minY;
      std::optional<double> maxX;
      std::optional<double> maxY;
      bool operator==(const BBox&) const = default;
    };
    std::string dPath;  // the outline as SVG path data
    double advanceWidth = 0;
    double advanceHeight = 0;
    double leftBearing = 0;
    double topBearing = 0;
    BBox bbox;  // required, but may be {}
    bool operator==(const GlyphData&) const = default;
  };

  struct Layout {
    // A line holds nothing: any JSON value is one line, and only the count is kept.
    struct LayoutLines {
      bool operator==(const LayoutLines&) const = default;
    };
    std::string paragraphDirection;
    std::vector<LayoutLines> lines;
    bool operator==(const Layout&) const = default;
  };

  FontInfo fontInfo;
  json::OrderedMap<GlyphData> glyphData;  // keyed by character, in document order
  std::optional<json::OrderedMap<GlyphData>> glyphDataByGid;
  std::optional<Layout> layout;
  bool operator==(const FontData&) const = default;
};

// Members are read in the order of the fields above; the first failure is the one reported.
// One malformed glyph fails the whole FontData. Throw json::DecodingError.
TextStyle decodeTextStyle(const json::Value& value);
FontData decodeFontData(const json::Value& value);
FontData::FontInfo decodeFontInfo(const json::Value& value);
FontData::GlyphData decodeGlyphData(const json::Value& value);
FontData::GlyphData::BBox decodeGlyphBBox(const json::Value& value);
FontData::Layout decodeFontLayout(const json::Value& value);
// Accepts any value, null included.
FontData::Layout::LayoutLines decodeLayoutLines(const json::Value& value);

}  // namespace vf::xcs
