#include "main_window/StringGridHeader.h"

#include <QPainter>
#include <QStyleOption>

StringGridHeader::StringGridHeader(const StringGridView::DrawCellHandler& handler, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_drawCell(handler)
{
}

void StringGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!m_drawCell)
        return;
    painter->save();
    // The base class hands the painter back clipped to nothing when it came
    // without a clip; the caption cell is what may be drawn on.
    painter->setClipRect(rect);
    m_drawCell(*painter, logicalIndex, 0, rect);
    painter->restore();
    painter->save();
    painter->setClipRect(rect);
    drawCellLines(*painter, rect);
    painter->restore();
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
