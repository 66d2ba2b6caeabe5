#include <data/quality/ComandoBloqueio.h>

#include <data/PermissaoEmpresa.h>
#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/Session.h>
#include <platform/db/SqlText.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// The write, one statement per step, the same text on both database backends. Every step works on
// whole sets (the key lists), and every step that changes a label re-tests the label inside the
// statement, so that a label another operator took or moved since the operator saw it is skipped.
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
// The wait for the lock is bounded (:ESPERA_TRAVA milliseconds, for this wait only): a workstation whose
// write hangs must not freeze every other one. On SQLite the lock is the database's write lock, which
// the transaction's BEGIN already waited for.
constexpr const char* kTravaBloqueios = "SELECT trava_bloqueios(:ESPERA_TRAVA) TRAVA FROM DUAL";
constexpr const char* kLimpaLista = "DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE = :Chave";
constexpr const char* kContaLivres = "SELECT COUNT(*) QTDE FROM KELDA_PCP.LOTE_ENTRADA LE "
                                     "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) "
                                     "FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) "
                                     "AND COALESCE(LE.BLOQUEADO, 0) = 0";
constexpr const char* kNovoBloqueio =
    "INSERT INTO KELDA_PCP.BLOQUEIO_LOTE_ENTRADA (CODIGO_EMPRESA, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, "
    "NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_BLOQUEIO, DATA_BLOQUEIO) "
    "VALUES (:CODIGO_EMPRESA, :ID_SETOR_INDUSTRIA, :ID_MOTIVO_BLOQUEIO, :NUMERO_DOCUMENTO, "
    ":OBSERVACAO_PARECER, "
    "usuario(), sysdate()) RETURNING ID_BLOQUEIO_LOTE_ENTRADA";
constexpr const char* kHistoricoBloqueio =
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
constexpr const char* kMarcaBloqueadas = "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 "
                                         "WHERE ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) "
                                         "FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) "
                                         "AND COALESCE(BLOQUEADO, 0) = 0";
// A label released on the labels tab must still be what the operator released: blocked, and not held by
// a document (its latest history row carries no document number); those are released through their
// document. The latest row is looked up by key through IX_HIST_BLOQ_LE_LOTE (greatest date, then greatest
// key), for the listed labels only. Both statements of the release by label select the labels by this same
// test: after the history insert a label's latest row is its new unblock row, without document, so the flag
// update finds exactly the labels the insert wrote.
#define QC_ETIQUETA_LIBERAVEL                                                                                \
    "LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) " \
    "AND COALESCE(LE.BLOQUEADO, 0) = 1 "                                                                     \
    "AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA V "                                  \
    "WHERE V.ID_HIST_BLOQUEIO_LOTE_ENTRADA = (SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA "                      \
    "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "            \
    "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1) "                        \
    "AND COALESCE(V.NUMERO_DOCUMENTO, '') <> '')"
constexpr const char* kHistoricoDesbloqueioEtiquetas =
    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
    "ID_MOTIVO_BLOQUEIO, "
    "BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "
    "SELECT LE.ID_LOTE_ENTRADA, CAST(:ID_SETOR_INDUSTRIA AS INTEGER), CAST(:ID_MOTIVO_BLOQUEIO AS INTEGER), "
    "0, (SELECT sysdate() FROM DUAL), "
    "usuario(), NULL, CAST(:NUMERO_DOCUMENTO AS VARCHAR(100)), CAST(:OBSERVACAO_PARECER AS VARCHAR(2000)) "
    "FROM KELDA_PCP.LOTE_ENTRADA LE "
    "WHERE " QC_ETIQUETA_LIBERAVEL;
constexpr const char* kDesmarcaEtiquetas = "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 "
                                           "WHERE ID_LOTE_ENTRADA IN (SELECT LE.ID_LOTE_ENTRADA "
                                           "FROM KELDA_PCP.LOTE_ENTRADA LE WHERE " QC_ETIQUETA_LIBERAVEL ")";
