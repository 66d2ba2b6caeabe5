#pragma once

#include <QtGlobal>

// The statements of the block dialog's write and their order, shared with the tests that drive several
// sessions at once.
namespace BloqueioSQL {

// The write, one statement per step, the same text on both database backends. Every step works on
// whole sets (the key lists), and the steps that release labels re-test each label inside the
// statement: still blocked, and its latest history row a block row of the record being released.
// The key lists hold NUMERIC keys: each is cast to the id's own type, so that PostgreSQL looks the ids up
// by their primary key from the list instead of comparing every label's id as a NUMERIC (a plan that
// estimates for an empty list can take minutes on a list of thousands).
//
// Every write begins with kTravaBloqueios: block and release writes of all workstations then run one
// after the other, each seeing what the one before it committed, and two operators can never write
// history rows for the same label at the same time. Each label row is written once per transaction,
// by the step that changes its flag (a label row written twice in one transaction has every foreign
// key of the row checked again on the second write). The history rows take the server's time once per
// statement, from a one-row subquery, not once per row.
inline constexpr const char* kTravaBloqueios = "SELECT trava_bloqueios() TRAVA FROM DUAL";
inline constexpr const char* kContaLista =
    "SELECT COUNT(*) QTDE FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1";
inline constexpr const char* kContaLivres = "SELECT COUNT(*) QTDE FROM KELDA_PCP.LOTE_ENTRADA LE "
                                            "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) "
                                            "FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) "
                                            "AND COALESCE(LE.BLOQUEADO, 0) = 0";
inline constexpr const char* kNovoBloqueio =
    "INSERT INTO KELDA_PCP.BLOQUEIO_LOTE_ENTRADA (CODIGO_EMPRESA, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, "
    "NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_BLOQUEIO, DATA_BLOQUEIO) "
    "VALUES (:CODIGO_EMPRESA, :ID_SETOR_INDUSTRIA, :ID_MOTIVO_BLOQUEIO, :NUMERO_DOCUMENTO, "
    ":OBSERVACAO_PARECER, "
    "usuario(), sysdate()) RETURNING ID_BLOQUEIO_LOTE_ENTRADA";
inline constexpr const char* kHistoricoBloqueio =
    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
    "ID_MOTIVO_BLOQUEIO, "
    "BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "
    "SELECT LE.ID_LOTE_ENTRADA, CAST(:ID_SETOR_INDUSTRIA AS INTEGER), CAST(:ID_MOTIVO_BLOQUEIO AS INTEGER), "
    "1, (SELECT sysdate() FROM DUAL), "
    "usuario(), CAST(:ID_BLOQUEIO_LOTE_ENTRADA AS INTEGER), CAST(:NUMERO_DOCUMENTO AS VARCHAR(100)), "
    "CAST(:OBSERVACAO_PARECER AS VARCHAR(2000)) "
    "FROM KELDA_PCP.LOTE_ENTRADA LE "
    "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE "
    "= 1) "
    "AND COALESCE(LE.BLOQUEADO, 0) = 0";
inline constexpr const char* kMarcaBloqueadas = "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 "
                                                "WHERE ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) "
                                                "FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) "
                                                "AND COALESCE(BLOQUEADO, 0) = 0";
inline constexpr const char* kHistoricoDesbloqueioEtiquetas =
    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
    "ID_MOTIVO_BLOQUEIO, "
    "BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "
    "SELECT LE.ID_LOTE_ENTRADA, CAST(:ID_SETOR_INDUSTRIA AS INTEGER), CAST(:ID_MOTIVO_BLOQUEIO AS INTEGER), "
    "0, (SELECT sysdate() FROM DUAL), "
    "usuario(), NULL, CAST(:NUMERO_DOCUMENTO AS VARCHAR(100)), CAST(:OBSERVACAO_PARECER AS VARCHAR(2000)) "
    "FROM KELDA_PCP.LOTE_ENTRADA LE "
    "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE "
    "= 1)";
inline constexpr const char* kDesmarcaEtiquetas = "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 "
                                                  "WHERE ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS "
                                                  "BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1)";
inline constexpr const char* kHistoricoLiberacao =
    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
    "ID_MOTIVO_BLOQUEIO, "
    "BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "
    "SELECT H.ID_LOTE_ENTRADA, CAST(:ID_SETOR_INDUSTRIA AS INTEGER), CAST(:ID_MOTIVO_BLOQUEIO AS INTEGER), "
    "0, (SELECT sysdate() FROM DUAL), "
    "usuario(), B.ID_BLOQUEIO_LOTE_ENTRADA, B.NUMERO_DOCUMENTO, CAST(:OBSERVACAO_PARECER AS VARCHAR(2000)) "
    "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
    "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA "
    "JOIN KELDA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA "
    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE "
    "CL.CHAVE = 9) "
    "AND H.BLOQUEADO = 1 AND LE.BLOQUEADO = 1 "
    "AND H.DATA_OPERACAO = (SELECT MAX(H2.DATA_OPERACAO) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "
    "WHERE H2.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA) "
    // Dates hold whole seconds: a later row of the same second that is not a block row of this record
    // (an unblock, or a block under another record) means the label has moved on since.
    "AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H3 WHERE H3.ID_LOTE_ENTRADA = "
    "H.ID_LOTE_ENTRADA "
    "AND H3.DATA_OPERACAO = H.DATA_OPERACAO AND H3.ID_HIST_BLOQUEIO_LOTE_ENTRADA > "
    "H.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
    "AND (H3.BLOQUEADO <> 1 OR H3.ID_BLOQUEIO_LOTE_ENTRADA IS NULL "
    "OR H3.ID_BLOQUEIO_LOTE_ENTRADA <> H.ID_BLOQUEIO_LOTE_ENTRADA)) "
    "ORDER BY H.ID_LOTE_ENTRADA";
// The labels just released: their newest history row is an unblock row of a listed record.
inline constexpr const char* kDesmarcaLiberadas =
    "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 "
    "WHERE BLOQUEADO = 1 AND ID_LOTE_ENTRADA IN (SELECT H.ID_LOTE_ENTRADA FROM "
    "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H "
    "WHERE H.BLOQUEADO = 0 "
    "AND H.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE "
    "CL.CHAVE = 9) "
    "AND H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = (SELECT MAX(H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA) "
    "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 WHERE H2.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA))";
inline constexpr const char* kFechaRegistros =
    "UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET ID_SETOR_INDUSTRIA = :ID_SETOR_INDUSTRIA, "
    "ID_MOTIVO_BLOQUEIO = :ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO = NUMERO_DOCUMENTO, "
    "PARECER_DESBLOQUEIO = :OBSERVACAO_PARECER, USUARIO_DESBLOQUEIO = usuario(), DATA_DESBLOQUEIO = "
    "sysdate() "
    "WHERE ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE "
    "CL.CHAVE = 9) "
    "AND DATA_DESBLOQUEIO IS NULL";

enum class Operacao { Bloqueio, DesbloqueioEtiquetas, LiberacaoRegistros };

struct Resultado
{
    qint64 selecionadas = 0; // block: labels in key list 1
    qint64 registro = 0;     // block: the record written (0: none, every label was taken meanwhile)
    qint64 gravadas = 0;     // history rows written
};

// The write, in its order, inside the caller's transaction. `valor(sql, registro)` runs a statement that
// returns one row and gives its first value; `executa(sql, registro)` runs one and gives the rows it
// changed. Both bind the dialog's fields by name and `registro` to :ID_BLOQUEIO_LOTE_ENTRADA.
template <typename Valor, typename Executa>
Resultado grava(Operacao operacao, Valor&& valor, Executa&& executa)
{
    Resultado r;
    valor(kTravaBloqueios, 0);
    switch (operacao) {
    case Operacao::Bloqueio:
        r.selecionadas = valor(kContaLista, 0);
        // Labels blocked by another operator since they were selected are already held elsewhere:
        // with none left there is nothing to block and no record is written.
        if (valor(kContaLivres, 0) == 0) return r;
        r.registro = valor(kNovoBloqueio, 0);
        r.gravadas = executa(kHistoricoBloqueio, r.registro);
        executa(kMarcaBloqueadas, r.registro);
        break;
    case Operacao::DesbloqueioEtiquetas:
        r.gravadas = executa(kHistoricoDesbloqueioEtiquetas, 0);
        executa(kDesmarcaEtiquetas, 0);
        break;
    case Operacao::LiberacaoRegistros:
        r.gravadas = executa(kHistoricoLiberacao, 0);
        executa(kDesmarcaLiberadas, 0);
        executa(kFechaRegistros, 0);
        break;
    }
    return r;
}

} // namespace BloqueioSQL
