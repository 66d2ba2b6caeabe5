#include <data/AliasBanco.h>
#include <data/quality/CamposCodigoSQL.h>

#include <platform/db/Query.h>

namespace CamposCodigoSQL {

namespace {

// The first row of a one-row description query with the code bound to :CHAVE.
std::optional<DescricaoCodigo> descricao(const QString& sql, qint64 codigo)
{
    platform::Query q(nullptr, AliasBanco);
    q.setText(sql);
    q.paramByName(QStringLiteral("CHAVE")).setInteger(codigo);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DescricaoCodigo d;
    d.descricao = q.fieldValue(QStringLiteral("DESCRICAO"));
    if (q.fieldIndex(QStringLiteral("SEQUENCIAL")) >= 0)
        d.sequencial = q.asInteger(QStringLiteral("SEQUENCIAL"));
    return d;
}

// The kind of a motive as the database keeps it; one of two fixed letters.
QString tipoMotivo(Operacao tipo)
{
    return QStringLiteral("'") + QLatin1String(LetraOperacao(tipo)) + QStringLiteral("'");
}

} // namespace

std::optional<DescricaoCodigo> SetorAtivo(qint64 codigo)
{
    return descricao(QStringLiteral("SELECT S.DESCRICAO, S.ID_SETOR_INDUSTRIA SEQUENCIAL "
                                    "FROM KELDA_PCP.SETOR_INDUSTRIA S "
                                    "WHERE S.ATIVO = 1 AND S.CODIGO_SETOR = :CHAVE"),
                     codigo);
}

QString ListaSetoresAtivos()
{
    return QStringLiteral("SELECT S.CODIGO_SETOR \"Código\", S.DESCRICAO \"Descrição\" "
                          "FROM KELDA_PCP.SETOR_INDUSTRIA S WHERE S.ATIVO = 1 ORDER BY S.CODIGO_SETOR");
}

std::optional<DescricaoCodigo> MotivoAtivo(Operacao tipo, qint64 codigo)
{
    return descricao(QStringLiteral("SELECT M.DESCRICAO, M.ID_MOTIVO_BLOQUEIO SEQUENCIAL "
                                    "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 "
                                    "AND M.TIPO = %1 AND M.CODIGO_MOTIVO_BLOQUEIO = :CHAVE")
                         .arg(tipoMotivo(tipo)),
                     codigo);
}

QString ListaMotivosAtivos(Operacao tipo)
{
    return QStringLiteral("SELECT M.CODIGO_MOTIVO_BLOQUEIO \"Código\", M.DESCRICAO \"Descrição\" "
                          "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 AND M.TIPO = %1 "
                          "ORDER BY M.CODIGO_MOTIVO_BLOQUEIO")
        .arg(tipoMotivo(tipo));
}

} // namespace CamposCodigoSQL
