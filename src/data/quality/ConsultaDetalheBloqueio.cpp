/*
 * Builds, as lists of SQL lines, the three queries the block detail dialogs run: one history row,
 * one open block record, and one return block record with its occurrence report and label counts.
 * The two record queries share one column list and two outer joins on the sector and motive
 * catalogues. Each query leaves its id as a named parameter, and joining the lines and binding the
 * id are left to the caller.
 */
#include <data/quality/ConsultaDetalheBloqueio.h>

namespace {

// "code description" of a catalogue row, empty parts read as empty.
QString Legenda(const QString& codigo, const QString& descricao)
{
    // The code is cast to VARCHAR(20) so that it can be concatenated. COALESCE turns a missing
    // part into an empty string, and TRIM drops the blank left beside it. Code 12 with no
    // description reads '12', and a row with neither reads ''.
    return QStringLiteral("TRIM(COALESCE(CAST(%1 AS VARCHAR(20)), '') || ' ' || COALESCE(%2, ''))")
        .arg(codigo, descricao);
}

// Block record B's columns, with its sector's and motive's, that both record dialogs read.
QStringList ColunasDoRegistro()
{
    // The zero and empty release columns are constants, so no table is read for them. The last
    // entry ends without a comma, so a caller that appends more columns must first add one to it.
    return {
        QStringLiteral("SELECT B.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("       SETOR.CODIGO_SETOR,"),
        QStringLiteral("       SETOR.DESCRICAO DESCRICAO_SETOR,"),
        QStringLiteral("       ") +
            Legenda(QStringLiteral("SETOR.CODIGO_SETOR"), QStringLiteral("SETOR.DESCRICAO")) +
            QStringLiteral(" DESCRICAO_SETOR_BLOQUEADOR,"),
        QStringLiteral("       B.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       MOTIVO.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       MOTIVO.DESCRICAO DESCRICAO_MOTIVO,"),
        QStringLiteral("       ") +
            Legenda(QStringLiteral("MOTIVO.CODIGO_MOTIVO_BLOQUEIO"), QStringLiteral("MOTIVO.DESCRICAO")) +
            QStringLiteral(" DESCRICAO_MOTIVO_BLOQUEADOR,"),
        // The release inputs start empty.
        QStringLiteral("       0 CODIGO_MOTIVO_DESBLOQUEIO,"),
        QStringLiteral("       0 ID_SETOR_INDUSTRIA_DESBLOQUEIO,"),
        QStringLiteral("       0 CODIGO_SETOR_DESBLOQUEIO,"),
        QStringLiteral("       '' DESCRICAO_MOTIVO_DESBLOQUEIO,"),
        QStringLiteral("       '' DESCRICAO_SETOR_DESBLOQUEIO,"),
        QStringLiteral("       B.DATA_BLOQUEIO,"),
        QStringLiteral("       B.USUARIO_BLOQUEIO,"),
        QStringLiteral("       B.NUMERO_DOCUMENTO,"),
        QStringLiteral("       B.OBSERVACAO,"),
        QStringLiteral("       B.PARECER_DESBLOQUEIO,"),
        QStringLiteral("       B.ID_BLOQUEIO_LOTE_ENTRADA"),
    };
}

// Outer joins: a record whose motive or sector row is missing still returns one row, with null
// catalogue columns and empty captions.
QStringList JuncoesDoRegistro()
{
    return {
        QStringLiteral("  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON MOTIVO.ID_MOTIVO_BLOQUEIO = "
                       "B.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON SETOR.ID_SETOR_INDUSTRIA = "
                       "B.ID_SETOR_INDUSTRIA"),
    };
}

} // namespace

// Reads the history row itself rather than its block record, so the text shown comes from
// OBSERVACAO_PARECER. PARECER_DESBLOQUEIO is a null cast to VARCHAR(2000), so the row carries that
// column with a type but reads no table for it.
QStringList ConsultaHistoricoBloqueioSQL()
{
    return {
        QStringLiteral("SELECT HIST.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("       SETOR.CODIGO_SETOR,"),
        QStringLiteral("       SETOR.DESCRICAO DESCRICAO_SETOR,"),
        QStringLiteral("       HIST.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       MOTIVO.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       MOTIVO.DESCRICAO DESCRICAO_MOTIVO,"),
        QStringLiteral("       HIST.DATA_OPERACAO,"),
        QStringLiteral("       HIST.USUARIO,"),
        QStringLiteral("       HIST.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("       HIST.NUMERO_DOCUMENTO,"),
        QStringLiteral("       HIST.OBSERVACAO_PARECER,"),
        QStringLiteral("       HIST.ID_HIST_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("       CAST(NULL AS VARCHAR(2000)) PARECER_DESBLOQUEIO"),
        QStringLiteral("  FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HIST"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON MOTIVO.ID_MOTIVO_BLOQUEIO = "
                       "HIST.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON SETOR.ID_SETOR_INDUSTRIA = "
                       "HIST.ID_SETOR_INDUSTRIA"),
        QStringLiteral(" WHERE HIST.ID_HIST_BLOQUEIO_LOTE_ENTRADA = :id_hist_bloqueio_lote_entrada"),
    };
}

QStringList ConsultaBloqueioAbertoSQL()
{
    // The pieces are appended in the order the SQL needs them: the select list, then FROM and the
    // joins, then the filter.
    QStringList sql = ColunasDoRegistro();
    sql << QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B");
    sql << JuncoesDoRegistro();
    // Only a record without a release date matches, so an id that has been released since it was
    // listed gives an empty result rather than stale inputs.
    sql << QStringLiteral(" WHERE B.DATA_DESBLOQUEIO IS NULL");
    sql << QStringLiteral("   AND B.ID_BLOQUEIO_LOTE_ENTRADA = :id_bloqueio_lote_entrada");
    return sql;
}

QStringList ConsultaBloqueioDevolucaoSQL()
{
    QStringList sql = ColunasDoRegistro();
    // ColunasDoRegistro ends its last column without a comma, and the return columns follow it.
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        QStringLiteral("       B.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral(
            "       CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN 'PENDENTE DE ANÁLISE' ELSE 'ANALISADO' "
            "END SITUACAO_DESCRICAO,"),
        QStringLiteral("       CASE WHEN Q.LIBERADAS = 0 THEN 'Não liberado'"),
        QStringLiteral("            WHEN Q.LIBERADAS <> Q.ETIQUETAS THEN 'Liberado parcial'"),
        QStringLiteral("            ELSE 'Liberado Integral' END RESULTADO,"),
        QStringLiteral("       BO_DEV.CODIGO_CLIENTE,"),
        QStringLiteral("       BO_DEV.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("       BO_DEV.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       BO_DEV.SEQUENCIAL_NOTA_SAIDA,"),
        QStringLiteral("       BO_DEV.ID_ARMAZEM_EXPORTACAO,"),
        QStringLiteral("       BO_DEV.ID_REMESSA_ARMAZENAGEM,"),
        QStringLiteral("       NT.NOTA_ENTRADA,"),
        QStringLiteral("       NT.SERIE,"),
        QStringLiteral("       NT.ESPECIE"),
        QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        QStringLiteral("  JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO_DEV ON BO_DEV.ID_BOLETIM_OCORRENCIA_DEV = "
                       "B.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.NOTA_ENTRADA NT ON NT.SEQUENCIAL_NOTA_ENTRADA = "
                       "BO_DEV.SEQUENCIAL_NOTA_ENTRADA"),
    };
    // The report join is inner, so a block record without an occurrence report gives no row. A
    // missing entry invoice only leaves NT's columns null, and the catalogue joins come after
    // both.
    sql << JuncoesDoRegistro();
    // The counts come from a one-row subquery, so the cross join never multiplies B's row. With 5
    // labels named and 2 of them released, RESULTADO is 'Liberado parcial'. With no history rows,
    // both counts are 0 and it reads 'Não liberado'.
    sql << QStringList{
        // The labels the record's rows name, and those of them released by it, each label once.
        QStringLiteral("  CROSS JOIN (SELECT COUNT(DISTINCT H.ID_LOTE_ENTRADA) ETIQUETAS,"),
        QStringLiteral(
            "                     COUNT(DISTINCT CASE WHEN H.BLOQUEADO = 0 THEN H.ID_LOTE_ENTRADA END) "
            "LIBERADAS"),
        QStringLiteral("                FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("               WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = :id_bloqueio_lote_entrada) Q"),
        QStringLiteral(" WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = :id_bloqueio_lote_entrada"),
    };
    return sql;
}
