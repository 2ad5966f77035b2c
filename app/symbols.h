#pragma once
// The small pictures of the windows (a cube, a filled cube, an eye in a filled circle, a folder
// with a question mark), drawn in code so they follow the palette and scale to any size.

#include <QColor>
#include <QWidget>

namespace vf::app {

enum class Symbol { cube, cubeFill, eyeCircleFill, folderBadgeQuestionmark };

// Draws the symbol into `rect` in `color`.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color);

// A square widget showing one symbol in the accent colour (or a given colour).
class SymbolView : public QWidget {
  Q_OBJECT
 public:
  SymbolView(Symbol symbol, int size, QWidget* parent = nullptr);

  Symbol symbol() const { return symbol_; }
  void setColor(const QColor& color);

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Symbol symbol_;
  int size_;
  QColor color_;
};

}  // namespace vf::app
