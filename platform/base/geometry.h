#pragma once
// Two-dimensional value types in points or pixels, as the caller states.

namespace vf {

struct Point {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  constexpr Point origin() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vf
