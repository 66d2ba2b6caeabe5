/*
 * Builds and binds the quality panel's query: one company's blocked labels summarised by block
 * type, sector and motive, with counts, weights and the oldest block date. ConsultaPainelSQL sets
 * the band edges from FaixaIdade::LimiteDias and writes one count column and one weight column per
 * band up to FaixaIdade::Quantidade. PreparaConsultaPainel installs that text only into an empty
 * query and then binds the company and the reference time :AGORA.
 */
#include <data/quality/ConsultaPainel.h>

#include <data/PermissaoEmpresa.h>
#include <platform/db/Query.h>

QString FaixaIdade::Titulo(int faixa)
{
    // Bands 1 to 3 have their own captions. Any other value, band 4 included, gets "Mais de 7
    // dias".
    switch (faixa) {
    case 1:
        return QStringLiteral("Até 1 dia");
    case 2:
        return QStringLiteral("1 a 3 dias");
    case 3:
        return QStringLiteral("3 a 7 dias");
    default:
        return QStringLiteral("Mais de 7 dias");
    }
}

QStringList ConsultaPainelSQL()
{
    QStringList sql{
        // The server's time minus each edge, worked out once and kept (without MATERIALIZED the engine
        // may work them out again on every label).
        QStringLiteral("WITH LIMITE AS MATERIALIZED (SELECT soma_dias(:AGORA, -%1) DIAS_1, soma_dias(:AGORA, "
                       "-%2) DIAS_3, soma_dias(:AGORA, -%3) DIAS_7 FROM DUAL)")
            .arg(FaixaIdade::LimiteDias[0])
            .arg(FaixaIdade::LimiteDias[1])
            .arg(FaixaIdade::LimiteDias[2]),
        QStringLiteral("SELECT P.TIPO_BLOQUEIO,"),
        QStringLiteral("       CASE WHEN P.TIPO_BLOQUEIO = 1 THEN 'Devolução' ELSE 'Produção' END "
                       "DESCRICAO_TIPO,"),
        QStringLiteral("       P.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("       P.CODIGO_SETOR,"),
        QStringLiteral("       P.DESCRICAO_SETOR,"),
        QStringLiteral("       P.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       P.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       P.DESCRICAO_MOTIVO,"),
        QStringLiteral("       COUNT(DISTINCT P.ID_BLOQUEIO_LOTE_ENTRADA) QTDE_BLOQUEIOS,"),
        QStringLiteral("       COUNT(*) QTDE_ETIQUETAS,"),
        QStringLiteral("       SUM(P.PESO) PESO_ETIQUETAS,"),
        QStringLiteral("       MIN(P.DATA_BLOQUEIO) DATA_MAIS_ANTIGA,"),
    };
    // Each band adds two columns, e.g. band 2 gives "SUM(CASE WHEN P.FAIXA = 2 THEN 1 ELSE 0 END)
    // QTDE_FAIXA_2,". The last weight column gets no comma because it ends the select list before
    // FROM. The FAIXA CASE below yields bands 1 to 4.
    for (int f = 1; f <= FaixaIdade::Quantidade; ++f) {
        sql << QStringLiteral("       SUM(CASE WHEN P.FAIXA = %1 THEN 1 ELSE 0 END) QTDE_FAIXA_%1,").arg(f);
        sql << QStringLiteral("       SUM(CASE WHEN P.FAIXA = %1 THEN P.PESO ELSE 0 END) PESO_FAIXA_%1%2")
                   .arg(f)
                   .arg(f < FaixaIdade::Quantidade ? QStringLiteral(",") : QString());
    }
    // Each label is taken through its newest history row, ordered by operation date and then by
    // id. Label and history must both still be blocked, and the block's company must match the
    // bound one and pass PermissaoEmpresa. TIPO_BLOQUEIO is 1 when the block has an occurrence
    // report and 0 otherwise. A missing sector or motive yields nulls, which group together, and a
    // null weight counts as 0.
    sql << QStringList{
        QStringLiteral("  FROM (SELECT B.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("               CASE WHEN B.ID_BOLETIM_OCORRENCIA_DEV IS NULL THEN 0 ELSE 1 END "
                       "TIPO_BLOQUEIO,"),
        QStringLiteral("               H.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("               SETOR.CODIGO_SETOR,"),
        QStringLiteral("               SETOR.DESCRICAO DESCRICAO_SETOR,"),
        QStringLiteral("               H.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.DESCRICAO DESCRICAO_MOTIVO,"),
        QStringLiteral("               COALESCE(LE.PESO, 0) PESO,"),
        QStringLiteral("               B.DATA_BLOQUEIO,"),
        // The bands' edges (see FaixaIdade): a block exactly on an edge is in the younger band.
        QStringLiteral("               CASE WHEN B.DATA_BLOQUEIO >= LIMITE.DIAS_1 THEN 1"),
        QStringLiteral("                    WHEN B.DATA_BLOQUEIO >= LIMITE.DIAS_3 THEN 2"),
        QStringLiteral("                    WHEN B.DATA_BLOQUEIO >= LIMITE.DIAS_7 THEN 3"),
        QStringLiteral("                    ELSE 4 END FAIXA"),
        // Only flagged labels can be held: the partial index of the blocked labels drives the statement.
        QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA LE"),
        QStringLiteral("          JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON "
                       "H.ID_HIST_BLOQUEIO_LOTE_ENTRADA ="),
        QStringLiteral("               (SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM "
                       "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2"),
        QStringLiteral("                 WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
        QStringLiteral("                 ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
                       "DESC LIMIT 1)"),
        QStringLiteral("          JOIN KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B ON B.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "H.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("          LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON SETOR.ID_SETOR_INDUSTRIA = "
                       "H.ID_SETOR_INDUSTRIA"),
        QStringLiteral("          LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON MOTIVO.ID_MOTIVO_BLOQUEIO = "
                       "H.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("         CROSS JOIN LIMITE"),
        QStringLiteral("         WHERE LE.BLOQUEADO = 1"),
        QStringLiteral("           AND LE.CANCELADO = 0"),
        QStringLiteral("           AND H.BLOQUEADO = 1"),
        QStringLiteral("           AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)"),
        QStringLiteral("          ") + PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA")),
        QStringLiteral("       ) P"),
        QStringLiteral(" GROUP BY P.TIPO_BLOQUEIO, P.ID_SETOR_INDUSTRIA, P.CODIGO_SETOR, P.DESCRICAO_SETOR,"),
        QStringLiteral("          P.ID_MOTIVO_BLOQUEIO, P.CODIGO_MOTIVO_BLOQUEIO, P.DESCRICAO_MOTIVO"),
        QStringLiteral(" ORDER BY P.TIPO_BLOQUEIO, P.CODIGO_SETOR, P.CODIGO_MOTIVO_BLOQUEIO, "
                       "P.ID_SETOR_INDUSTRIA, P.ID_MOTIVO_BLOQUEIO"),
    };
    return sql;
}

// A query that already holds SQL keeps it. The company and :AGORA are bound again on every call,
// so each refresh measures the bands from the time in the filter.
void PreparaConsultaPainel(platform::Query& q, const FiltroPainel& f)
{
    if (q.sql().isEmpty()) q.setSql(ConsultaPainelSQL());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(double(f.empresa));
    q.paramByName(QStringLiteral("AGORA")).setDateTime(f.agora);
}
