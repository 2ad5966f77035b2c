/*
 * Lays out the welcome pages as fixed-size widgets owned by the parent they are given. makePage
 * supplies the empty page and its column, and the builders then stack labels and explicit gaps
 * into it. The preview and viewer pages share makeFeaturePage and differ only in symbol, texts,
 * format table and cell alignment, while the greeting has its own layout. Headings and paragraphs
 * are translated and read as Markdown; the entries of the format tables are shown untranslated, as
 * plain text.
 */
#include "app/welcome_pages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/styled_text.h"
#include "app/symbols.h"

namespace vf::app {
namespace {

// Listed in reading order: the grid fills left to right, then down. Static storage keeps the spans
// handed out below valid for the whole run.
constexpr WelcomeFormatEntry kPreviewFormats[] = {
    {".3mf", "3D Models (Bambu, Orca, Prusa)"},
    {".asc", "3D Point Clouds"},
    {".dxf", "DXF Drawings"},
    {".xs", "xTool Studio 2D and 3D content"},
};

constexpr WelcomeFormatEntry kViewerFormats[] = {
    {".3mf", "3D Models (Bambu, Orca, Prusa)"},
    {".stl", "3D STL Meshes"},
    {".obj", "Wavefront OBJ"},
    {".ply", "Polygon Mesh"},
    {".asc", "3D Point Clouds"},
    {".dxf", "DXF Drawings"},
    {".xs", "xTool Studio 2D and 3D content"},
};

constexpr int kMaxGridWidth = 420;

// The context name is the key translations are looked up under, so changing it loses them; text
// with no translation comes back as it is.
QString translated(const char* text) {
  return QCoreApplication::translate("WelcomeView", text);
}

QLabel* markdownLabel(const char* text, TextStyle style, bool secondary, bool bold,
                      QWidget* parent) {
  auto* label = new QLabel(parent);
  // Translated first, then read as Markdown, so a translation must carry its own ** marks to keep
  // the bold parts.
  setMarkdownText(*label, translated(text));
  styleLabel(*label, style, secondary, bold);
  return label;
}

// Wrapped text (and the grid) measure their height at a fixed width: a widget added to a box
// layout with an alignment would get its one-line size hint instead.
void addCentredAtWidth(QVBoxLayout* column, QWidget* widget, int width) {
  widget->setFixedWidth(width);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  // Equal stretches on both sides centre the widget: 440 wide on a page with insets of 24 leaves
  // 560 - 48 - 440 = 72, so 36 each side.
  row->addStretch(1);
  row->addWidget(widget);
  row->addStretch(1);
  column->addLayout(row);
}

// Hands the page's layout back through column; the page owns it, so callers only add to it.
QWidget* makePage(QWidget* parent, int inset, QVBoxLayout*& column) {
  auto* page = new QWidget(parent);
  page->setFixedSize(kWelcomePageWidth, kWelcomePageHeight);
  column = new QVBoxLayout(page);
  column->setContentsMargins(inset, 0, inset, 0);
  // No automatic gaps, so the vertical distances are just those the callers add with addSpacing
  // and addStretch.
  column->setSpacing(0);
  return page;
}

// Two flexible columns, filled row by row; each cell is the extension in bold monospaced
// accent text and the name beside it in the secondary colour.
QWidget* makeFormatGrid(std::span<const WelcomeFormatEntry> entries, Qt::Alignment cellAlignment,
                        QWidget* parent) {
  auto* grid = new QWidget(parent);
  grid->setObjectName(QStringLiteral("formatGrid"));
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setVerticalSpacing(6);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  code.setPointSizeF(textStyleFont(TextStyle::body).pointSizeF());
  code.setBold(true);
  int index = 0;
  for (const WelcomeFormatEntry& entry : entries) {
    auto* cell = new QWidget(grid);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->setAlignment(cellAlignment);
    auto* ext = new QLabel(QString::fromUtf8(entry.ext), cell);
    ext->setObjectName(QStringLiteral("formatExtension"));
    ext->setTextFormat(Qt::PlainText);
    ext->setFont(code);
    QPalette accent = ext->palette();
    accent.setColor(QPalette::WindowText, accentColor(accent));
    ext->setPalette(accent);
    auto* name = new QLabel(QString::fromUtf8(entry.name), cell);
    name->setObjectName(QStringLiteral("formatName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    styleLabel(*name, TextStyle::body, true);
    // Top alignment keeps the extension beside the first line when the name wraps.
    row->addWidget(ext, 0, Qt::AlignTop);
    row->addWidget(name, 1);
    // Index 5 lands in row 2, column 1; with seven entries the last, index 6, stands alone in row
    // 3.
    layout->addWidget(cell, index / 2, index % 2);
    ++index;
  }
  return grid;
}

QWidget* makeFeaturePage(QWidget* parent, Symbol symbol, const char* title, const char* description,
                         std::span<const WelcomeFormatEntry> formats, Qt::Alignment cellAlignment) {
  QVBoxLayout* column = nullptr;
  QWidget* page = makePage(parent, 24, column);
  column->addSpacing(28);
  column->addWidget(new SymbolView(symbol, 52, page), 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(markdownLabel(title, TextStyle::title, false, true, page), 0, Qt::AlignHCenter);
  column->addSpacing(10);
  QLabel* text = markdownLabel(description, TextStyle::body, true, false, page);
  text->setObjectName(QStringLiteral("description"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  addCentredAtWidth(column, text, 440);
  column->addSpacing(20);
  addCentredAtWidth(column, makeFormatGrid(formats, cellAlignment, page), kMaxGridWidth);
  // The page height is fixed, so this stretch takes what is left; longer translations or more
  // formats use it up.
  column->addStretch(1);
  return page;
}

}  // namespace

std::span<const WelcomeFormatEntry> welcomePreviewFormats() {
  return kPreviewFormats;
}

std::span<const WelcomeFormatEntry> welcomeViewerFormats() {
  return kViewerFormats;
}

QWidget* makeGreetingPage(QWidget* parent) {
  QVBoxLayout* column = nullptr;
  QWidget* page = makePage(parent, 40, column);
  // Together with the stretch at the end this centres the content vertically.
  column->addStretch(1);
  auto* icon = new QLabel(page);
  icon->setObjectName(QStringLiteral("applicationIcon"));
  icon->setPixmap(QApplication::windowIcon().pixmap(80, 80));
  icon->setFixedSize(80, 80);
  // The icon may not come in exactly 80 × 80, so the label scales what it gets.
  icon->setScaledContents(true);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  column->addWidget(markdownLabel(welcomeText::greetingTitle, TextStyle::title, false, true, page),
                    0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(
      markdownLabel(welcomeText::greetingThanks, TextStyle::headline, true, false, page), 0,
      Qt::AlignHCenter);
  column->addSpacing(16);
  QLabel* introduction =
      markdownLabel(welcomeText::greetingIntroduction, TextStyle::body, true, false, page);
  introduction->setWordWrap(true);
  introduction->setAlignment(Qt::AlignHCenter);
  addCentredAtWidth(column, introduction, 400);
  column->addStretch(1);
  return page;
}

QWidget* makePreviewPage(QWidget* parent) {
  return makeFeaturePage(parent, Symbol::eyeCircleFill, welcomeText::previewTitle,
                         welcomeText::previewDescription, kPreviewFormats,
                         Qt::AlignTop | Qt::AlignLeading);
}

QWidget* makeViewerPage(QWidget* parent) {
  return makeFeaturePage(parent, Symbol::cubeFill, welcomeText::viewerTitle,
                         welcomeText::viewerDescription, kViewerFormats,
                         Qt::AlignVCenter | Qt::AlignLeading);
}

}  // namespace vf::app
