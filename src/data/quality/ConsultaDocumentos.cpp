/*
 * Builds and prepares the list queries of the block screen's documents and returns tabs, and also
 * builds the block detail queries. Each list query nests an inner query, TMP, assembled from
 * shared fragments: the record's columns, the catalogue joins and the document filter. An outer
 * select over TMP then keeps or computes the columns shown. PreparaConsultaDocumentos and
 * PreparaConsultaDevolucoes install the template when the query has none, switch its optional date
 * section, and bind every filter as a parameter. ComparacaoDoOperador turns the operator's combo
 * text into the comparison value that the document filter receives.
 */
#include <data/quality/ConsultaDocumentos.h>

#include <data/PermissaoEmpresa.h>
#include <data/U_SecoesSQL.h>
#include <platform/db/Query.h>

namespace {

// The document filter shared by both tabs. OPERACAO: 0 contains, 1 starts with, 2 ends with, 3 equals,
// above 3 no condition, negative nothing. The operator's text only ever travels as bound values: as typed
// for the equality, and with its backslash, % and _ escaped for the LIKE forms, so that it is matched
// literally and alike on both databases.
QStringList CondicaoDocumento()
{
    // Each branch is ORed inside one AND group, so this must follow a WHERE that already holds a
    // condition. CAST gives the untyped parameters a type, so that they can be compared and
    // concatenated. For example, 'A_1' typed with operation 0 binds PADRAO_DOCUMENTO as 'A\_1', so
    // the test is LIKE '%A\_1%', and the underscore matches only an underscore.
    return {
        QStringLiteral("           AND ((CAST(:OPERACAO AS INTEGER) = 0"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE ('%' || CAST(:PADRAO_DOCUMENTO AS TEXT) || "
            "'%') ESCAPE '\\')"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 1"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE (CAST(:PADRAO_DOCUMENTO AS TEXT) || '%') "
            "ESCAPE '\\')"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 2"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE ('%' || CAST(:PADRAO_DOCUMENTO AS TEXT)) "
            "ESCAPE '\\')"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 3"),
        QStringLiteral("                 AND B.NUMERO_DOCUMENTO = CAST(:NUMERO_DOCUMENTO AS TEXT))"),
        QStringLiteral("             OR CAST(:OPERACAO AS INTEGER) > 3)"),
    };
}

// The typed text as a LIKE pattern that matches only itself (escape character: backslash).
QString PadraoLiteral(const QString& texto)
{
    // Each backslash, % or _ gets a backslash in front of it, and every other character is copied.
    // '50%_x' becomes '50\%\_x', and an empty text stays empty. The reserve covers only the input
    // length; escaped characters grow the string past it.
    QString p;
    p.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) p += QLatin1Char('\\');
        p += c;
    }
    return p;
}

// The inner query's opening and the block record's columns, with its sector's and motive's, that both
// tabs list.
QStringList ColunasDoBloqueio()
{
    // Starts the derived table TMP, so it must follow the outer select list. SELECIONADO is a
    // constant 0 on every row. Every entry ends with a comma, because both list queries append
    // further columns after it.
    return {
        QStringLiteral("  FROM (SELECT CAST(0 AS INTEGER) SELECIONADO,"),
        QStringLiteral("               B.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("               B.CODIGO_EMPRESA,"),
        QStringLiteral("               B.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("               SETOR.CODIGO_SETOR,"),
        QStringLiteral("               SETOR.DESCRICAO DESCRICAO_SETOR,"),
        QStringLiteral("               B.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.DESCRICAO DESCRICAO_MOTIVO,"),
        QStringLiteral("               B.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("               B.NUMERO_DOCUMENTO,"),
        QStringLiteral("               B.OBSERVACAO,"),
        QStringLiteral("               B.USUARIO_BLOQUEIO,"),
        QStringLiteral("               B.DATA_BLOQUEIO,"),
        QStringLiteral("               B.PARECER_DESBLOQUEIO,"),
        QStringLiteral("               B.USUARIO_DESBLOQUEIO,"),
        QStringLiteral("               B.DATA_DESBLOQUEIO,"),
    };
}

// The sector and motive of block record B.
QStringList JuncoesMotivoSetor()
{
    // Inner joins, unlike those of the detail dialogs: a block whose motive or sector is missing
    // from the catalogues is left out of both tabs.
    return {
        QStringLiteral("          JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON B.ID_MOTIVO_BLOQUEIO = "
                       "MOTIVO.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("          JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON B.ID_SETOR_INDUSTRIA = "
                       "SETOR.ID_SETOR_INDUSTRIA"),
    };
}

// "code description" of a catalogue row, empty parts read as empty.
QString Legenda(const QString& codigo, const QString& descricao)
{
    // Used only by ColunasDoRegistro here. A null code and a null description give an empty
    // caption after TRIM, never a null one.
    return QStringLiteral("TRIM(COALESCE(CAST(%1 AS VARCHAR(20)), '') || ' ' || COALESCE(%2, ''))")
        .arg(codigo, descricao);
}

// Block record B's columns, with its sector's and motive's, that both record dialogs read.
QStringList ColunasDoRegistro()
{
    // The detail queries' select list, opening its own SELECT rather than TMP. Its last column has
    // no comma, which ConsultaBloqueioDevolucaoSQL adds before appending more columns.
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

// Outer joins, so a detail row still reads when its catalogue entries are gone, in contrast to
// JuncoesMotivoSetor.
QStringList JuncoesDoRegistro()
{
    return {
        QStringLiteral("  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON MOTIVO.ID_MOTIVO_BLOQUEIO = "
                       "B.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON SETOR.ID_SETOR_INDUSTRIA = "
                       "B.ID_SETOR_INDUSTRIA"),
    };
}

// The return's documents: its occurrence report's customer, order and invoices (BO_DEV) and the entry
// invoice's number, series and kind (NT).
QStringList ColunasDaDevolucao()
{
    // The last entry has no comma. The returns list adds one to append the customer's columns,
    // while the return detail query follows it directly with FROM.
    return {
        QStringLiteral("               BO_DEV.CODIGO_CLIENTE,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_NOTA_SAIDA,"),
        QStringLiteral("               BO_DEV.ID_ARMAZEM_EXPORTACAO,"),
        QStringLiteral("               BO_DEV.ID_REMESSA_ARMAZENAGEM,"),
        QStringLiteral("               NT.NOTA_ENTRADA,"),
        QStringLiteral("               NT.SERIE,"),
        QStringLiteral("               NT.ESPECIE"),
    };
}

} // namespace

QStringList ConsultaDocumentosSQL()
{
    // The join to the history gives one inner row per history row of a block. DISTINCT TMP.*
    // collapses them into one row per block, which works because every other column is the block's
    // own or a per-block window total.
    QStringList sql{QStringLiteral("SELECT DISTINCT TMP.*")};
    sql << ColunasDoBloqueio();
    // The window totals are taken after the WHERE, so rows of cancelled labels add to neither. For
    // example, a block with three history rows, one for a cancelled 10 kg label and the others for
    // 20 kg and 30 kg, shows QTDE_ETIQUETAS 2 and PESO_ETIQUETAS 50.
    sql << QStringList{
        // Every history row of a block carries the block's totals; the outer DISTINCT keeps one row.
        QStringLiteral(
            "               SUM(LE.PESO) OVER (PARTITION BY B.ID_BLOQUEIO_LOTE_ENTRADA) PESO_ETIQUETAS,"),
        QStringLiteral("               COUNT(HBLE.ID_HIST_BLOQUEIO_LOTE_ENTRADA) OVER (PARTITION BY "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA) QTDE_ETIQUETAS"),
        QStringLiteral("          FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        QStringLiteral("          JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HBLE ON "
                       "HBLE.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral(
            "          JOIN KELDA_PCP.LOTE_ENTRADA LE ON HBLE.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
    };
    sql << JuncoesMotivoSetor();
    // A motive or sector code of 0 or null turns that filter off. The company filter and the
    // condition PermissaoEmpresa builds both test B.CODIGO_EMPRESA. Any flag value other than 1
    // lists return blocks here too.
    sql << QStringList{
        QStringLiteral("         WHERE (COALESCE(CAST(:CODIGO_MOTIVO_BLOQUEIO AS NUMERIC), 0) = 0"),
        QStringLiteral(
            "                OR MOTIVO.CODIGO_MOTIVO_BLOQUEIO = CAST(:CODIGO_MOTIVO_BLOQUEIO AS NUMERIC))"),
        QStringLiteral("           AND (COALESCE(CAST(:CODIGO_SETOR AS NUMERIC), 0) = 0"),
        QStringLiteral("                OR SETOR.CODIGO_SETOR = CAST(:CODIGO_SETOR AS NUMERIC))"),
        QStringLiteral("           AND EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral(
            "                        WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA)"),
        QStringLiteral("           AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)"),
        QStringLiteral("          ") + PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA")),
        // With blocking by return switched on, return blocks belong to the returns tab.
        QStringLiteral("           AND (CAST(:ATIVA_BLOQUEIO_DEVOLUCAO AS INTEGER) <> 1 OR "
                       "B.ID_BOLETIM_OCORRENCIA_DEV IS NULL)"),
    };
    // The filter opens with AND, so it follows the conditions above directly.
    sql << CondicaoDocumento();
    // Only open blocks are listed, and only through labels that are not cancelled. The date line
    // sits between the P_DATA_BLOQUEIO markers, which PreparaPeriodo switches through DefineSecoes
    // according to whether a period was given.
    sql << QStringList{
        QStringLiteral("           AND B.DATA_DESBLOQUEIO IS NULL"),
        QStringLiteral("           AND LE.CANCELADO = 0"),
        QStringLiteral("           /*P_DATA_BLOQUEIO(I)*/ AND B.DATA_BLOQUEIO BETWEEN :DATA_BLOQUEIO_INI AND "
                       "soma_dias(:DATA_BLOQUEIO_FIM, 0.99999) /*P_DATA_BLOQUEIO(F)*/"),
        QStringLiteral("       ) TMP"),
        QStringLiteral(" WHERE 1 = 1"),
        QStringLiteral(" ORDER BY TMP.DATA_BLOQUEIO, TMP.CODIGO_EMPRESA"),
    };
    return sql;
}

QStringList ConsultaDevolucoesSQL()
{
    // TMP's columns are named one by one, and SITUACAO_DESCRICAO and RESULTADO are computed from
    // them. No DISTINCT is used: the inner query joins no history rows and takes its counts from
    // correlated subqueries. With 4 labels and 1 released, RESULTADO is 'Liberado parcial'; with
    // all 4 released it is 'Liberado Integral'.
    QStringList sql{
        QStringLiteral("SELECT TMP.SELECIONADO,"),
        QStringLiteral("       TMP.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("       TMP.CODIGO_EMPRESA,"),
        QStringLiteral("       TMP.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("       TMP.CODIGO_SETOR,"),
        QStringLiteral("       TMP.DESCRICAO_SETOR,"),
        QStringLiteral("       TMP.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       TMP.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       TMP.DESCRICAO_MOTIVO,"),
        QStringLiteral("       TMP.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("       TMP.NUMERO_DOCUMENTO,"),
        QStringLiteral("       TMP.OBSERVACAO,"),
        QStringLiteral("       TMP.USUARIO_BLOQUEIO,"),
        QStringLiteral("       TMP.DATA_BLOQUEIO,"),
        QStringLiteral("       TMP.PARECER_DESBLOQUEIO,"),
        QStringLiteral("       TMP.USUARIO_DESBLOQUEIO,"),
        QStringLiteral("       TMP.DATA_DESBLOQUEIO,"),
        QStringLiteral("       TMP.SITUACAO,"),
        QStringLiteral("       CASE WHEN TMP.SITUACAO = 0 THEN 'Pendente de análise' ELSE 'Analisado' END "
                       "SITUACAO_DESCRICAO,"),
        QStringLiteral("       TMP.QTDE_ETIQUETAS,"),
        QStringLiteral("       TMP.QTDE_ETIQUETAS_DESBLOQUEADA,"),
        QStringLiteral("       TMP.PESO_ETIQUETAS,"),
        QStringLiteral("       CASE WHEN TMP.QTDE_ETIQUETAS_DESBLOQUEADA = 0 THEN 'Não liberado'"),
        QStringLiteral(
            "            WHEN TMP.QTDE_ETIQUETAS_DESBLOQUEADA <> TMP.QTDE_ETIQUETAS THEN 'Liberado parcial'"),
        QStringLiteral("            ELSE 'Liberado Integral' END RESULTADO,"),
        QStringLiteral("       TMP.CODIGO_CLIENTE,"),
        QStringLiteral("       TMP.RAZAO_CLIENTE,"),
        QStringLiteral("       TMP.NOME_FANTASIA_CLIENTE,"),
        QStringLiteral("       TMP.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("       TMP.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       TMP.NOTA_ENTRADA,"),
        QStringLiteral("       TMP.SERIE,"),
        QStringLiteral("       TMP.ESPECIE,"),
        QStringLiteral("       TMP.SEQUENCIAL_NOTA_SAIDA,"),
        QStringLiteral("       TMP.ID_ARMAZEM_EXPORTACAO,"),
        QStringLiteral("       TMP.ID_REMESSA_ARMAZENAGEM"),
    };
    sql << ColunasDoBloqueio();
    // SITUACAO is 0 while the block has no release date and 1 after. QTDE_ETIQUETAS_DESBLOQUEADA
    // counts distinct labels with a release row (BLOQUEADO 0) in this block. A label released from
    // this block is left out of the weight even if LE.BLOQUEADO is 1 through another block. When
    // every label is released, SUM finds no rows and PESO_ETIQUETAS is null, not 0.
    sql << QStringList{
        QStringLiteral("               CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN 0 ELSE 1 END SITUACAO,"),
        QStringLiteral("               (SELECT COUNT(DISTINCT H.ID_LOTE_ENTRADA)"),
        QStringLiteral("                  FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                 WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA) "
                       "QTDE_ETIQUETAS,"),
        QStringLiteral("               (SELECT COUNT(DISTINCT H.ID_LOTE_ENTRADA)"),
        QStringLiteral("                  FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                 WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                   AND H.BLOQUEADO = 0) QTDE_ETIQUETAS_DESBLOQUEADA,"),
        // Weight of the labels this block still holds, each label once: blocked by it, still flagged, and
        // not released from it.
        QStringLiteral("               (SELECT SUM(LE.PESO)"),
        QStringLiteral("                  FROM KELDA_PCP.LOTE_ENTRADA LE"),
        QStringLiteral("                 WHERE LE.ID_LOTE_ENTRADA IN (SELECT H.ID_LOTE_ENTRADA FROM "
                       "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                                               WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                                                 AND H.BLOQUEADO = 1)"),
        QStringLiteral("                   AND COALESCE(LE.BLOQUEADO, 0) = 1"),
        QStringLiteral(
            "                   AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HD"),
        QStringLiteral("                                    WHERE HD.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                                      AND HD.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
        QStringLiteral("                                      AND HD.BLOQUEADO = 0)) PESO_ETIQUETAS,"),
    };
    sql << ColunasDaDevolucao();
    // ColunasDaDevolucao ends without a comma, and the customer's name columns follow.
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        QStringLiteral("               C.RAZAO_SOCIAL RAZAO_CLIENTE,"),
        QStringLiteral("               C.NOME_FANTAZIA NOME_FANTASIA_CLIENTE"),
        QStringLiteral("          FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
    };
    // Motive, sector, report and customer are inner joins, so a return block whose customer row is
    // missing is not listed. A missing entry invoice only leaves NT's columns null.
    sql << JuncoesMotivoSetor();
    // An order or report of 0 or null turns that filter off. Unlike the documents tab, there is no
    // open-only test and no cancelled-label test here.
    sql << QStringList{
        QStringLiteral("          JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO_DEV ON "
                       "B.ID_BOLETIM_OCORRENCIA_DEV = BO_DEV.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("          JOIN KELDA_FIN.CLIENTE C ON BO_DEV.CODIGO_CLIENTE = C.CODIGO_CLIENTE"),
        QStringLiteral("          LEFT JOIN KELDA_MAT.NOTA_ENTRADA NT ON BO_DEV.SEQUENCIAL_NOTA_ENTRADA = "
                       "NT.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("         WHERE (COALESCE(CAST(:SEQUENCIAL_PEDIDO AS NUMERIC), 0) = 0"),
        QStringLiteral("                OR BO_DEV.SEQUENCIAL_PEDIDO = CAST(:SEQUENCIAL_PEDIDO AS NUMERIC))"),
        QStringLiteral("           AND (COALESCE(CAST(:ID_BOLETIM_OCORRENCIA_DEV AS NUMERIC), 0) = 0"),
        QStringLiteral(
            "                OR B.ID_BOLETIM_OCORRENCIA_DEV = CAST(:ID_BOLETIM_OCORRENCIA_DEV AS NUMERIC))"),
        QStringLiteral("           AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)"),
        QStringLiteral("          ") + PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA")),
    };
    sql << CondicaoDocumento();
    // SITUACAO 0 lists pending blocks, 1 released ones and 2 both; any other value lists nothing,
    // since COALESCE maps a null situation to pending.
    sql << QStringList{
        QStringLiteral("           /*P_DATA_BLOQUEIO(I)*/ AND B.DATA_BLOQUEIO BETWEEN :DATA_BLOQUEIO_INI AND "
                       "soma_dias(:DATA_BLOQUEIO_FIM, 0.99999) /*P_DATA_BLOQUEIO(F)*/"),
        QStringLiteral("       ) TMP"),
        // Released blocks stay listed: they are the analysed ones.
        QStringLiteral(" WHERE (COALESCE(TMP.SITUACAO, 0) = CAST(:SITUACAO AS INTEGER) OR CAST(:SITUACAO AS "
                       "INTEGER) = 2)"),
        QStringLiteral(" ORDER BY TMP.DATA_BLOQUEIO, TMP.CODIGO_EMPRESA"),
    };
    return sql;
}

ComparacaoDocumento ComparacaoDoOperador(const QString& documento, const QString& operador)
{
    // A blank or whitespace-only document gives Nenhuma, whatever the operator.
    if (documento.trimmed().isEmpty()) return ComparacaoDocumento::Nenhuma;
    static const QStringList operadores{QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                        QStringLiteral("Finalizado"), QStringLiteral("=")};
    // The operator's position in the list becomes the comparison, and the Prepara functions bind
    // it back as an integer to OPERACAO. 'Iniciado' gives 1, the starts-with branch. The match is
    // exact and case-sensitive, and text not in the list gives index -1, which matches no branch
    // of CondicaoDocumento.
    return ComparacaoDocumento(int(operadores.indexOf(operador)));
}

namespace {

// Installs the template when the query has none, switches the date section and binds its dates.
void PreparaPeriodo(platform::Query& q, const QStringList& modelo, const Periodo& periodo)
{
    // A query with no SQL gets the template joined with CRLF and ended by one; otherwise its
    // current text goes through DefineSecoes again.
    const QString texto =
        q.sql().isEmpty() ? modelo.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") : q.text();
    // The text is set before the dates are bound, because the date parameters belong to the
    // section being switched. When no period is given, the section is off and the dates are left
    // unbound.
    q.setText(DefineSecoes(texto, {{QStringLiteral("P_DATA_BLOQUEIO"), periodo.informado()}}));
    if (!periodo.informado()) return;
    q.paramByName(QStringLiteral("DATA_BLOQUEIO_INI")).setDate(periodo.inicio);
    q.paramByName(QStringLiteral("DATA_BLOQUEIO_FIM")).setDate(periodo.fim);
}

} // namespace

void PreparaConsultaDocumentos(platform::Query& q, const FiltroDocumentos& f)
{
    // PreparaPeriodo runs first, so that the text holding the parameters below is in place. Codes
    // are bound as floats to meet the NUMERIC casts, and a sector or motive of 0 turns that filter
    // off. The document is bound twice: as typed for the equality branch and escaped for the LIKE
    // branches.
    PreparaPeriodo(q, ConsultaDocumentosSQL(), f.periodo);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(double(f.empresa));
    q.paramByName(QStringLiteral("CODIGO_SETOR")).setFloat(double(f.setor));
    q.paramByName(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")).setFloat(double(f.motivo));
    q.paramByName(QStringLiteral("OPERACAO")).setInteger(int(f.comparacao));
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setText(f.documento);
    q.paramByName(QStringLiteral("PADRAO_DOCUMENTO")).setText(PadraoLiteral(f.documento));
    q.paramByName(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")).setInteger(f.ativaBloqueioDevolucao);
}

void PreparaConsultaDevolucoes(platform::Query& q, const FiltroDevolucoes& f)
{
    // Same order as the documents tab. A report or order of 0 leaves that filter off, and SITUACAO
    // carries the tab's choice, with 2 for both.
    PreparaPeriodo(q, ConsultaDevolucoesSQL(), f.periodo);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(double(f.empresa));
    q.paramByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setFloat(double(f.boletim));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setFloat(double(f.pedido));
    q.paramByName(QStringLiteral("OPERACAO")).setInteger(int(f.comparacao));
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setText(f.documento);
    q.paramByName(QStringLiteral("PADRAO_DOCUMENTO")).setText(PadraoLiteral(f.documento));
    q.paramByName(QStringLiteral("SITUACAO")).setInteger(int(f.situacao));
}

// ----- the detail dialogs ----------------------------------------------------------------------

QStringList ConsultaHistoricoBloqueioSQL()
{
    // Reads the history row, not its block record, so the text comes from OBSERVACAO_PARECER. The
    // typed null PARECER_DESBLOQUEIO only gives the row that column.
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
    // The order of the appends is the order of the SQL text: select list, FROM, joins, filter.
    QStringList sql = ColunasDoRegistro();
    sql << QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B");
    sql << JuncoesDoRegistro();
    // Only a record without a release date matches, so an id released since it was listed gives no
    // row.
    sql << QStringLiteral(" WHERE B.DATA_DESBLOQUEIO IS NULL");
    sql << QStringLiteral("   AND B.ID_BLOQUEIO_LOTE_ENTRADA = :id_bloqueio_lote_entrada");
    return sql;
}

QStringList ConsultaBloqueioDevolucaoSQL()
{
    QStringList sql = ColunasDoRegistro();
    // ColunasDoRegistro's last column has no comma, and the return columns follow.
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        QStringLiteral("       B.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral(
            "       CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN 'PENDENTE DE ANÁLISE' ELSE 'ANALISADO' "
            "END SITUACAO_DESCRICAO,"),
        QStringLiteral("       CASE WHEN Q.LIBERADAS = 0 THEN 'Não liberado'"),
        QStringLiteral("            WHEN Q.LIBERADAS <> Q.ETIQUETAS THEN 'Liberado parcial'"),
        QStringLiteral("            ELSE 'Liberado Integral' END RESULTADO,"),
    };
    // ColunasDaDevolucao's last entry has no comma because FROM follows it here.
    sql << ColunasDaDevolucao();
    // The report join is inner: a record without an occurrence report gives no row.
    sql << QStringList{
        QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        QStringLiteral("  JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO_DEV ON BO_DEV.ID_BOLETIM_OCORRENCIA_DEV = "
                       "B.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.NOTA_ENTRADA NT ON NT.SEQUENCIAL_NOTA_ENTRADA = "
                       "BO_DEV.SEQUENCIAL_NOTA_ENTRADA"),
    };
    sql << JuncoesDoRegistro();
    // One-row subquery, so the cross join never multiplies B's row. With no history rows, both
    // counts are 0 and RESULTADO reads 'Não liberado'; with 3 labels and 3 released, it reads
    // 'Liberado Integral'.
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
