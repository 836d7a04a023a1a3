#include "main_window/StringGridModel.h"

#include "catalogue/CatalogueColumns.h"
#include "grid/StringGrid.h"

#include <QStringList>

StringGridModel::StringGridModel(const yomikura::StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_rowCount(gridDataRowCount())
    , m_colCount(grid.colCount())
{
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_colCount;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.column(), gridRow(index.row()));
    case Qt::AccessibleDescriptionRole:
        return workText(gridRow(index.row()));
    case RowSignRole:
        return static_cast<int>(rowSign(gridRow(index.row())));
    default:
        return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rowCount ? QVariant(gridRow(section)) : QVariant();
    return cellText(section, 0);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void StringGridModel::refresh()
{
    const int rows = gridDataRowCount();
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows, m_rowCount - 1);
        m_rowCount = rows;
        endRemoveRows();
    }
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_colCount - 1), {Qt::DisplayRole});
    emit headerDataChanged(Qt::Horizontal, 0, m_colCount - 1);
}

int StringGridModel::gridDataRowCount() const
{
    return m_grid.rowCount() - 1;
}

// A reader moving through the cells hears the row's work with each of them,
// not only the cell itself (a work number alone says nothing).
QString StringGridModel::workText(int gridRow) const
{
    namespace Column = yomikura::CatalogueColumn;
    QStringList parts;
    for (const int col : {Column::Author, Column::Title, Column::Subtitle}) {
        const QString text = cellText(col, gridRow);
        if (!text.isEmpty())
            parts.append(text);
    }
    const QString sign = rowSignText(rowSign(gridRow));
    if (!sign.isEmpty())
        parts.append(sign);
    return parts.join(QStringLiteral("、"));
}

void StringGridModel::setWorkSigns(std::shared_ptr<const WorkSigns> signs)
{
    m_signs = std::move(signs);
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_colCount - 1),
                         {Qt::AccessibleDescriptionRole, RowSignRole});
}

// Looked up by the row's work number whenever asked, so a sorted or refilled
// grid never shows a sign on the wrong work.
RowSign StringGridModel::rowSign(int gridRow) const
{
    if (!m_signs || m_signs->empty() || gridRow < 1 || gridRow >= m_grid.rowCount() || m_grid.colCount() == 0)
        return RowSign::None;
    const auto found = m_signs->find(m_grid.cell(0, gridRow));
    return found == m_signs->end() ? RowSign::None : found->second;
}

// The grid may have changed since the rows were last announced; a cell that
// is gone reads as empty instead of throwing in the middle of a paint.
QString StringGridModel::cellText(int col, int gridRow) const
{
    if (col < 0 || col >= m_grid.colCount() || gridRow < 0 || gridRow >= m_grid.rowCount())
        return {};
    const std::string_view text = m_grid.cell(col, gridRow);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
