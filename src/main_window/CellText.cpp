#include "main_window/CellText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <vector>

namespace CellText {

namespace {

const QChar kEllipsis(0x2026);

// Where the text may be cut: after each character as the reader sees it.
std::vector<qsizetype> cutPositions(const QString& text)
{
    std::vector<qsizetype> positions;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        positions.push_back(at);
    return positions;
}

} // namespace

QRect textArea(const QRect& cell)
{
    return cell.adjusted(kInset, kInset, -kInset, 0);
}

QString fitted(const QString& text, const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest start that fits with the ellipsis; a start is never
    // narrower than a shorter one, so the search can halve.
    const std::vector<qsizetype> positions = cutPositions(text);
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.left(length) + kEllipsis) <= width;
    };
    std::size_t low = 0;
    std::size_t high = positions.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (fits(positions[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype kept = low == 0 ? 0 : positions[low - 1];
    return text.left(kept) + kEllipsis;
}

bool isCut(const QString& text, const QFont& font, const QRect& cell)
{
    return fitted(text, font, textArea(cell).width()) != text;
}

void draw(QPainter& painter, const QRect& cell, const QString& text, const QFont& font)
{
    const QRect area = textArea(cell);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     fitted(text, font, area.width()));
}

} // namespace CellText
