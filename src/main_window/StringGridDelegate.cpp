#include "main_window/StringGridDelegate.h"

#include "main_window/StringGridModel.h"

#include <QPainter>

StringGridDelegate::StringGridDelegate(const StringGridView::DrawCellHandler& handler, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_drawCell(handler)
{
}

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_drawCell)
        return;
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    m_drawCell(*painter, index.column(), StringGridModel::gridRow(index.row()), option.rect);
    painter->restore();
}