#undef QC_ETIQUETA_LIBERAVEL
// The newest history row before the release writes its own: the flags to clear are those of the labels
// that received an unblock row after it, in this transaction. The write lock keeps every other block
// and release out until the commit.
constexpr const char* kUltimoHistorico =
    "SELECT COALESCE(MAX(ID_HIST_BLOQUEIO_LOTE_ENTRADA), 0) ULTIMO FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA";
// A history row H of a listed record (key list 9) that is its label's latest operation and a block, with
// the label still flagged: the label the record still holds. Dates hold whole seconds: a later row of the
// same second that is not a block row of this record (an unblock, or a block under another record) means
// the label has moved on since.
#define QC_BLOQUEIO_VIGENTE_DO_REGISTRO                                                                      \
    "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "                                                                \
    "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_BLOQUEIO_LOTE_ENTRADA = "                           \
    "B.ID_BLOQUEIO_LOTE_ENTRADA "                                                                            \
    "JOIN KELDA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA "                              \
    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE " \
    "CL.CHAVE = 9) "                                                                                         \
    "AND H.BLOQUEADO = 1 AND LE.BLOQUEADO = 1 "                                                              \
    "AND H.DATA_OPERACAO = (SELECT MAX(H2.DATA_OPERACAO) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "      \
    "WHERE H2.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA) "                                                         \
    "AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H3 WHERE H3.ID_LOTE_ENTRADA = "      \
    "H.ID_LOTE_ENTRADA "                                                                                     \
    "AND H3.DATA_OPERACAO = H.DATA_OPERACAO AND H3.ID_HIST_BLOQUEIO_LOTE_ENTRADA > "                         \
    "H.ID_HIST_BLOQUEIO_LOTE_ENTRADA "                                                                       \
    "AND (H3.BLOQUEADO <> 1 OR H3.ID_BLOQUEIO_LOTE_ENTRADA IS NULL "                                         \
    "OR H3.ID_BLOQUEIO_LOTE_ENTRADA <> H.ID_BLOQUEIO_LOTE_ENTRADA)) "
// One unblock row per block row the listed records still hold, carrying the record's document and the
// opinion.
#define QC_HISTORICO_LIBERACAO                                                                               \
    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "                \
    "ID_MOTIVO_BLOQUEIO, "                                                                                   \
    "BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "    \
    "SELECT H.ID_LOTE_ENTRADA, CAST(:ID_SETOR_INDUSTRIA AS INTEGER), "                                       \
    "CAST(:ID_MOTIVO_BLOQUEIO AS INTEGER), 0, (SELECT sysdate() FROM DUAL), "                                \
    "usuario(), B.ID_BLOQUEIO_LOTE_ENTRADA, B.NUMERO_DOCUMENTO, CAST(:OBSERVACAO_PARECER AS "                \
    "VARCHAR(2000)) " QC_BLOQUEIO_VIGENTE_DO_REGISTRO
constexpr const char* kHistoricoLiberacao = QC_HISTORICO_LIBERACAO "ORDER BY H.ID_LOTE_ENTRADA";
// A partial release: only the labels of key list 10 among those the record holds.
constexpr const char* kHistoricoLiberacaoParcial = QC_HISTORICO_LIBERACAO
    "AND H.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL "
    "WHERE CL.CHAVE = 10) "
    "ORDER BY H.ID_LOTE_ENTRADA";
#undef QC_HISTORICO_LIBERACAO
#undef QC_BLOQUEIO_VIGENTE_DO_REGISTRO
// The labels just released: an unblock row of a listed record written after :ULTIMO_HISTORICO. An
// unblock row left by an earlier release frees nothing: a label flagged again since keeps its flag.
constexpr const char* kDesmarcaLiberadas =
    "UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 "
    "WHERE BLOQUEADO = 1 AND ID_LOTE_ENTRADA IN (SELECT H.ID_LOTE_ENTRADA FROM "
    "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H "
    "WHERE H.ID_HIST_BLOQUEIO_LOTE_ENTRADA > :ULTIMO_HISTORICO AND H.BLOQUEADO = 0 "
    "AND H.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE "
    "CL.CHAVE = 9))";
