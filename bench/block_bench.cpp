// Blocking and releasing many labels at once, end to end, on a plant of any size:
//
//   1. block: the block dialog's command with N labels: key list 1 filled and the write, in one
//      transaction;
//   2. release: the command releasing the block record just written: key list 9 filled, the record
//      closed and its N labels released, in one transaction.
//
//   qc_bench_block (--sqlite DIR | --postgres CONNINFO) [--labels N] [--rounds R]
//
// Each figure is the median of the rounds, in milliseconds, next to the same statements sent straight to
// the session in the same run (the key list filled in a transaction of its own, then the bare write), and
// their ratio. Every round leaves the labels as it found them (unblocked); the history grows by 2N rows
// per round.
#include <bench/Direto.h>
#include <bench/Medicao.h>
#include <data/quality/ComandoBloqueio.h>
#include <plantdb/lib/PlantRoutines.h>
#include <platform/core/Exception.h>
#include <platform/db/LocalTimeZone.h>
#include <platform/db/Session.h>
#include <platform/db/SqlText.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::direto;
using bench::escalar;
using bench::mediana;

} // namespace

// Runs the whole benchmark. It reads the options, opens one session, and takes from the plant a
// company, a sector, both motives and the first N unblocked labels. Each round then times the
// module's block and release, followed by the same writes sent straight to the session. It prints
// the medians and returns 0. It returns 2 when no plant is given and 1 on any other failure.
int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce(); // as qc-host does
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(
        QStringLiteral("Blocks and releases N labels through the block dialog's command."));
    cl.addHelpOption();
    cl.addOption(
        {QStringLiteral("sqlite"), QStringLiteral("Folder of a SQLite plant."), QStringLiteral("DIR")});
    cl.addOption({QStringLiteral("postgres"), QStringLiteral("Connection string of a PostgreSQL plant."),
                  QStringLiteral("CONNINFO")});
    cl.addOption({QStringLiteral("labels"), QStringLiteral("Labels per block (default 10000)."),
                  QStringLiteral("N"), QStringLiteral("10000")});
    cl.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds (default 3)."), QStringLiteral("R"),
                  QStringLiteral("3")});
    cl.process(app);
    // Unlike the rounds, the label count is used as given; text that is not a number reads as 0.
    const int n = cl.value(QStringLiteral("labels")).toInt();
    // Clamped to at least one round, so "--rounds 0" or a non-number still runs once.
    const int rodadas = std::max(1, cl.value(QStringLiteral("rounds")).toInt());

    std::unique_ptr<platform::Session> sessao;
    try {
        // When both options are given, --sqlite is used. The plant routines are installed before
        // the SQLite session is opened.
        if (cl.isSet(QStringLiteral("sqlite"))) {
            plantdb::installSqliteRoutines();
            sessao =
                platform::Session::openSqlite(cl.value(QStringLiteral("sqlite")), QStringLiteral("KELDA"));
        } else if (cl.isSet(QStringLiteral("postgres"))) {
            sessao = platform::Session::openPostgres(cl.value(QStringLiteral("postgres")));
        } else {
            // Exit code 2 marks a usage error, apart from the 1 of a plant or run failure.
            std::fprintf(stderr, "qc_bench_block: --sqlite or --postgres is needed\n");
            return 2;
        }
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "qc_bench_block: %s\n", qPrintable(e.message()));
        return 1;
    }
    platform::Session& s = *sessao;

    // The lowest company code; a plant without companies yields 0, since the null MIN converts to
    // 0.
    const CodigoEmpresa empresa = CodigoEmpresa(
        escalar(s, QStringLiteral("SELECT MIN(CODIGO_EMPRESA) FROM KELDA_FIS.EMPRESA")).toLongLong());
    // Each of the three is 0 when the plant has no active row of that kind; the check below
    // catches this.
    const auto [setor, motivoB, motivoD] = bench::catalogoBloqueio(s);
    std::vector<qint64> ids;
    {
        // The N lowest ids among unblocked labels. Each round leaves them unblocked again, so
        // every round works on the same labels.
        const platform::ResultSet rs =
            direto(s, QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA "
                                     "WHERE COALESCE(BLOQUEADO, 0) = 0 ORDER BY ID_LOTE_ENTRADA LIMIT %1")
                          .arg(n));
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.push_back(rs.at(r, 0).toLongLong());
    }
    // Stops before anything is written if the plant cannot supply the whole set of labels and
    // catalogue rows.
    if (int(ids.size()) < n || setor == 0 || motivoB == 0 || motivoD == 0) {
        std::fprintf(stderr,
                     "qc_bench_block: the plant lacks %d unblocked labels, an active sector or motives of "
                     "both kinds\n",
                     n);
        return 1;
    }
    // Only used in the printed header.
    const qint64 totalEtiquetas =
        escalar(s, QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA")).toLongLong();

    // The dialog's command, as the block and unblock commands hand it over; the labels it wrote.
    auto grava = [&](OperacaoBloqueio operacao, const QList<qint64>& chaves) {
        // The motive follows the operation: the block motive for a block, the unblock motive for
        // any other operation.
        EntradaBloqueio e;
        e.operacao = operacao;
        e.empresa = empresa;
        e.setor = setor;
        e.motivo = operacao == OperacaoBloqueio::Bloqueio ? motivoB : motivoD;
        e.documento = QStringLiteral("BENCH");
        e.observacao = QStringLiteral("Medição de bloqueio em massa");
        e.chaves = chaves;
        // Returns the number of labels the command wrote, which the loop compares with N.
        return ComandoBloqueio(s).executa(e).gravadas;
    };
    const QList<qint64> etiquetas(ids.begin(), ids.end());
    // The same work sent straight to the session: the fill as inserts of 500 rows in one transaction,
    // then the set-based statements of the write, in one transaction.
    const QString idSetor = QString::number(setor);
    // Deletes both key lists 1 and 9, then inserts the keys in batches of at most 500 rows, all in
    // one transaction. For example, 1200 keys give batches of 500, 500 and 200, and the first
    // batch binds 501 values: the key, then 500 numbers.
    auto encheDireto = [&](int chave, const std::vector<qint64>& chaves) {
        s.begin();
        direto(s, QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE IN (1, 9)"));
        for (size_t inicio = 0; inicio < chaves.size(); inicio += 500) {
            const size_t fim = std::min(chaves.size(), inicio + 500);
            QStringList linhas;
            std::vector<QVariant> valores{chave}; // :C, then :N0, :N1, ... (a repeated name is one parameter)
            for (size_t i = inicio; i < fim; ++i) {
                linhas << QStringLiteral("(:C, :N%1)").arg(i - inicio);
                // Numbers are bound as doubles; the bare statements read them back with
                // CAST(CL.NUMERO AS BIGINT).
                valores.push_back(double(chaves[i]));
            }
            direto(s,
                   QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES ") +
                       linhas.join(QStringLiteral(", ")),
                   valores);
        }
        s.commit();
    };

    // One entry per round in each series. The bare fill and write are kept apart and summed after
    // the loop.
    std::vector<double> totalB, totalD, bareFillB, bareWriteB, bareFillD, bareWriteD;
    bool ok = true;
    // The loop ends at the first round that fails, and no figures are printed.
    for (int r = 0; r < rodadas && ok; ++r) {
        QElapsedTimer t;
        qint64 gravadas = 0;
        // ---- the module ----
        try {
            t.start();
            // The module's block is timed as one figure, covering both the key list fill and the
            // write.
            gravadas = grava(OperacaoBloqueio::Bloqueio, etiquetas);
            totalB.push_back(double(t.nsecsElapsed()) / 1e6);
            // A block that writes any count other than N ends the run, because the release and the
            // medians would then measure something else.
            ok = gravadas == n;
            if (!ok) {
                std::fprintf(stderr, "qc_bench_block: the block wrote %lld labels, not %d\n",
                             qlonglong(gravadas), n);
                break;
            }
            // The record to release is taken as the highest block record id, that is, the one the
            // block above just inserted.
            const qint64 registro =
                escalar(s, QStringLiteral(
                               "SELECT MAX(ID_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
                    .toLongLong();
            t.restart();
            // A release takes the block record's id as its only key and must again write N labels.
            gravadas = grava(OperacaoBloqueio::LiberacaoRegistros, {registro});
            totalD.push_back(double(t.nsecsElapsed()) / 1e6);
            ok = gravadas == n;
            if (!ok) {
                std::fprintf(stderr, "qc_bench_block: the release wrote %lld labels, not %d\n",
                             qlonglong(gravadas), n);
                break;
            }
        } catch (const platform::Exception& e) {
            std::fprintf(stderr, "qc_bench_block: %s\n", qPrintable(e.message()));
            ok = false;
            break;
        }

        // ---- the bare session: the same statements, without datasets or dialog ----
        t.restart();
        // The bare block fill puts the same N ids in key list 1.
        encheDireto(1, ids);
        bareFillB.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        s.begin();
        // The write transaction opens with the same trava_bloqueios call before any insert.
        direto(s, QStringLiteral("SELECT trava_bloqueios() FROM DUAL"));
        // Inserts the block record and reads back its new id, which the release statements below
        // use as :R.
        const qint64 reg =
            direto(s,
                   QStringLiteral(
                       "INSERT INTO KELDA_PCP.BLOQUEIO_LOTE_ENTRADA (CODIGO_EMPRESA, NUMERO_DOCUMENTO, "
                       "DATA_BLOQUEIO) VALUES (:E, 'BARE', sysdate()) RETURNING ID_BLOQUEIO_LOTE_ENTRADA"),
                   {empresa})
                .at(0, 0)
                .toLongLong();
        // History rows are inserted before the flag is set. The insert selects only labels still
        // at BLOQUEADO 0, so after the update it would find none.
        direto(
            s,
            QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                           "ID_SETOR_INDUSTRIA, BLOQUEADO, "
                           "DATA_OPERACAO, ID_BLOQUEIO_LOTE_ENTRADA) SELECT LE.ID_LOTE_ENTRADA, CAST(:S AS "
                           "INTEGER), 1, sysdate(), "
                           "CAST(:R AS INTEGER) FROM KELDA_PCP.LOTE_ENTRADA LE WHERE LE.ID_LOTE_ENTRADA IN "
                           "(SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1) "
                           "AND COALESCE(LE.BLOQUEADO, 0) = 0"),
            {idSetor, reg});
        // Sets the flag on the same labels, under the same unblocked condition.
        direto(s, QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA IN "
                                 "(SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE "
                                 "= 1) AND COALESCE(BLOQUEADO, 0) = 0"));
        s.commit();
        bareWriteB.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // Key list 9 gets a single row, the record id. The bare release below reads the record
        // through :R instead.
        encheDireto(9, {reg});
        bareFillD.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        s.begin();
        direto(s, QStringLiteral("SELECT trava_bloqueios() FROM DUAL"));
        // Copies the record's blocking history rows as release rows with BLOQUEADO 0, before the
        // labels are unblocked.
        direto(s,
               QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                              "DATA_OPERACAO, "
                              "ID_BLOQUEIO_LOTE_ENTRADA) SELECT H.ID_LOTE_ENTRADA, 0, sysdate(), "
                              "H.ID_BLOQUEIO_LOTE_ENTRADA "
                              "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H WHERE H.ID_BLOQUEIO_LOTE_ENTRADA "
                              "= :R AND H.BLOQUEADO = 1"),
               {reg});
        // Unblocks every label whose history row points at the record.
        direto(s,
               QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 WHERE ID_LOTE_ENTRADA IN "
                              "(SELECT H.ID_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H WHERE "
                              "H.ID_BLOQUEIO_LOTE_ENTRADA = :R)"),
               {reg});
        // Closes the record by setting its release date, still inside the same transaction.
        direto(s,
               QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET DATA_DESBLOQUEIO = sysdate() WHERE "
                              "ID_BLOQUEIO_LOTE_ENTRADA = :R"),
               {reg});
        s.commit();
        bareWriteD.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    if (!ok) return 1;

    // Prints the module's median, the bare median and their ratio, which is 0 when the bare median
    // is 0. For example, 240 ms against 200 ms gives a ratio of 1.20.
    auto linha = [](const char* nome, const std::vector<double>& nosso, const std::vector<double>& bare) {
        const double a = mediana(nosso), b = mediana(bare);
        std::printf("  %-44s %9.1f ms   bare session %9.1f ms   ratio %5.2f\n", nome, a, b,
                    b > 0 ? a / b : 0.0);
    };
    std::vector<double> bareTotalB, bareTotalD;
    // Every series holds one entry per round once the loop completes, so the indexes match. A
    // round with a 30 ms fill and a 170 ms write counts as 200 ms.
    for (size_t i = 0; i < totalB.size(); ++i) {
        bareTotalB.push_back(bareFillB[i] + bareWriteB[i]);
        bareTotalD.push_back(bareFillD[i] + bareWriteD[i]);
    }
    // The header names the engine, the plant's total label count, N and the number of rounds.
    std::printf("%s plant, %lld labels; %d labels per block, median of %d rounds\n",
                s.kind() == platform::Session::Kind::SQLite ? "SQLite" : "PostgreSQL",
                qlonglong(totalEtiquetas), n, rodadas);
    linha("block: end to end", totalB, bareTotalB);
    linha("release of the document: end to end", totalD, bareTotalD);
    return 0;
}
