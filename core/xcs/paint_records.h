#pragma once
// The small values inside every 2D display element of an XCS document: points, the bitmap
// resolution, the fill and outline paints and their word lists. The XS reader decodes Point
// with the same decoder.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/json/decoding.h"

namespace vf::xcs {

enum class PaintType { color };
enum class Cap { square, butt };
enum class Join { miter, bevel };

// "color"; "square", "butt"; "miter", "bevel".
std::string_view toString(PaintType value);
std::string_view toString(Cap value);
std::string_view toString(Join value);
// The case with exactly that text, or none.
std::optional<PaintType> paintTypeFromString(std::string_view text);
std::optional<Cap> capFromString(std::string_view text);
std::optional<Join> joinFromString(std::string_view text);

// An x/y pair: scale factors, skew angles, pivots, line end points.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// The resolution of a bitmap element's picture, in dots per inch.
struct DPI {
  double dpiX = 0;
  double dpiY = 0;
  bool operator==(const DPI&) const = default;
};

struct Fill {
  PaintType paintType = PaintType::color;
  bool visible = false;
  std::int64_t color = 0;  // one integer, as written
  double alpha = 0;
  bool operator==(const Fill&) const = default;
};

struct Stroke {
  PaintType paintType = PaintType::color;
  bool visible = false;
  std::int64_t color = 0;
  double alpha = 0;
  double width = 0;
  Cap cap = Cap::square;
  Join join = Join::miter;
  double miterLimit = 0;
  double alignment = 0;
  bool operator==(const Stroke&) const = default;
};

// Every member is required; the first failing member in the order above is the one reported.
// Throw json::DecodingError.
Point decodePoint(const json::Value& value);
DPI decodeDPI(const json::Value& value);
Fill decodeFill(const json::Value& value);
Stroke decodeStroke(const json::Value& value);
PaintType decodePaintType(const json::Value& value);
Cap decodeCap(const json::Value& value);
Join decodeJoin(const json::Value& value);

}  // namespace vf::xcs
