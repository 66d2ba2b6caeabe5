/*
 * Shows a Query as a flat table for views: rows and columns come straight from the query's record
 * and field counts, and are zero while the query is gone or inactive. The query's aboutToReset,
 * paired with opened or closed, wraps a model reset, and its valueChanged becomes a dataChanged
 * for that one cell. Captions and masks are stored by upper-case field name, so setting and
 * looking them up ignores the case of the name.
 */
#include <platform/grid/QueryModel.h>

#include <platform/db/Query.h>
#include <platform/i18n/Formatting.h>

namespace platform {

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    // A reset begins when the query announces it and ends when the query opens or closes.
    connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
    connect(query, &Query::opened, this, [this] { endResetModel(); });
    connect(query, &Query::closed, this, [this] { endResetModel(); });
    connect(query, &Query::valueChanged, this, [this](int row, int column) {
        const QModelIndex i = index(row, column);
        Q_EMIT dataChanged(i, i);
    });
}

void QueryModel::setCaption(const QString& field, const QString& caption)
{
    m_captions.insert(field.toUpper(), caption);
    // Views refresh every caption; with no columns there is no range to report.
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void QueryModel::setMask(const QString& field, const QString& mask)
{
    m_masks.insert(field.toUpper(), mask);
}

QString QueryModel::caption(int column) const
{
    if (!m_query || column < 0 || column >= m_query->fieldCount()) return {};
    const QString name = m_query->fieldName(column);
    // Falls back to the field name when no caption was set.
    return m_captions.value(name.toUpper(), name);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for a child level, which a flat table never has.
    return parent.isValid() || !m_query || !m_query->active() ? 0 : m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query || !m_query->active() ? 0 : m_query->fieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query || !m_query->active()) return {};
    const QVariant v = m_query->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Display text is formatted with the field's mask; a field without a mask passes an empty
        // mask to formatValue.
        return formatValue(v, m_masks.value(m_query->fieldName(index.column()).toUpper()));
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const FieldType t = m_query->fieldType(index.column());
        // Integer and float fields align right, every other type left.
        if (t == FieldType::Integer || t == FieldType::Float) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace platform
