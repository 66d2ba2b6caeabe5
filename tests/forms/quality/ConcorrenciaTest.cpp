// Several workstations blocking, unblocking and releasing the same labels at once, each on its own
// database session, for a bounded number of rounds. Every operation runs the block dialog's command, which
// fills the session's key lists and writes in one transaction; the detail dialogs' releases (a whole
// document, some labels of a return) run alongside the grids' operations. Afterwards the plant must hold
// together: each label's flag agrees with its latest history row, no label was blocked twice in a row, each
// history row was written by a committed operation on a key of that operation's own list, each block record
// was closed at most once, and only a partial release that released something changed a record after its
// closing. The figures are printed for the closing note.
#include <data/quality/ComandoBloqueio.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>
#include <platform/db/SqlText.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace {

// One operation as a worker ran it.
struct OperacaoFeita
{
    // B block, E unblock by label, L release block records, D release one document (its detail dialog),
    // P release some labels of one record (the return's detail dialog)
    char tipo = 'B';
    QString marca; // travels in OBSERVACAO_PARECER (and OBSERVACAO of a new record)
    QString documento;
    QList<qint64> lista; // the keys filled: labels (B, E, P) or block records (L)
    qint64 alvo = 0;     // D, P: the record the detail dialog releases
    bool ok = false;
    qint64 registro = 0; // B: the record written; D, P: the record closed or updated (0: none)
    qint64 gravadas = 0; // history rows the operation's insert wrote
};

// Runs statements written with :name parameters on one session, binding values by name.
class Executor
{
public:
    explicit Executor(platform::Session& s) : m_s(s) {}
    platform::ResultSet operator()(const char* sql, const QMap<QString, QVariant>& valores = {})
    {
        const platform::ParsedSql p = platform::parseSql(QString::fromUtf8(sql));
        std::vector<QVariant> v;
        for (const QString& n : p.names)
            v.push_back(valores.value(n.toUpper()));
        return m_s.execute(m_s.kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText, v);
    }

private:
    platform::Session& m_s;
};

