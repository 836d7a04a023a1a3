#pragma once

#include <QItemSelectionModel>

#include <set>

// The selection of a StringGridView, which is the rows the window marked and
// nothing else, so that a screen reader announces a row as selected exactly
// when it is marked. Only showRows() changes it. Whatever else asks to
// change it (an accessibility client's select or toggle action on a cell)
// is answered with a toggle request for each row whose state would change;
// the selection itself waits for the marks to come back through showRows().
class GridSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    GridSelectionModel(QAbstractItemModel* model, QObject* parent);

    // Selects exactly these model rows (whole rows); rows outside the model
    // are left out.
    void showRows(const std::set<int>& modelRows);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

signals:
    void rowToggleRequested(int modelRow);

private:
    std::set<int> selectedRowSet() const;
    std::set<int> requestedRows(const QItemSelection& selection,
                                QItemSelectionModel::SelectionFlags command) const;

    bool m_showing = false;
};
