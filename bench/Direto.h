#pragma once

// Statements a benchmark runs straight on its session, beside the module: the plant's facts it needs and
// the set-up and clean-up of its rounds. The text is written once, with :name parameters, for both engines.
#include <platform/db/Session.h>
#include <platform/db/SqlText.h>

#include <QString>
#include <QVariant>
#include <vector>

namespace bench {

inline platform::ResultSet direto(platform::Session& s, const QString& sql,
                                  const std::vector<QVariant>& valores = {})
{
    const platform::ParsedSql p = platform::parseSql(sql);
    return s.execute(s.kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText, valores);
}

// The first column of the first row; null when there is none.
inline QVariant escalar(platform::Session& s, const QString& sql)
{
    const platform::ResultSet rs = direto(s, sql);
    return rs.rowCount() ? rs.at(0, 0) : QVariant();
}

// The sector and the block and unblock motives the benchmarks write with: the plant's first active ones.
struct CatalogoBloqueio
{
    qint64 setor = 0;
    qint64 motivoBloqueio = 0;
    qint64 motivoDesbloqueio = 0;
};

inline CatalogoBloqueio catalogoBloqueio(platform::Session& s)
{
    const auto motivo = [&s](const char* tipo) {
        return escalar(s, QStringLiteral("SELECT MIN(ID_MOTIVO_BLOQUEIO) FROM KELDA_PCP.MOTIVO_BLOQUEIO "
                                         "WHERE ATIVO = 1 AND TIPO = '%1'")
                              .arg(QLatin1String(tipo)))
            .toLongLong();
    };
    return {escalar(s, QStringLiteral(
                           "SELECT MIN(ID_SETOR_INDUSTRIA) FROM KELDA_PCP.SETOR_INDUSTRIA WHERE ATIVO = 1"))
                .toLongLong(),
            motivo("B"), motivo("D")};
}

} // namespace bench