class ConcorrenciaTest : public PlantTest
{
protected:
    // Lists each change of a block record, so that a second closing cannot hide behind the last one.
    void auditaFechamentos()
    {
        if (GetParam() == Backend::SQLite) {
            plant->admin().executeScript(QStringLiteral(
                "CREATE TABLE KELDA_PCP.T_AUDITORIA_BLOQUEIO (ID_BLOQUEIO INTEGER, ESTAVA_FECHADO INTEGER, "
                "PARECER VARCHAR(2000));"
                "CREATE TRIGGER KELDA_PCP.T_AUDITA AFTER UPDATE ON BLOQUEIO_LOTE_ENTRADA BEGIN "
                "INSERT INTO T_AUDITORIA_BLOQUEIO VALUES (NEW.ID_BLOQUEIO_LOTE_ENTRADA, "
                "CASE WHEN OLD.DATA_DESBLOQUEIO IS NULL THEN 0 ELSE 1 END, NEW.PARECER_DESBLOQUEIO); END;"));
        } else {
            plant->admin().executeScript(QStringLiteral(
                "CREATE TABLE KELDA_PCP.T_AUDITORIA_BLOQUEIO (ID_BLOQUEIO BIGINT, ESTAVA_FECHADO INTEGER, "
                "PARECER VARCHAR(2000));"
                "CREATE FUNCTION KELDA_PCP.F_AUDITA() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                "AS $$ BEGIN "
                "INSERT INTO KELDA_PCP.T_AUDITORIA_BLOQUEIO VALUES (NEW.ID_BLOQUEIO_LOTE_ENTRADA, "
                "CASE WHEN OLD.DATA_DESBLOQUEIO IS NULL THEN 0 ELSE 1 END, NEW.PARECER_DESBLOQUEIO); RETURN "
                "NEW; END $$;"
                "CREATE TRIGGER T_AUDITA AFTER UPDATE ON KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                "FOR EACH ROW EXECUTE FUNCTION KELDA_PCP.F_AUDITA();"));
        }
    }
};

// One worker: its own session, its own random choices, a log of what it did.
struct Trabalhador
{
    int numero = 0;
    std::unique_ptr<platform::Session> sessao;
    std::vector<OperacaoFeita> log;
    int revertidas = 0;
    QStringList erros;            // the text of each rolled-back operation
    QStringList listasMisturadas; // key lists that read back other than filled
};

} // namespace

TEST_P(ConcorrenciaTest, OperatorsAtOnceKeepThePlantConsistent)
{
    const bool postgres = GetParam() == Backend::PostgreSQL;
    const int trabalhadores = postgres ? 8 : 2;
    const int rodadas = postgres ? 120 : 40;
    const qint64 limiteMs = 35000;

    LabelFixture fx(*plant);
    const qint64 setor = fx.setor(1, QStringLiteral("QUALIDADE"));
    const qint64 motivoB = fx.motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
    const qint64 motivoD = fx.motivo(2, QStringLiteral("LIBERADO"), QStringLiteral("D"));
    QList<qint64> etiquetas;
    for (int i = 0; i < 48; ++i)
        etiquetas << fx.etiqueta();
    // A few labels blocked elsewhere in the suite, without document: the ones unblocked by label.
    fx.bloqueia(etiquetas.mid(0, 8), {.setor = setor, .motivo = motivoB});
    fx.bloqueia(etiquetas.mid(8, 8), {.setor = setor, .motivo = motivoB});
    const qint64 historicoInicial =
        plant
            ->scalar(QStringLiteral(
                "SELECT MAX(ID_HIST_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();
    const qint64 registroInicial =
        plant
            ->scalar(
                QStringLiteral("SELECT MAX(ID_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();
    auditaFechamentos();

    // On PostgreSQL each worker is an operator's own login, with the operators' role's rights only (the
    // audit above writes with its maker's).
    std::vector<Trabalhador> equipe(static_cast<size_t>(trabalhadores));
    for (int w = 0; w < trabalhadores; ++w) {
        equipe[size_t(w)].numero = w + 1;
        if (!postgres) {
            equipe[size_t(w)].sessao = plant->connect();
            continue;
        }
        const QString login =
            QStringLiteral("qc_operador%1_%2").arg(w + 1).arg(QCoreApplication::applicationPid());
        // Each login works with the plant's companies, as its permissions say.
        plant->sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT ?, "
                                  "CODIGO_EMPRESA FROM KELDA_FIS.EMPRESA"),
                   {login.toUpper()});
        equipe[size_t(w)].sessao = plant->connectAs(login, TestPlant::Papel::Operador);
    }

    QElapsedTimer relogio;
    relogio.start();
    auto trabalha = [&](Trabalhador& eu) {
        Executor sql(*eu.sessao);
        std::mt19937 sorte(unsigned(1000 + eu.numero));
        auto sorteia = [&](int n) { return int(sorte() % unsigned(n)); };
        for (int rodada = 1; rodada <= rodadas && relogio.elapsed() < limiteMs; ++rodada) {
            // What the worker's screen shows: read now, stale by the time it writes.
            QList<qint64> livres, semDocumento, bloqueadas, abertos;
            QMap<qint64, QList<qint64>> seguradas; // record (open or closed) -> the labels it holds
            QHash<qint64, QString> documentoVisto;
            {
                const platform::ResultSet rs = sql(
                    "SELECT LE.ID_LOTE_ENTRADA, COALESCE(LE.BLOQUEADO, 0), COALESCE(H.NUMERO_DOCUMENTO, ''), "
                    "COALESCE(H.BLOQUEADO, 0), COALESCE(H.ID_BLOQUEIO_LOTE_ENTRADA, 0) "
                    "FROM KELDA_PCP.LOTE_ENTRADA LE LEFT JOIN KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA H "
                    "ON H.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA");
                for (int r = 0; r < rs.rowCount(); ++r) {
                    const qint64 id = rs.at(r, 0).toLongLong();
                    if (rs.at(r, 1).toInt() == 0) {
                        livres << id;
                    } else {
                        bloqueadas << id;
                        if (rs.at(r, 2).toString().isEmpty()) semDocumento << id;
                        if (rs.at(r, 3).toInt() == 1 && rs.at(r, 4).toLongLong() != 0) {
                            seguradas[rs.at(r, 4).toLongLong()] << id;
                            documentoVisto.insert(rs.at(r, 4).toLongLong(), rs.at(r, 2).toString());
                        }
                    }
                }
                const platform::ResultSet ab =
                    sql("SELECT ID_BLOQUEIO_LOTE_ENTRADA, COALESCE(NUMERO_DOCUMENTO, '') "
                        "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE DATA_DESBLOQUEIO IS NULL");
                for (int r = 0; r < ab.rowCount(); ++r) {
                    abertos << ab.at(r, 0).toLongLong();
                    documentoVisto.insert(ab.at(r, 0).toLongLong(), ab.at(r, 1).toString());
                }
            }
            OperacaoFeita op;
            const int dado = sorteia(20);
            op.tipo = dado < 9 ? 'B' : dado < 12 ? 'L' : dado < 15 ? 'E' : dado < 17 ? 'D' : 'P';
            if ((op.tipo == 'L' || op.tipo == 'D') && abertos.isEmpty()) op.tipo = 'B';
            if (op.tipo == 'P' && seguradas.isEmpty()) op.tipo = 'B';
            // Unblocking by label takes labels blocked without a document; a stale grid now and then (or one
            // whose labels without a document are all gone) offers labels blocked under a document since.
            const QList<qint64>& paraDesbloquear =
                semDocumento.isEmpty() || sorteia(3) == 0 ? bloqueadas : semDocumento;
            if (op.tipo == 'E' && paraDesbloquear.isEmpty()) op.tipo = 'B';
            op.marca = QStringLiteral("W%1 R%2 %3").arg(eu.numero).arg(rodada).arg(QLatin1Char(op.tipo));
            auto escolhe = [&](QList<qint64> de, int quantos) {
                QList<qint64> out;
                while (!de.isEmpty() && out.size() < quantos)
                    out << de.takeAt(sorteia(int(de.size())));
                return out;
            };
            if (op.tipo == 'B') {
                // Mostly labels the screen showed as free, now and then any label (a stale grid).
                op.lista = escolhe(sorteia(4) == 0 || livres.isEmpty() ? etiquetas : livres, 1 + sorteia(6));
                op.documento = QStringLiteral("DOC %1").arg(op.marca);
            } else if (op.tipo == 'L') {
                op.lista = escolhe(abertos, 1 + sorteia(3));
            } else if (op.tipo == 'D') {
                op.alvo = abertos[sorteia(int(abertos.size()))];
                op.documento = documentoVisto.value(op.alvo);
            } else if (op.tipo == 'P') {
                // Some of the labels the record held on the screen, now and then with a label it never held
                // (marked on a stale grid): the release must leave that one alone.
                const QList<qint64> registros = seguradas.keys();
                op.alvo = registros[sorteia(int(registros.size()))];
                op.documento = documentoVisto.value(op.alvo);
                const QList<qint64>& dele = seguradas[op.alvo];
                op.lista = escolhe(dele, 1 + sorteia(int(dele.size())));
                if (sorteia(4) == 0) {
                    QList<qint64> alheias;
                    for (qint64 e : std::as_const(etiquetas))
                        if (!dele.contains(e)) alheias << e;
                    op.lista += escolhe(alheias, 1);
                }
            } else {
                op.lista = escolhe(paraDesbloquear, 1 + sorteia(3));
            }
            std::sort(op.lista.begin(), op.lista.end());
            EntradaBloqueio entrada;
            entrada.operacao = op.tipo == 'B'   ? OperacaoBloqueio::Bloqueio
                               : op.tipo == 'E' ? OperacaoBloqueio::DesbloqueioEtiquetas
                               : op.tipo == 'L' ? OperacaoBloqueio::LiberacaoRegistros
                               : op.tipo == 'D' ? OperacaoBloqueio::LiberacaoDocumento
                                                : OperacaoBloqueio::LiberacaoParcial;
            entrada.empresa = 1;
            entrada.setor = setor;
            entrada.motivo = op.tipo == 'B' ? motivoB : motivoD;
            entrada.documento = op.documento;
            entrada.observacao = op.marca;
            // The keys go in the order the operator ticked them, not sorted.
            entrada.chaves = op.lista;
            std::shuffle(entrada.chaves.begin(), entrada.chaves.end(), sorte);
            entrada.registro = op.alvo;
            try {
                const ResultadoBloqueio r = ComandoBloqueio(*eu.sessao).executa(entrada);
                op.registro = r.registro;
                op.gravadas = r.gravadas;
                op.ok = true;
                // The key lists the write read, read back on the same session: the grids' keys stay in
                // list 1 or 9, the detail dialogs' record in list 9, and a partial release's labels are
                // gone from list 10 with its commit.
                auto leLista = [&](int chave) {
                    const platform::ResultSet lida =
                        sql("SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO",
                            {{QStringLiteral("C"), chave}});
                    QList<qint64> lidas;
                    for (int r = 0; r < lida.rowCount(); ++r)
                        lidas << qint64(lida.at(r, 0).toDouble());
                    return lidas;
                };
                const QList<qint64> soAlvo{op.alvo};
                const bool listasCertas = op.tipo == 'B' || op.tipo == 'E' ? leLista(1) == op.lista
                                          : op.tipo == 'L'                 ? leLista(9) == op.lista
                                          : op.tipo == 'D' ? op.registro == 0 || leLista(9) == soAlvo
                                                           : leLista(9) == soAlvo && leLista(10).isEmpty();
                if (!listasCertas) eu.listasMisturadas << op.marca;
            } catch (const platform::Exception& e) {
                // The command has rolled its transaction back.
                ++eu.revertidas;
                eu.erros << e.message().left(80);
            }
            eu.log.push_back(op);
        }
    };
    std::vector<std::thread> linhas;
    for (Trabalhador& t : equipe)
        linhas.emplace_back(trabalha, std::ref(t));
    for (std::thread& t : linhas)
        t.join();
    const qint64 duracao = relogio.elapsed();

    // ----- the plant afterwards ------------------------------------------------------------------
    QStringList violacoes;
    auto viola = [&](const QString& v) { violacoes << v; };
    QHash<QString, const OperacaoFeita*> porMarca;
    QHash<QString, const OperacaoFeita*> revertidasPorMarca;
    QMap<char, int> ok, vazias;
    int jaLiberados = 0; // document releases that found their record released meanwhile
    int revertidas = 0;
    QStringList amostraErros;
    for (const Trabalhador& t : equipe) {
        revertidas += t.revertidas;
        amostraErros += t.erros.mid(0, 2);
        for (const QString& m : t.listasMisturadas)
            viola(QStringLiteral("key list of %1 read back other than filled").arg(m));
        for (const OperacaoFeita& op : t.log) {
            if (op.ok) {
                porMarca.insert(op.marca, &op);
                ++ok[op.tipo];
                if (op.gravadas == 0) ++vazias[op.tipo];
                if (op.tipo == 'D' && op.registro == 0) ++jaLiberados;
            } else {
                revertidasPorMarca.insert(op.marca, &op);
            }
        }
    }

    // Block records written during the run.
    QHash<qint64, QString> documentoDoRegistro;
    const platform::ResultSet regs =
        plant->sql(QStringLiteral("SELECT ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO, "
                                  "DATA_DESBLOQUEIO, PARECER_DESBLOQUEIO "
                                  "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"));
    QHash<qint64, QString> parecerFinal;
    for (int r = 0; r < regs.rowCount(); ++r) {
        const qint64 id = regs.at(r, 0).toLongLong();
        documentoDoRegistro.insert(id, regs.at(r, 1).toString());
        if (!regs.at(r, 3).isNull()) parecerFinal.insert(id, regs.at(r, 4).toString());
        if (id <= registroInicial) continue;
        const OperacaoFeita* op = porMarca.value(regs.at(r, 2).toString());
        if (!op || op->tipo != 'B' || op->registro != id)
            viola(QStringLiteral("record %1 (%2) not written by a committed block")
                      .arg(id)
                      .arg(regs.at(r, 2).toString()));
    }
    // A block writes a record exactly when it blocks a label; a document release reports its record when
    // it found it open, and one that found it released wrote nothing; a partial release reports its record
    // exactly when it released a label.
    for (const OperacaoFeita* op : std::as_const(porMarca)) {
        const bool coerente = op->tipo == 'B' ? (op->registro != 0) == (op->gravadas > 0)
                              : op->tipo == 'D'
                                  ? op->registro == op->alvo || (op->registro == 0 && op->gravadas == 0)
                              : op->tipo == 'P' ? op->registro == (op->gravadas > 0 ? op->alvo : 0)
                                                : true;
        if (!coerente)
            viola(QStringLiteral("%1: record %2 with %3 labels")
                      .arg(op->marca)
                      .arg(op->registro)
                      .arg(op->gravadas));
    }

    // Changes of records: each by a committed release of that record. A closing (a change of an open
    // record) at most once per record, and the one left standing. After its closing a record changes only
    // by a partial release that released one of its labels (a return released in steps).
    QHash<qint64, int> fechamentos;
    QHash<qint64, const OperacaoFeita*> fechadoPor;
    QHash<QString, int> mudancasPorMarca;
    int mudancasDeFechados = 0;
    const platform::ResultSet aud = plant->sql(
        QStringLiteral("SELECT ID_BLOQUEIO, ESTAVA_FECHADO, PARECER FROM KELDA_PCP.T_AUDITORIA_BLOQUEIO"));
    for (int r = 0; r < aud.rowCount(); ++r) {
        const qint64 id = aud.at(r, 0).toLongLong();
        const QString marca = aud.at(r, 2).toString();
        const OperacaoFeita* op = porMarca.value(marca);
        ++mudancasPorMarca[marca];
        if (aud.at(r, 1).toInt() == 1) {
            ++mudancasDeFechados;
            if (!op || op->tipo != 'P' || op->gravadas == 0)
                viola(QStringLiteral("record %1 changed after it was closed (%2)").arg(id).arg(marca));
        } else {
            ++fechamentos[id];
            fechadoPor.insert(id, op);
        }
        const bool dele = op && (op->tipo == 'L'                      ? op->lista.contains(id)
                                 : op->tipo == 'D' || op->tipo == 'P' ? op->alvo == id && op->registro == id
                                                                      : false);
        if (!dele)
            viola(QStringLiteral("record %1 closed by %2, not a committed release of it").arg(id).arg(marca));
    }
    // A detail dialog's release changes its record once when it reports it, and not at all otherwise.
    for (const OperacaoFeita* op : std::as_const(porMarca)) {
        if (op->tipo != 'D' && op->tipo != 'P') continue;
        const int esperadas = op->registro != 0 ? 1 : 0;
        if (mudancasPorMarca.value(op->marca) != esperadas)
            viola(QStringLiteral("%1 reported record %2, changed %3 records")
                      .arg(op->marca)
                      .arg(op->registro)
                      .arg(mudancasPorMarca.value(op->marca)));
    }
    for (auto it = documentoDoRegistro.cbegin(); it != documentoDoRegistro.cend(); ++it) {
        const int n = fechamentos.value(it.key());
        if (n > 1) viola(QStringLiteral("record %1 closed %2 times").arg(it.key()).arg(n));
        if ((n == 1) != parecerFinal.contains(it.key()))
            viola(QStringLiteral("record %1: %2 closings, closed now: %3")
                      .arg(it.key())
                      .arg(n)
                      .arg(parecerFinal.contains(it.key())));
    }

    // History, label by label, in its own order (date, then id).
    const platform::ResultSet hs =
        plant->sql(QStringLiteral("SELECT ID_HIST_BLOQUEIO_LOTE_ENTRADA, ID_LOTE_ENTRADA, BLOQUEADO, "
                                  "ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, "
                                  "OBSERVACAO_PARECER FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                                  "ORDER BY ID_LOTE_ENTRADA, DATA_OPERACAO, ID_HIST_BLOQUEIO_LOTE_ENTRADA"));
    QHash<QString, qint64> linhasPorMarca;
    QHash<qint64, int> ultimaDe;          // label -> BLOQUEADO of its latest row
    QHash<qint64, qint64> ultimoRegistro; // label -> ID_BLOQUEIO_LOTE_ENTRADA of its latest row
    for (int r = 0; r < hs.rowCount(); ++r) {
        const qint64 id = hs.at(r, 0).toLongLong();
        const qint64 lote = hs.at(r, 1).toLongLong();
        const int bloqueado = hs.at(r, 2).toInt();
        const QVariant registro = hs.at(r, 3);
        const QString marca = hs.at(r, 5).toString();
        const bool temAnterior = r > 0 && hs.at(r - 1, 1).toLongLong() == lote;
        ultimaDe.insert(lote, bloqueado);
        ultimoRegistro.insert(lote, registro.toLongLong());
        if (bloqueado == 1 && temAnterior && hs.at(r - 1, 2).toInt() == 1)
            viola(
                QStringLiteral("label %1 blocked twice in a row (row %2, %3)").arg(lote).arg(id).arg(marca));
        if (id <= historicoInicial) continue;
        const OperacaoFeita* op = porMarca.value(marca);
        if (!op) {
            viola(QStringLiteral("history row %1 by %2: %3")
                      .arg(id)
                      .arg(marca, revertidasPorMarca.contains(marca) ? QStringLiteral("rolled back")
                                                                     : QStringLiteral("unknown")));
            continue;
        }
        ++linhasPorMarca[marca];
        const QString onde = QStringLiteral("history row %1 (label %2) of %3").arg(id).arg(lote).arg(marca);
        if (op->tipo == 'B') {
            if (bloqueado != 1 || registro.toLongLong() != op->registro ||
                hs.at(r, 4).toString() != op->documento || !op->lista.contains(lote))
                viola(onde + QStringLiteral(": not the block it belongs to"));
        } else if (op->tipo == 'E') {
            if (bloqueado != 0 || !registro.isNull() || !op->lista.contains(lote))
                viola(onde + QStringLiteral(": not an unblock by label of a listed label"));
        } else {
            // L releases the labels of its listed records, D those of its record, P the listed labels of
            // its record.
            const qint64 reg = registro.toLongLong();
            const bool listado = op->tipo == 'L'   ? op->lista.contains(reg)
                                 : op->tipo == 'D' ? reg == op->alvo
                                                   : reg == op->alvo && op->lista.contains(lote);
            if (bloqueado != 0 || !listado || hs.at(r, 4).toString() != documentoDoRegistro.value(reg))
                viola(onde + QStringLiteral(": not a release of a listed record"));
            // The label was held by that very record: its previous row is a block row of it (or, for a
            // release of records, within one second, another release row of the same operation). A detail
            // dialog releases one record, each label once.
            const bool valeAnterior =
                temAnterior && hs.at(r - 1, 3).toLongLong() == reg &&
                (hs.at(r - 1, 2).toInt() == 1 || (op->tipo == 'L' && hs.at(r - 1, 5).toString() == marca));
            if (!valeAnterior) viola(onde + QStringLiteral(": the label was not held by record %1").arg(reg));
        }
    }
    for (const OperacaoFeita* op : std::as_const(porMarca))
        if (linhasPorMarca.value(op->marca) != op->gravadas)
            viola(QStringLiteral("%1 reported %2 rows, the history holds %3")
                      .arg(op->marca)
                      .arg(op->gravadas)
                      .arg(linhasPorMarca.value(op->marca)));

    // Flags: 1 exactly when the latest history row is a block row.
    const platform::ResultSet fl = plant->sql(
        QStringLiteral("SELECT ID_LOTE_ENTRADA, COALESCE(BLOQUEADO, 0) FROM KELDA_PCP.LOTE_ENTRADA"));
    for (int r = 0; r < fl.rowCount(); ++r) {
        const qint64 lote = fl.at(r, 0).toLongLong();
        const int esperado = ultimaDe.value(lote, 0);
        if (fl.at(r, 1).toInt() != esperado)
            viola(QStringLiteral("label %1: flag %2, latest history row says %3")
                      .arg(lote)
                      .arg(fl.at(r, 1).toInt())
                      .arg(esperado));
    }

    // Releasing a record as a whole (records tab, document detail) leaves it holding no label; only a
    // partial release closes a record that still holds some.
    for (auto it = ultimaDe.cbegin(); it != ultimaDe.cend(); ++it) {
        if (it.value() != 1) continue;
        const qint64 reg = ultimoRegistro.value(it.key());
        const OperacaoFeita* quem = fechadoPor.value(reg);
        if (quem && quem->tipo != 'P')
            viola(QStringLiteral("record %1 closed by %2 still holds label %3")
                      .arg(reg)
                      .arg(quem->marca)
                      .arg(it.key()));
    }

    int total = 0;
    for (int n : std::as_const(ok))
        total += n;
    std::printf(
        "[ stress   ] %s: %d sessions, %lld ms; operations committed %d (block %d of which %d found every "
        "label taken, "
        "unblock by label %d, release %d of which %d released nothing, document release %d of which %d found "
        "it released, partial release %d of which %d released nothing; %d changes of closed records), rolled "
        "back %d; violations %lld\n",
        postgres ? "PostgreSQL" : "SQLite", trabalhadores, qlonglong(duracao), total, ok.value('B'),
        vazias.value('B'), ok.value('E'), ok.value('L'), vazias.value('L'), ok.value('D'), jaLiberados,
        ok.value('P'), vazias.value('P'), mudancasDeFechados, revertidas, qlonglong(violacoes.size()));
    for (const QString& e : amostraErros.mid(0, 4))
        std::printf("[ stress   ]   rolled back: %s\n", qPrintable(e));
    for (const QString& v : violacoes.mid(0, 20))
        std::printf("[ stress   ]   violation: %s\n", qPrintable(v));
    std::fflush(stdout);
    EXPECT_EQ(violacoes.size(), 0);
    // Writes run one after the other: none waits for another in a cycle, so none is rolled back.
    EXPECT_EQ(revertidas, 0);
    EXPECT_GT(total, 0);
}

INSTANTIATE_ON_BOTH_BACKENDS(ConcorrenciaTest);
