#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <platform/db/Query.h>

namespace platform {

// A query's rows as a table for views: one column per field, in the query's order. Captions and
// display masks can be set per field; cells keep their own types under Qt::EditRole.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(Query* query, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    void setCaption(const QString& field, const QString& caption);
    void setMask(const QString& field, const QString& mask);
    QString caption(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPointer<Query> m_query;
    QHash<QString, QString> m_captions; // by upper-case field name
    QHash<QString, QString> m_masks;
};

} // namespace platform
