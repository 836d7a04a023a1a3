#pragma once

#include <QTableView>

#include <functional>

namespace yomikura {
class StringGrid;
}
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
class StringGridView : public QTableView
{
    Q_OBJECT

public:
    using DrawCellHandler = std::function<void(QPainter& painter, int col, int row, const QRect& rect)>;

    explicit StringGridView(yomikura::StringGrid& grid, QWidget* parent = nullptr);
    ~StringGridView() override;

    yomikura::StringGrid& grid() const { return m_grid; }

    // Call after the grid's rows or cells changed, so the view shows them.
    // Like a string grid whose row count is set, the view keeps its cursor
    // row and top row by number, clamped to the rows that remain; a grid
    // that gains its first data rows gets the cursor on row 1.
    void gridChanged();

    void setColWidth(int col, int width);
    int colWidth(int col) const;

    // The cursor row, clamped to the data rows and scrolled fully into view.
    // Without data rows setting it does nothing and row() is 0.
    int row() const;
    void setRow(int row);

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

    // Whole-row selection without range selection.
    void setRowSelect(bool on);

    // Called for every cell drawn, header row included, after the view drew
    // the cell itself.
    void setDrawCellHandler(DrawCellHandler handler);

    // Redraws every cell.
    void repaintGrid();

signals:
    // A mouse button pressed anywhere over the cells or the header, with the
    // point in this widget's coordinates.
    void gridMousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point);
    // A double click over the cells; the handler reads the pointer position.
    void gridDoubleClicked();
    // The context menu was asked for over the cells or the header, at a point
    // in global coordinates.
    void gridContextMenuRequested(const QPoint& globalPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int dataRowCount() const;
    int uniformRowHeight() const;
    int colAtViewportX(int x) const;
    int rowAtViewportY(int y) const;
    void moveCursorTo(int gridRow);
    void scrollRowIntoView(int gridRow);
    void keepCursorOnDataRow();
    void forwardHeaderPress(const QMouseEvent& event);
    void setUpLook();
    void setUpEvents();

    yomikura::StringGrid& m_grid;
    StringGridModel* m_model;
    DrawCellHandler m_drawCell;
    // Qt answers a double click outside the cells with a press of its own;
    // that press was already reported.
    bool m_pressReported = false;
};
