#pragma once
// The text styles and label colours the control strip and the information panels share,
// derived from the widget's palette so they follow the light and dark looks.

#include <QColor>
#include <QFont>
#include <QPalette>

namespace vf::ui {

// The small text of panel rows (a step below the application font) and of section titles
// (two steps below).
QFont captionFont();
QFont caption2Font();

// The hierarchical label colours: the palette's window text at decreasing strength.
QColor primaryLabelColor(const QPalette& palette);     // 0.85
QColor secondaryLabelColor(const QPalette& palette);   // 0.5
QColor quaternaryLabelColor(const QPalette& palette);  // 0.1
// The window text colour itself at an opacity.
QColor labelColor(const QPalette& palette, double opacity);

}  // namespace vf::ui
