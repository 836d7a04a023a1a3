#pragma once

// A StringGridView shown on screen over a grid of its own, sized so that the
// tests have known numbers of rows and pixels to work against.

#include "grid/StringGrid.h"
#include "main_window/StringGridView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QWindow>

#include <memory>

// "見出し<col>" in the header, "行<row>列<col>" in the data rows.
inline QString shownCellText(int col, int row)
{
    return row == 0 ? QStringLiteral("見出し%1").arg(col) : QStringLiteral("行%1列%2").arg(row).arg(col);
}

inline void fillGrid(yomikura::StringGrid& grid, int dataRows)
{
    grid.setRowCount(dataRows + 1);
    for (int row = 0; row <= dataRows; ++row)
        for (int col = 0; col < grid.colCount(); ++col)
            grid.setCell(col, row, shownCellText(col, row).toStdString());
}

// A shown view whose cells area is exactly the given size in rows and pixels,
// so the clamping has known numbers to work against.
class ShownGrid
{
public:
    ShownGrid(int cols, int dataRows, double rowsHigh, int viewportWidth = 400, int colWidth = 100)
        : grid(cols, 1)
    {
        fillGrid(grid, dataRows);
        view = std::make_unique<StringGridView>(grid);
        for (int col = 0; col < cols; ++col)
            view->setColWidth(col, colWidth);
        view->gridChanged();
        view->resize(viewportWidth + 100, 300);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the grid window was not shown");
        setCellsArea(viewportWidth, static_cast<int>(rowsHigh * rowHeight()));
    }

    int rowHeight() const { return view->verticalHeader()->defaultSectionSize(); }

    void setCellsArea(int width, int height)
    {
        // Twice, as the vertical scroll bar may come or go with the new height.
        for (int pass = 0; pass < 2; ++pass) {
            const QSize frame = view->size() - view->viewport()->size();
            view->resize(frame + QSize(width, height));
            QCoreApplication::processEvents();
        }
        if (view->viewport()->size() != QSize(width, height))
            qFatal("could not size the cells area");
    }

    // Centre of a data cell or of a caption, in the view's own coordinates.
    QPoint cellCentre(int col, int row) const
    {
        if (row == 0) {
            QHeaderView* header = view->horizontalHeader();
            const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
            return header->viewport()->mapTo(view.get(), QPoint(x, header->height() / 2));
        }
        return view->viewport()->mapTo(view.get(), cellRect(col, row).center());
    }

    // A data cell's rectangle in viewport coordinates.
    QRect cellRect(int col, int row) const { return view->visualRect(view->model()->index(row - 1, col)); }

    // Gives the view the keyboard focus in an active window.
    void focus()
    {
        view->activateWindow();
        if (!QTest::qWaitForWindowActive(view.get()))
            qFatal("the grid window did not become active");
        view->setFocus(Qt::OtherFocusReason);
        if (!view->hasFocus())
            qFatal("the grid did not take the focus");
    }

    QWindow* window() const { return view->windowHandle(); }

    yomikura::StringGrid grid;
    std::unique_ptr<StringGridView> view;
};