// The release's sector, motive, opinion, user and time on the listed records; the document stays.
#define QC_REGISTRA_LIBERACAO                                                                                \
    "UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET ID_SETOR_INDUSTRIA = :ID_SETOR_INDUSTRIA, "                  \
    "ID_MOTIVO_BLOQUEIO = :ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO = NUMERO_DOCUMENTO, "                        \
    "PARECER_DESBLOQUEIO = :OBSERVACAO_PARECER, USUARIO_DESBLOQUEIO = usuario(), DATA_DESBLOQUEIO = "        \
    "sysdate() "                                                                                             \
    "WHERE ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE "   \
    "CL.CHAVE = 9) "
// Releasing records closes those still open; one closed meanwhile keeps its closing data.
constexpr const char* kFechaRegistros = QC_REGISTRA_LIBERACAO "AND DATA_DESBLOQUEIO IS NULL";
// Each step of a partial release is recorded on the return record, open or released before.
constexpr const char* kRegistraLiberacaoParcial = QC_REGISTRA_LIBERACAO;
#undef QC_REGISTRA_LIBERACAO
// The companies the write touches that the user may no longer work with, smallest first: the labels of
// key lists 1 and 10, the block records of key list 9 and, for a block, the new record's company. Asked
// after the lock and the key lists, inside the transaction, so that a grid opened before a permission
// was withdrawn cannot write.
constexpr const char* kEmpresaNaoPermitida =
    "SELECT MIN(X.CODIGO_EMPRESA) EMPRESA FROM ("
    "SELECT AL.CODIGO_EMPRESA FROM KELDA_PCP.LOTE_ENTRADA LE "
    "JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO "
    "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL "
    "WHERE CL.CHAVE IN (1, 10)) "
    "UNION ALL SELECT B.CODIGO_EMPRESA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL "
    "WHERE CL.CHAVE = 9) "
    "UNION ALL SELECT CAST(:CODIGO_EMPRESA AS INTEGER) FROM DUAL WHERE CAST(:NOVO_REGISTRO AS INTEGER) = 1"
    ") X WHERE X.CODIGO_EMPRESA NOT IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)";
constexpr const char* kRegistroAberto = "SELECT COUNT(*) QTDE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                        "WHERE ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA "
                                        "AND DATA_DESBLOQUEIO IS NULL";

// The lock still held by another workstation's write when the wait ends.
bool travaOcupada(const platform::DatabaseError& e)
{
    return e.code() == QStringLiteral("55P03") || e.code() == QStringLiteral("SQLITE_BUSY") ||
           e.code() == QStringLiteral("SQLITE_LOCKED");
}

// How long a write waits for the plant-wide write lock, in milliseconds.
qlonglong esperaTrava()
{
    bool ok = false;
    const int segundos =
        platform::InstallationSettings::value(QStringLiteral("bloqueio_espera_trava")).trimmed().toInt(&ok);
    return qlonglong(ok && segundos >= 0 ? segundos : 15) * 1000;
}

// Key-list rows per insert statement.
constexpr qsizetype kLinhasPorComando = 500;

// Statements written with :name parameters, run on one session, each name bound from one table of values.
class Executor
{
public:
    explicit Executor(platform::Session& s) : m_s(s) {}
    QHash<QString, QVariant> valores; // by upper-case name

    platform::ResultSet operator()(const QString& sql)
    {
        const platform::ParsedSql p = platform::parseSql(sql);
        std::vector<QVariant> v;
        v.reserve(size_t(p.names.size()));
        for (const QString& n : p.names)
            v.push_back(valores.value(n.toUpper()));
        return m_s.execute(m_s.kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText, v);
    }
    platform::ResultSet operator()(const char* sql) { return (*this)(QString::fromUtf8(sql)); }
    qint64 valor(const char* sql)
    {
        const platform::ResultSet rs = (*this)(sql);
        return rs.rowCount() ? rs.at(0, 0).toLongLong() : 0;
    }
    qint64 executa(const char* sql) { return (*this)(sql).rowsAffected; }

private:
    platform::Session& m_s;
};

