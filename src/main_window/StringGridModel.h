#pragma once

#include "main_window/RowSign.h"

#include <QAbstractTableModel>

#include <memory>

namespace yomikura {
class StringGrid;
}

// The cells of a StringGrid as a table model for StringGridView. Grid row 0
// is the horizontal header; data rows 1..n are model rows 0..n-1. Texts are
// converted from UTF-8 only when asked for, so a grid of tens of thousands of
// rows costs nothing until it is drawn.
//
// Each cell's accessible description is its row's work: author, title and
// subtitle, which both grids keep in columns 1 to 3, and its sign, if any.
// The sign of a data row is asked for with RowSignRole.
//
// The model remembers how many rows it announced, so it never hands the view
// a row that the grid has already dropped: refresh() tells the view what
// changed since.
class StringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RowSignRole = Qt::UserRole + 1;

    explicit StringGridModel(const yomikura::StringGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Brings the announced rows in line with the grid (rows appended or
    // dropped at the end, as the grid grows and shrinks) and marks every cell
    // and caption as changed. Rows that remain keep their selection.
    void refresh();

    // Shared with the other grid's model: both show the same works.
    void setWorkSigns(std::shared_ptr<const WorkSigns> signs);
    RowSign rowSign(int gridRow) const;

    static int gridRow(int modelRow) { return modelRow + 1; }
    static int modelRow(int gridRow) { return gridRow - 1; }

private:
    int gridDataRowCount() const;
    QString cellText(int col, int gridRow) const;
    QString workText(int gridRow) const;

    const yomikura::StringGrid& m_grid;
    std::shared_ptr<const WorkSigns> m_signs;
    int m_rowCount = 0;
    int m_colCount = 0;
};
