#pragma once

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// The text of one grid cell: one line, starting a little inside the cell's
// top-left corner, and cut with "…" where the column is too narrow for it.
// Drawing and the test for a tooltip go through the same measure, so a
// tooltip shows exactly when the drawn text was cut.
namespace CellText {

// The room kept between the text and the cell's left, top and right edges.
constexpr int kInset = 2;

QRect textArea(const QRect& cell);

// The text whole when it fits the width, else its longest start that fits
// with "…" after it; the cut never splits a character (a surrogate pair, a
// base letter and its marks). Just "…" when not even one character fits.
QString fitted(const QString& text, const QFont& font, int width);

bool isCut(const QString& text, const QFont& font, const QRect& cell);

// In the painter's pen, in the given font.
void draw(QPainter& painter, const QRect& cell, const QString& text, const QFont& font);

} // namespace CellText
