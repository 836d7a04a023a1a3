/*
 * Keeps the Qt selection equal to the rows given to showRows and turns every other select call
 * into toggle requests. showRows sets m_showing while it calls the base select, so the override
 * passes that one call straight through. Any other call compares the current row set with the set
 * the request would leave. It emits rowToggleRequested for each row that differs and leaves the
 * selection as it is.
 */
#include "main_window/GridSelectionModel.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>
#include <vector>

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

void GridSelectionModel::showRows(const std::set<int>& modelRows)
{
    const int rows = model()->rowCount();
    const int lastCol = model()->columnCount() - 1;
    // Consecutive rows make one range, so marking a whole list stays cheap.
    QItemSelection selection;
    // lower_bound(0) skips negative rows, and because the set is sorted, the first row at or past
    // rowCount ends the loop. For example, {2,3,4,7} gives the ranges 2–4 and 7.
    auto row = modelRows.lower_bound(0);
    while (row != modelRows.end() && *row < rows) {
        const int first = *row;
        int last = first;
        while (++row != modelRows.end() && *row == last + 1 && *row < rows)
            last = *row;
        selection.select(model()->index(first, 0), model()->index(last, lastCol));
    }
    // The rollback puts m_showing back when the function leaves, also by an exception.
    const QScopedValueRollback showing(m_showing, true);
    QItemSelectionModel::select(selection, ClearAndSelect | Rows);
}

void GridSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (m_showing) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // NoUpdate asks for no change, so no row is toggled.
    if (command == NoUpdate)
        return;
    const std::set<int> current = selectedRowSet();
    const std::set<int> requested = requestedRows(selection, command);
    std::vector<int> changed;
    // For example, current {1,2} and requested {2,5} give changed {1,5}, which is two toggle
    // requests.
    std::set_symmetric_difference(current.begin(), current.end(), requested.begin(), requested.end(),
                                  std::back_inserter(changed));
    for (const int row : changed)
        emit rowToggleRequested(row);
}

std::set<int> GridSelectionModel::selectedRowSet() const
{
    std::set<int> rows;
    for (const QItemSelectionRange& range : QItemSelectionModel::selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    return rows;
}

// The rows that the request would leave selected, were it carried out.
std::set<int> GridSelectionModel::requestedRows(const QItemSelection& selection,
                                                QItemSelectionModel::SelectionFlags command) const
{
    // Without Clear, the request starts from the rows now selected. Toggle is tested before Select
    // and Deselect, so a command with Toggle and Select flips rows rather than adding them.
    std::set<int> rows = command.testFlag(Clear) ? std::set<int>() : selectedRowSet();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (command.testFlag(Toggle)) {
                if (rows.erase(row) == 0)
                    rows.insert(row);
            } else if (command.testFlag(Select)) {
                rows.insert(row);
            } else if (command.testFlag(Deselect)) {
                rows.erase(row);
            }
        }
    }
    return rows;
}
