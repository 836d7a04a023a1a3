#pragma once

#include "main_window/StringGridView.h"

#include <QHeaderView>

// The header row of a StringGridView. It is grid row 0, so each caption goes
// through the same draw-cell handler as the data cells and gets the same cell
// lines after it; without a handler a caption is drawn in the style's look,
// its text placed and cut as a cell's. The column the list is sorted by, if any, shows the
// style's sort arrow on top.
class StringGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    // The handler is the view's own member, so a later change reaches here.
    StringGridHeader(const StringGridView::DrawCellHandler& handler, QWidget* parent);

    // The header keeps its own sort mark rather than QHeaderView's, which
    // flips by itself on every click; here the window says how it sorted.
    void setSortMark(int col, bool descending);
    void clearSortMark();
    int sortMarkColumn() const { return m_sortColumn; }
    bool sortMarkDescending() const { return m_sortDescending; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void paintStyledCaption(QPainter& painter, const QRect& rect, int logicalIndex) const;
    void drawCellLines(QPainter& painter, const QRect& rect) const;
    void drawSortMark(QPainter& painter, const QRect& rect) const;

    const StringGridView::DrawCellHandler& m_drawCell;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};
