#pragma once

#include "main_window/StringGridView.h"

#include <QHeaderView>

// The header row of a StringGridView. It is grid row 0, so each caption goes
// through the same draw-cell handler as the data cells and gets the same cell
// lines after it.
class StringGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    // The handler is the view's own member, so a later change reaches here.
    StringGridHeader(const StringGridView::DrawCellHandler& handler, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void drawCellLines(QPainter& painter, const QRect& rect) const;

    const StringGridView::DrawCellHandler& m_drawCell;
};
