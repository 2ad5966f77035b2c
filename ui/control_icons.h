#pragma once
// The control strip's icons, drawn with QPainter paths so they stay crisp at any scale and
// take the palette's foreground colour. The two camera-preset pictures come from the core
// resources when present (used as masks tinted with the foreground) and are drawn here
// otherwise.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace vf::ui {

enum class ControlIcon {
  perspective,      // a receding floor grid
  orthographic,     // a square grid
  fullColor,        // a disc of coloured dots
  monochrome,       // the same disc in the foreground colour
  cameraTopFace,    // a cube with its top face filled
  cameraFrontFace,  // a cube with its front face filled
  home,             // a filled cube
};

// The natural size of the icons, in points.
inline constexpr double kControlIconSize = 16.0;

// Draws the icon centred in `box` in the foreground colour (the full-colour icon keeps its own
// colours).
void paintControlIcon(QPainter& painter, ControlIcon icon, const QRectF& box,
                      const QColor& foreground);

// The resource picture of a camera-preset icon as a mask, or a null image when the resource is
// missing (or the icon has none).
QImage controlIconResource(ControlIcon icon);

}  // namespace vf::ui
