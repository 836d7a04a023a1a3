#pragma once

#include "main_window/RowSign.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace yomikura {
class StringGrid;
}
class GridSelectionModel;
class StringGridHeader;
class StringGridModel;

// A grid cell position: grid row 0 is the header row, data rows are 1..n.
struct GridCell
{
    int col = 0;
    int row = 0;
};

// The string grid of the window: a QTableView over a StringGrid that behaves
// as the handlers expect of a string grid. Grid row 0 is drawn as the
// horizontal header and data rows 1..n are model rows 0..n-1, so every row
// number here is a grid row number. The view never owns the StringGrid.
//
// The view's selection is the window's marks (setMarkedRows), so assistive
// technology announces a row as selected exactly when it is marked; clicks,
// drags and keys move the cursor and never select. What the user asks of the
// marks, with keys or an accessibility action, the view passes on as signals
// and leaves to the window.
class StringGridView : public QTableView
{
    Q_OBJECT

public:
    using DrawCellHandler = std::function<void(QPainter& painter, int col, int row, const QRect& rect)>;

    // How a context menu was asked for.
    enum class MenuTrigger
    {
        Pointer,
        Keyboard,
    };
    Q_ENUM(MenuTrigger)

    explicit StringGridView(yomikura::StringGrid& grid, QWidget* parent = nullptr);
    ~StringGridView() override;

    yomikura::StringGrid& grid() const { return m_grid; }

    // Call after the grid's rows or cells changed, so the view shows them.
    // Like a string grid whose row count is set, the view keeps its cursor
    // row and top row by number, clamped to the rows that remain; a grid
    // that gains its first data rows gets the cursor on row 1. Marks stay on
    // their row numbers.
    void gridChanged();

    void setColWidth(int col, int width);
    int colWidth(int col) const;
    // Every column's width, by column. Setting skips absent widths and
    // columns the grid does not have.
    std::vector<int> colWidths() const;
    void setColWidths(const std::vector<std::optional<int>>& widths);

    // The cursor row, clamped to the data rows and scrolled fully into view.
    // Without data rows setting it does nothing and row() is 0.
    int row() const;
    void setRow(int row);
    // The cursor's column, clamped to the columns; the view does not scroll
    // to it (setLeftCol() does that).
    int col() const;
    void setCol(int col);

    // The first data row and first column in view. Setting clamps so that the
    // rows (columns) from there to the end still fill the view.
    int topRow() const;
    void setTopRow(int row);
    int leftCol() const;
    void setLeftCol(int col);

    // The cell under a point given in this widget's coordinates: the header
    // gives row 0, below the last row the last row, right of the last column
    // the last column. Never -1.
    GridCell mouseToCell(const QPoint& point) const;

    // On: the marks are whole rows, several at a time, and a screen reader
    // is told the rows can be selected. Off (the default): nothing can be
    // selected. The cursor is one cell either way.
    void setRowSelect(bool on);

    // The grid rows the window marked; rows beyond the last data row wait
    // until the grid has them. Sets the view's selection without emitting
    // any of the mark signals.
    void setMarkedRows(const std::set<int>& gridRows);
    const std::set<int>& markedRows() const { return m_markedRows; }

    // Called for every cell drawn, header row included, after the view drew
    // the cell's background. The handler draws the text too; drawCellText()
    // draws it as the view itself does.
    void setDrawCellHandler(DrawCellHandler handler);

    // A cell's text on one line, 2 pixels in from its top-left corner, cut
    // with "…" where the column is too narrow; in the painter's pen. A cut
    // text shows whole in a tooltip over its cell.
    static void drawCellText(QPainter& painter, const QRect& cell, const QString& text, const QFont& font);

    // The signs of the works in the grid, drawn in the No cell of each row
    // whose work has one, told in that cell's tooltip and in every cell's
    // accessible description. Both grids may share one set; null for none.
    void setWorkSigns(std::shared_ptr<const WorkSigns> signs);
    RowSign rowSign(int gridRow) const;

    // Redraws every cell.
    void repaintGrid();

    // On: a click on a caption emits headerClicked(). Off by default.
    void setSortableByHeader(bool on);
    // The arrow in the caption of the column the list is sorted by.
    void setSortIndicator(int col, bool descending);
    void clearSortIndicator();

    // Drawn in the middle of the grid's body while it has no data rows, and
    // given to assistive technology as the grid's description; empty for
    // none.
    void setPlaceholderText(const QString& text);

signals:
    // A mouse button pressed anywhere over the cells or the header, with the
    // point in this widget's coordinates.
    void gridMousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point);
    // A double click of the left button over the cells; the handler reads
    // the pointer position.
    void gridDoubleClicked();
    // A context menu is wanted at a point in global coordinates, for a grid
    // row: the row under the pointer for a right-click (0 on the header), the
    // cursor row for Shift+F10 or the Menu key (0 without data rows), with
    // the point on the cursor cell.
    void gridContextMenuRequested(const QPoint& globalPoint, int row, StringGridView::MenuTrigger trigger);

    // Space, or the accessible toggle action on a cell of the row.
    void markToggleRequested(int row);
    // Shift+Space on the cursor row, or Shift+Up/Down after moving it.
    void markRangeRequested(int row);
    // Ctrl+A.
    void markAllRequested();
    // Ctrl+Shift+A.
    void clearMarksRequested();
    void escapePressed();

    // A click on a caption, when sorting by header is on.
    void headerClicked(int col);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    int dataRowCount() const;
    int uniformRowHeight() const;
    int colAtViewportX(int x) const;
    int rowAtViewportY(int y) const;
    void moveCursorTo(int gridRow);
    void moveCursorTo(int gridRow, int col);
    void scrollRowIntoView(int gridRow);
    void keepCursorOnDataRow();
    void showMarks();
    void forwardHeaderPress(const QMouseEvent& event);
    bool handleGridKey(const QKeyEvent& event);
    void toggleCursorMark();
    void markToCursor();
    void markUp();
    void markDown();
    void markWhileMoving(int step);
    void requestAllMarks();
    void requestNoMarks();
    void requestKeyboardMenu();
    void reportEscape();
    QPoint cursorMenuPoint() const;
    bool showCutText(QEvent& event, QWidget& area, const QRect& cell, const QString& text) const;
    bool showCellToolTip(QEvent& event);
    bool showSignToolTip(QEvent& event, const QModelIndex& index) const;
    bool showCaptionToolTip(QEvent& event);
    void setUpLook();
    void setUpEvents();

    yomikura::StringGrid& m_grid;
    StringGridModel* m_model;
    GridSelectionModel* m_selection = nullptr;
    StringGridHeader* m_header;
    DrawCellHandler m_drawCell;
    QString m_placeholderText;
    std::set<int> m_markedRows;
    // Qt answers a double click outside the cells with a press of its own;
    // that press was already reported.
    bool m_pressReported = false;
};