// Rolls the session back unless committed: a failing step never leaves the transaction open.
class Transacao
{
public:
    explicit Transacao(platform::Session& s) : m_s(s) { m_s.begin(); }
    ~Transacao()
    {
        if (m_feita) return;
        try {
            m_s.rollback();
        } catch (...) {
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void commit()
    {
        m_s.commit();
        m_feita = true;
    }

private:
    platform::Session& m_s;
    bool m_feita = false;
};

// Refuses the write, before it changes anything, when it touches a company the user may not work with;
// the transaction then rolls back whole.
void verificaEmpresas(Executor& sql, bool novoRegistro)
{
    sql.valores.insert(QStringLiteral("NOVO_REGISTRO"), novoRegistro ? 1 : 0);
    const platform::ResultSet rs = sql(kEmpresaNaoPermitida);
    if (rs.rowCount() > 0 && !rs.at(0, 0).isNull())
        throw EmpresaNaoPermitida(CodigoEmpresa(rs.at(0, 0).toLongLong()));
}

// Empties key lists 1, 9 and 10: a write sees only the keys it was handed.
void limpaListas(Executor& sql)
{
    for (int lista : {ListaChaves::Etiquetas, ListaChaves::Registros, ListaChaves::EtiquetasParciais}) {
        sql.valores.insert(QStringLiteral("CHAVE"), lista);
        sql(kLimpaLista);
    }
}

// Writes the keys into key list `lista`, a few hundred rows per statement.
void preencheLista(Executor& sql, int lista, const QList<qint64>& chaves)
{
    Executor ins = sql;
    ins.valores.clear();
    ins.valores.insert(QStringLiteral("CHAVE"), lista);
    for (qsizetype inicio = 0; inicio < chaves.size(); inicio += kLinhasPorComando) {
        const qsizetype fim = std::min(chaves.size(), inicio + kLinhasPorComando);
        QString texto = QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES ");
        for (qsizetype i = inicio; i < fim; ++i) {
            const QString nome = QStringLiteral("N%1").arg(i - inicio);
            texto +=
                QStringLiteral("%1(:CHAVE, :%2)").arg(i > inicio ? QStringLiteral(", ") : QString(), nome);
            ins.valores.insert(nome, qlonglong(chaves[i]));
        }
        ins(texto);
    }
}

// The release of the records in key list 9: one unblock row per label they still hold, the labels' flags
// cleared, and the records marked by `registra`. Returns the labels released; `fechados` the records marked.
qint64 liberaRegistros(Executor& sql, const char* historico, const char* registra, qint64& fechados)
{
    sql.valores.insert(QStringLiteral("ULTIMO_HISTORICO"), qlonglong(sql.valor(kUltimoHistorico)));
    const qint64 liberadas = sql.executa(historico);
    sql.executa(kDesmarcaLiberadas);
    fechados = sql.executa(registra);
    return liberadas;
}

const char* nomeOperacao(OperacaoBloqueio op)
{
    switch (op) {
    case OperacaoBloqueio::Bloqueio:
        return "bloqueio";
    case OperacaoBloqueio::DesbloqueioEtiquetas:
        return "desbloqueio de etiquetas";
    case OperacaoBloqueio::LiberacaoRegistros:
        return "liberação de registros";
    case OperacaoBloqueio::LiberacaoDocumento:
        return "liberação de documento";
    case OperacaoBloqueio::LiberacaoParcial:
        return "liberação parcial de devolução";
    }
    return "?";
}

// The write as the log names it: operation, company, sector, motive, document and record. The free text
// (observation or opinion) stays out: only its size says whether one was given.
QString descreve(const EntradaBloqueio& e)
{
    QString s = QStringLiteral("%1, empresa %2, setor %3, motivo %4, documento \"%5\"")
                    .arg(QString::fromUtf8(nomeOperacao(e.operacao)), QString::number(e.empresa),
                         QString::number(e.setor), QString::number(e.motivo), e.documento);
    if (e.registro != 0) s += QStringLiteral(", registro %1").arg(e.registro);
    return s;
}

// What was asked, before anything is written; the clock of the write starts here.
QElapsedTimer registraPedido(const EntradaBloqueio& e, qsizetype chaves)
{
    qCInfo(platform::qcEscrita).noquote()
        << QStringLiteral("pedido: %1, %2 chaves (%3, texto de %4 caracteres)")
               .arg(descreve(e), QString::number(chaves),
                    e.operacao == OperacaoBloqueio::LiberacaoRegistros ? QStringLiteral("registros")
                                                                       : QStringLiteral("etiquetas"),
                    QString::number(e.observacao.size()));
    if (platform::qcEscrita().isDebugEnabled()) {
        QStringList ids;
        constexpr qsizetype mostradas = 200;
        for (qsizetype i = 0; i < e.chaves.size() && i < mostradas; ++i)
            ids << QString::number(e.chaves[i]);
        if (e.chaves.size() > mostradas) ids << QStringLiteral("… (+%1)").arg(e.chaves.size() - mostradas);
        qCDebug(platform::qcEscrita).noquote() << QStringLiteral("chaves: ") + ids.join(QLatin1Char(' '));
    }
    QElapsedTimer relogio;
    relogio.start();
    return relogio;
}

void registraGravacao(const EntradaBloqueio& e, const ResultadoBloqueio& r, const QElapsedTimer& relogio)
{
    // Releases of whole records are handed records, not labels: their labels are only counted as written.
    const bool porEtiqueta = e.operacao != OperacaoBloqueio::LiberacaoRegistros &&
                             e.operacao != OperacaoBloqueio::LiberacaoDocumento;
    QString feito = QStringLiteral("%1 etiquetas gravadas").arg(r.gravadas);
    if (porEtiqueta)
        feito += QStringLiteral(" de %1 entregues, %2 ignoradas").arg(r.selecionadas).arg(r.ignoradas);
    feito += r.registro != 0 ? QStringLiteral(", registro %1").arg(r.registro)
                             : QStringLiteral(", nenhum registro");
    qCInfo(platform::qcEscrita).noquote() << QStringLiteral("gravado: %1: %2 (%3 ms)")
                                                 .arg(descreve(e), feito, QString::number(relogio.elapsed()));
}

void registraFalha(const EntradaBloqueio& e, const std::exception& falha)
{
    // A commit whose answer was lost may have written everything: the log does not say it did not.
    const bool incerta = dynamic_cast<const platform::CommitOutcomeUnknown*>(&falha) != nullptr;
    qCWarning(platform::qcEscrita).noquote()
        << QStringLiteral("%1: %2: %3")
               .arg(incerta ? QStringLiteral("falhou ao confirmar, não se sabe se foi gravado")
                            : QStringLiteral("falhou, nada gravado (transação desfeita)"),
                    descreve(e), platform::messageOf(falha));
}

// Four-eyes release. The holds of the session's own user among the labels of key list 1 that a release by
// label would take (still blocked, their latest history row a block row without document): the block row
// is his, or the open block record it belongs to is. Looked up by key through IX_HIST_BLOQ_LE_LOTE, as the
// release's own test. The plant's user columns may hold names written elsewhere in other case.
constexpr const char* kEtiquetasProprias =
    "SELECT LE.ID_LOTE_ENTRADA CHAVE, LE.NUMERO_CAIXA DESCRICAO FROM KELDA_PCP.LOTE_ENTRADA LE "
    "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
    "AND H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = (SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
    "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
    "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1) "
    "LEFT JOIN KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B ON B.ID_BLOQUEIO_LOTE_ENTRADA = H.ID_BLOQUEIO_LOTE_ENTRADA "
    "AND B.DATA_DESBLOQUEIO IS NULL "
    "WHERE LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE "
    "= 1) "
    "AND COALESCE(LE.BLOQUEADO, 0) = 1 AND H.BLOQUEADO = 1 AND COALESCE(H.NUMERO_DOCUMENTO, '') = '' "
    "AND (UPPER(H.USUARIO) = UPPER(usuario()) OR UPPER(B.USUARIO_BLOQUEIO) = UPPER(usuario())) "
    "ORDER BY LE.NUMERO_CAIXA, LE.ID_LOTE_ENTRADA";
// The block records of key list 9 that the session's own user made, open or already released (a
// released return record may still hold labels).
constexpr const char* kRegistrosProprios =
    "SELECT B.ID_BLOQUEIO_LOTE_ENTRADA CHAVE, B.NUMERO_DOCUMENTO DESCRICAO "
    "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL "
    "WHERE CL.CHAVE = 9) "
    "AND UPPER(B.USUARIO_BLOQUEIO) = UPPER(usuario()) "
    "ORDER BY B.NUMERO_DOCUMENTO, B.ID_BLOQUEIO_LOTE_ENTRADA";
constexpr const char* kUsuarioSessao = "SELECT usuario() USUARIO FROM DUAL";

// The own holds among the keys the release's list holds (list 1 by label, list 9 otherwise).
BloqueiosProprios leProprios(Executor& sql, OperacaoBloqueio op)
{
    BloqueiosProprios b;
    const platform::ResultSet rs =
        sql(op == OperacaoBloqueio::DesbloqueioEtiquetas ? kEtiquetasProprias : kRegistrosProprios);
    for (int r = 0; r < rs.rowCount(); ++r)
        b.proprios << BloqueioProprio{rs.at(r, 0).toLongLong(), rs.at(r, 1).toString()};
    if (!b.proprios.isEmpty()) {
        const platform::ResultSet u = sql(kUsuarioSessao);
        if (u.rowCount() > 0) b.usuario = u.at(0, 0).toString();
    }
    return b;
}

// Refuses a release that touches a hold of the session's own user, once the keys are listed and before
// anything is written: the transaction then rolls back whole. A dialog opened before, or another client,
// cannot get round it.
void verificaQuatroOlhos(Executor& sql, OperacaoBloqueio op, qsizetype entregues)
{
    if (!LiberacaoQuatroOlhos()) return;
    const BloqueiosProprios b = leProprios(sql, op);
    if (b.proprios.isEmpty()) return;
    throw LiberacaoPropriaRecusada(MensagemLiberacaoPropria(b, op, entregues) +
                                   QStringLiteral(" Nada foi desbloqueado."));
}

} // namespace

platform::ResultSet LeComListaChaves(platform::Session& sessao, int lista, const QList<qint64>& chaves,
                                     const std::function<platform::ResultSet()>& leitura)
{
    Executor sql(sessao);
    // Never committed: the list lives only for the read.
    Transacao transacao(sessao);
    sql.valores.insert(QStringLiteral("CHAVE"), lista);
    sql(kLimpaLista);
    preencheLista(sql, lista, chaves);
    return leitura();
}

// A failure anywhere, the opening of the transaction included, reaches the log after the roll-back.
ResultadoBloqueio ComandoBloqueio::executa(const EntradaBloqueio& entrada)
try {
    // A block record of company 0 would never be listed for any company, and a release without one has
    // no company to answer for it.
    if (entrada.empresa <= 0)
        throw platform::Exception(QStringLiteral("Empresa não informada: nenhum bloqueio ou desbloqueio foi "
                                                 "gravado. Informe o campo Empresa."));
    // A label that fills several grid rows is handed over once.
    QList<qint64> chaves;
    chaves.reserve(entrada.chaves.size());
    QSet<qint64> vistas;
    for (qint64 c : entrada.chaves)
        if (!vistas.contains(c)) {
            vistas.insert(c);
            chaves << c;
        }
    const QElapsedTimer relogio = registraPedido(entrada, chaves.size());

    Executor sql(m_sessao);
    sql.valores = {
        {QStringLiteral("CODIGO_EMPRESA"), qlonglong(entrada.empresa)},
        {QStringLiteral("ID_SETOR_INDUSTRIA"), qlonglong(entrada.setor)},
        {QStringLiteral("ID_MOTIVO_BLOQUEIO"), qlonglong(entrada.motivo)},
        {QStringLiteral("NUMERO_DOCUMENTO"), entrada.documento},
        {QStringLiteral("OBSERVACAO_PARECER"), entrada.observacao},
        {QStringLiteral("ESPERA_TRAVA"), esperaTrava()},
    };
    ResultadoBloqueio r;
    std::optional<Transacao> transacao;
    try {
        transacao.emplace(m_sessao);
        sql(kTravaBloqueios);
    } catch (const platform::DatabaseError& e) {
        if (!travaOcupada(e)) throw;
        throw platform::Exception(
            QStringLiteral("Outro usuário está gravando bloqueios. Tente novamente em instantes."));
    }
    limpaListas(sql);
    switch (entrada.operacao) {
    case OperacaoBloqueio::Bloqueio:
        preencheLista(sql, ListaChaves::Etiquetas, chaves);
        verificaEmpresas(sql, true);
        r.selecionadas = chaves.size();
        // Labels blocked by another operator since they were selected are already held elsewhere:
        // with none left there is nothing to block and no record is written.
        if (sql.valor(kContaLivres) > 0) {
            r.registro = sql.valor(kNovoBloqueio);
            sql.valores.insert(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"), qlonglong(r.registro));
            r.gravadas = sql.executa(kHistoricoBloqueio);
            sql.executa(kMarcaBloqueadas);
        }
        r.ignoradas = r.selecionadas - r.gravadas;
        break;
    case OperacaoBloqueio::DesbloqueioEtiquetas:
        preencheLista(sql, ListaChaves::Etiquetas, chaves);
        verificaEmpresas(sql, false);
        verificaQuatroOlhos(sql, entrada.operacao, chaves.size());
        r.selecionadas = chaves.size();
        r.gravadas = sql.executa(kHistoricoDesbloqueioEtiquetas);
        sql.executa(kDesmarcaEtiquetas);
        r.ignoradas = r.selecionadas - r.gravadas;
        break;
    case OperacaoBloqueio::LiberacaoRegistros:
        preencheLista(sql, ListaChaves::Registros, chaves);
        verificaEmpresas(sql, false);
        verificaQuatroOlhos(sql, entrada.operacao, chaves.size());
        r.gravadas = liberaRegistros(sql, kHistoricoLiberacao, kFechaRegistros, r.registrosFechados);
        break;
    case OperacaoBloqueio::LiberacaoDocumento:
        // A document released by another operator meanwhile is left as that release left it.
        sql.valores.insert(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"), qlonglong(entrada.registro));
        if (sql.valor(kRegistroAberto) == 0) break;
        preencheLista(sql, ListaChaves::Registros, {entrada.registro});
        verificaEmpresas(sql, false);
        verificaQuatroOlhos(sql, entrada.operacao, 1);
        r.gravadas = liberaRegistros(sql, kHistoricoLiberacao, kFechaRegistros, r.registrosFechados);
        r.registro = entrada.registro;
        break;
    case OperacaoBloqueio::LiberacaoParcial:
        preencheLista(sql, ListaChaves::Registros, {entrada.registro});
        preencheLista(sql, ListaChaves::EtiquetasParciais, chaves);
        verificaEmpresas(sql, false);
        verificaQuatroOlhos(sql, entrada.operacao, 1);
        r.selecionadas = chaves.size();
        sql.valores.insert(QStringLiteral("ULTIMO_HISTORICO"), qlonglong(sql.valor(kUltimoHistorico)));
        r.gravadas = sql.executa(kHistoricoLiberacaoParcial);
        // The record keeps the data of the last step that released something.
        if (r.gravadas > 0) {
            sql.executa(kDesmarcaLiberadas);
            sql.executa(kRegistraLiberacaoParcial);
            r.registro = entrada.registro;
        }
        r.ignoradas = r.selecionadas - r.gravadas;
        // The marked labels travel in key list 10 for this write only.
        sql.valores.insert(QStringLiteral("CHAVE"), ListaChaves::EtiquetasParciais);
        sql(kLimpaLista);
        break;
    }
    transacao->commit();
    registraGravacao(entrada, r, relogio);
    return r;
} catch (const std::exception& falha) {
    registraFalha(entrada, falha);
    throw;
}

bool LiberacaoQuatroOlhos()
{
    const QString v =
        platform::InstallationSettings::value(QStringLiteral("liberacao_quatro_olhos")).trimmed().toLower();
    return v == QStringLiteral("1") || v == QStringLiteral("sim") || v == QStringLiteral("true");
}

BloqueiosProprios LeBloqueiosProprios(platform::Session& sessao, OperacaoBloqueio operacao,
                                      const QList<qint64>& chaves, qint64 registro)
{
    if (operacao == OperacaoBloqueio::Bloqueio) return {};
    const bool porEtiqueta = operacao == OperacaoBloqueio::DesbloqueioEtiquetas;
    const bool umRegistro =
        operacao == OperacaoBloqueio::LiberacaoDocumento || operacao == OperacaoBloqueio::LiberacaoParcial;
    BloqueiosProprios b;
    Executor sql(sessao);
    LeComListaChaves(sessao, porEtiqueta ? ListaChaves::Etiquetas : ListaChaves::Registros,
                     umRegistro ? QList<qint64>{registro} : chaves, [&] {
                         b = leProprios(sql, operacao);
                         return platform::ResultSet();
                     });
    return b;
}

QString MensagemLiberacaoPropria(const BloqueiosProprios& b, OperacaoBloqueio operacao, qsizetype entregues)
{
    const bool porEtiqueta = operacao == OperacaoBloqueio::DesbloqueioEtiquetas;
    // A long selection names the first few; the count says the rest.
    constexpr qsizetype nomeados = 10;
    QStringList nomes;
    for (qsizetype i = 0; i < b.proprios.size() && i < nomeados; ++i) {
        const BloqueioProprio& p = b.proprios[i];
        nomes << (!p.descricao.trimmed().isEmpty()
                      ? p.descricao
                      : (porEtiqueta ? QStringLiteral("etiqueta %1") : QStringLiteral("registro %1"))
                            .arg(p.chave));
    }
    const QString quem =
        b.usuario.isEmpty() ? QStringLiteral("você") : QStringLiteral("você (%1)").arg(b.usuario);
    const QString lista =
        (porEtiqueta ? QStringLiteral("Etiqueta(s): ") : QStringLiteral("Documento(s): ")) +
        nomes.join(QStringLiteral(", ")) +
        (b.proprios.size() > nomeados ? QStringLiteral(" e mais %1").arg(b.proprios.size() - nomeados)
                                      : QString()) +
        QLatin1Char('.');
    const qsizetype n = b.proprios.size();
    if (n >= entregues)
        return (n == 1 ? QStringLiteral("ATENÇÃO! Liberação em quatro olhos: o bloqueio foi feito por %1. ")
                       : QStringLiteral(
                             "ATENÇÃO! Liberação em quatro olhos: os bloqueios foram feitos por %1. "))
                   .arg(quem) +
               QStringLiteral("O desbloqueio deve ser realizado por outro usuário. ") + lista;
    return QStringLiteral("ATENÇÃO! Liberação em quatro olhos: dos %1 bloqueios selecionados, ")
               .arg(entregues) +
           (n == 1
                ? QStringLiteral("1 foi feito por %1 e deve ser desbloqueado por outro usuário. Desmarque-o "
                                 "para desbloquear os demais. ")
                      .arg(quem)
                : QStringLiteral("%1 foram feitos por %2 e devem ser desbloqueados por outro usuário. "
                                 "Desmarque-os para desbloquear os demais. ")
                      .arg(QString::number(n), quem)) +
           lista;
}
