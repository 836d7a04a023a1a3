#pragma once

#include "main_window/StringGridView.h"

#include <QStyledItemDelegate>

// Draws a data cell as usual, then hands it to the view's draw-cell handler
// with its grid row number. The view draws the cell lines afterwards.
class StringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The handler is the view's own member, so a later change reaches here.
    StringGridDelegate(const StringGridView::DrawCellHandler& handler, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const StringGridView::DrawCellHandler& m_drawCell;
};
