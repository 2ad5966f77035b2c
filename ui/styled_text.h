#pragma once
// How the application's texts look: inline Markdown (a span between double asterisks is bold)
// as Qt rich text, and the text styles the windows use, relative to the application font.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;

namespace vf {

// Inline Markdown as escaped rich text; paragraphs (texts between empty lines) stay apart by an
// empty line, single line breaks are kept.
QString markdownToRichText(const QString& markdown);

// A label that shows `markdown` as rich text; links are never opened.
void setMarkdownText(QLabel& label, const QString& markdown);

enum class TextStyle { title, headline, body, caption, footnote };

// The style as a font: body is the application font; title is larger and the others smaller,
// in the proportions of the platform the texts were designed on (title 22, headline 13
// semibold, body 13, caption and footnote 10).
QFont textStyleFont(TextStyle style);

// The secondary text colour (the window text at 55 %) and the accent colour (the palette's
// highlight).
QColor secondaryTextColor(const QPalette& palette);
QColor accentColor(const QPalette& palette);

// Sets a label's font and foreground colour.
void styleLabel(QLabel& label, TextStyle style, bool secondary, bool bold = false);

}  // namespace vf
