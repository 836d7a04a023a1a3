#pragma once

#include "main_window/StringGridView.h"

#include <QStyledItemDelegate>

// Draws a data cell's background in the style's look, then hands the cell to
// the view's draw-cell handler with its grid row number; without a handler
// it draws the text itself, cut to its column. No cell gets the selection
// colour: the selection is the window's marks, which the handler paints. The
// cursor cell of a focused view gets a frame on top of whatever was drawn.
// The No cell of a row whose work has a sign gets the sign's mark on top.
// The view draws the cell lines afterwards.
class StringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The handler is the view's own member, so a later change reaches here.
    StringGridDelegate(const StringGridView::DrawCellHandler& handler, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void drawOwnText(QPainter& painter, const QStyleOptionViewItem& look, const QString& text) const;
    static void drawRowSign(QPainter& painter, const QRect& cell, RowSign sign);
    static void drawFocusFrame(QPainter& painter, const QStyleOptionViewItem& option);

    const StringGridView::DrawCellHandler& m_drawCell;
};
