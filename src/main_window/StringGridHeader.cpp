#include "main_window/StringGridHeader.h"

#include "main_window/CellText.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

StringGridHeader::StringGridHeader(const StringGridView::DrawCellHandler& handler, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_drawCell(handler)
{
}

void StringGridHeader::setSortMark(int col, bool descending)
{
    m_sortColumn = col;
    m_sortDescending = descending;
    viewport()->update();
}

void StringGridHeader::clearSortMark()
{
    setSortMark(-1, false);
}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (m_drawCell)
        QHeaderView::paintSection(painter, rect, logicalIndex);
    else
        paintStyledCaption(*painter, rect, logicalIndex);
    painter->save();
    // The base class hands the painter back clipped to nothing when it came
    // without a clip; the caption cell is what may be drawn on.
    painter->setClipRect(rect);
    if (m_drawCell) {
        m_drawCell(*painter, logicalIndex, 0, rect);
        painter->restore();
        painter->save();
        painter->setClipRect(rect);
        drawCellLines(*painter, rect);
    }
    if (logicalIndex == m_sortColumn)
        drawSortMark(*painter, rect);
    painter->restore();
}

// The style's section, with the caption placed and cut as every cell's text
// is (the style would centre it and cut it its own way), so the captions of
// both grids read alike and a caption's tooltip shows exactly when it is cut.
void StringGridHeader::paintStyledCaption(QPainter& painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QString caption = option.text;
    option.text.clear();
    painter.save();
    style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    painter.setClipRect(rect);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    CellText::draw(painter, rect, caption, font());
    painter.restore();
}

// The handler paints over the style's section frame, so the caption cell
// gets the table's own lines back, on the same edges as a data cell.
void StringGridHeader::drawCellLines(QPainter& painter, const QRect& rect) const
{
    QStyleOption option;
    option.initFrom(this);
    const auto colour = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.setPen(QColor::fromRgba(colour));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// At the right end of the caption cell, over whatever text reaches there.
void StringGridHeader::drawSortMark(QPainter& painter, const QRect& rect) const
{
    QStyleOptionHeader option;
    option.initFrom(this);
    const int size = std::min(rect.height(), style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, this));
    option.rect = QRect(rect.right() - size - 2, rect.top() + (rect.height() - size) / 2, size, size);
    // Qt's own header shows an ascending sort with SortDown.
    option.sortIndicator = m_sortDescending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter, this);
}
