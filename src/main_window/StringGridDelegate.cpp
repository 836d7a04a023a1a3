#include "main_window/StringGridDelegate.h"

#include "main_window/CellText.h"
#include "main_window/StringGridModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFocusFrameWidth = 2;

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
    if (focused)
        drawFocusFrame(*painter, option);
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
