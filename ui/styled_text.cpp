/*
 * Converts Markdown to the HTML subset that Qt labels draw, and supplies the fonts and colours
 * that go with it. Text is split into paragraphs, each is parsed into styled runs, and the runs
 * are written out as tags; setMarkdownText() puts the result in a label that ignores clicks.
 */
#include "ui/styled_text.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "core/viewer/markdown.h"

namespace vf {
namespace {

QString runsToRichText(const StyledText& text) {
  QString html;
  for (const StyledRun& run : text.runs) {
    // Escaping comes before any tag is added; afterwards it would turn the tags themselves into
    // visible text.
    QString part = QString::fromStdString(run.text).toHtmlEscaped();
    part.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (run.code) part = QStringLiteral("<code>") + part + QStringLiteral("</code>");
    if (run.emphasis) part = QStringLiteral("<i>") + part + QStringLiteral("</i>");
    if (run.strong) part = QStringLiteral("<b>") + part + QStringLiteral("</b>");
    html += part;
  }
  return html;
}

}  // namespace

QString markdownToRichText(const QString& markdown) {
  // A run of blank or whitespace-only lines counts as one break, because \s also matches newlines:
  // "a\n\n\nb" gives two paragraphs.
  static const QRegularExpression paragraphBreak(QStringLiteral("\\n\\s*\\n"));
  QStringList paragraphs;
  for (const QString& paragraph : markdown.split(paragraphBreak))
    paragraphs << runsToRichText(asMarkdown(paragraph.toStdString()));
  return paragraphs.join(QStringLiteral("<br><br>"));
}

void setMarkdownText(QLabel& label, const QString& markdown) {
  label.setTextFormat(Qt::RichText);
  label.setOpenExternalLinks(false);
  label.setTextInteractionFlags(Qt::NoTextInteraction);
  label.setText(markdownToRichText(markdown));
}

QFont textStyleFont(TextStyle style) {
  QFont font;
  // Qt reports -1 for a font sized in pixels, so 10 stands in.
  const double body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  switch (style) {
    case TextStyle::title:
      font.setPointSizeF(body * 22.0 / 13.0);
      break;
    case TextStyle::headline:
      font.setWeight(QFont::DemiBold);
      break;
    case TextStyle::body:
      break;
    case TextStyle::caption:
    case TextStyle::footnote:
      // A body of 13 gives 10; a body of 9 would give 6.9 and is held at 7.5.
      font.setPointSizeF(std::max(body * 10.0 / 13.0, 7.5));
      break;
  }
  return font;
}

QColor secondaryTextColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.55f);
  return color;
}

QColor accentColor(const QPalette& palette) {
  return palette.color(QPalette::Highlight);
}

void styleLabel(QLabel& label, TextStyle style, bool secondary, bool bold) {
  QFont font = textStyleFont(style);
  if (bold) font.setBold(true);
  label.setFont(font);
  if (secondary) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor(palette));
    label.setPalette(palette);
  }
}

}  // namespace vf
