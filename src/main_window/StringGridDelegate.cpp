#include "main_window/StringGridDelegate.h"

#include "main_window/CellText.h"
#include "main_window/StringGridModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFocusFrameWidth = 2;
constexpr int kSignSize = 9;
const QColor kStoredColour(0x2e, 0x7d, 0x32);
const QColor kUpdatedColour(0xe6, 0x51, 0x00);

} // namespace

StringGridDelegate::StringGridDelegate(const StringGridView::DrawCellHandler& handler, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_drawCell(handler)
{
}

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const bool focused = look.state.testFlag(QStyle::State_HasFocus);
    look.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QString text = look.text;
    look.text.clear();
    // The table has already given a selected row the style's row panel, in
    // the selection colour; the cell's own background goes over it.
    const QPalette::ColorGroup group =
        look.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->fillRect(option.rect, look.palette.brush(group, QPalette::Base));
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);

    if (m_drawCell) {
        painter->save();
        painter->setClipRect(option.rect, Qt::IntersectClip);
        m_drawCell(*painter, index.column(), StringGridModel::gridRow(index.row()), option.rect);
        painter->restore();
    } else {
        drawOwnText(*painter, look, text);
    }
    if (index.column() == 0)
        drawRowSign(*painter, option.rect,
                    static_cast<RowSign>(index.data(StringGridModel::RowSignRole).toInt()));
    if (focused)
        drawFocusFrame(*painter, option);
}

// A small mark in the top-right corner of the No cell, over whatever the
// handler drew and clear of the number's start: a green corner for a stored
// work, an orange diamond for one the library has revised since. Shape as
// well as colour tells them apart.
void StringGridDelegate::drawRowSign(QPainter& painter, const QRect& cell, RowSign sign)
{
    if (sign == RowSign::None)
        return;
    const int size = std::min({kSignSize, cell.width(), cell.height()});
    const QPointF corner(cell.right() + 1, cell.top());
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (sign == RowSign::Stored) {
        painter.setBrush(kStoredColour);
        const QPointF corner3[] = {corner, corner - QPointF(size, 0), corner + QPointF(0, size)};
        painter.drawPolygon(corner3, 3);
    } else {
        painter.setBrush(kUpdatedColour);
        const QPointF middle = corner + QPointF(-size / 2.0 - 1, size / 2.0 + 1);
        const qreal half = size / 2.0;
        const QPointF diamond[] = {middle + QPointF(0, -half), middle + QPointF(half, 0),
                                   middle + QPointF(0, half), middle + QPointF(-half, 0)};
        painter.drawPolygon(diamond, 4);
    }
    painter.restore();
}

void StringGridDelegate::drawOwnText(QPainter& painter, const QStyleOptionViewItem& look,
                                     const QString& text) const
{
    painter.save();
    painter.setClipRect(look.rect, Qt::IntersectClip);
    const QPalette::ColorGroup group =
        look.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter.setPen(look.palette.color(group, QPalette::Text));
    CellText::draw(painter, look.rect, text, look.font);
    painter.restore();
}

// Drawn inside the cell, so the cell lines that come after leave it whole,
// and after the handler, so it shows over a marked row's yellow.
void StringGridDelegate::drawFocusFrame(QPainter& painter, const QStyleOptionViewItem& option)
{
    const QRect& cell = option.rect;
    const QColor colour = option.palette.color(QPalette::Active, QPalette::Highlight);
    const int edge = std::min({kFocusFrameWidth, cell.width(), cell.height()});
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), edge), colour);
    painter.fillRect(QRect(cell.left(), cell.bottom() - edge + 1, cell.width(), edge), colour);
    painter.fillRect(QRect(cell.left(), cell.top(), edge, cell.height()), colour);
    painter.fillRect(QRect(cell.right() - edge + 1, cell.top(), edge, cell.height()), colour);
}
