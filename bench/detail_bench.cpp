// The document detail of a large block, end to end, on a plant of any size:
//
//   1. open: the record and the labels it holds, the two queries of the document dialog opened on the
//      module's database alias with every row fetched, against the bare engine running the same two
//      statements with the same id (the sqlite3 shell with the plant's routines, or psql; output discarded);
//   2. release: the block command releasing the document as the document dialog hands it over, against
//      the same release statements the block benchmark sends straight to the session.
//
//   qc_bench_detail (--sqlite DIR | --postgres CONNINFO) [--labels N] [--rounds R]
//                   [--sqlite3 PROGRAM] [--psql PROGRAM] [--routines EXTENSION] [--scripts DIR]
//
// Each round blocks N labels through the block command first (not timed): the same N labels in every round
// of a run, labels no block had taken before the run. Figures are medians of the rounds in milliseconds;
// the open's ratio is the median of each round's own ratio, ours and the engine's runs being next to each
// other in time. Every round leaves the labels as it found them (unblocked); the history grows by 4N rows
// per round (two blocks and two releases).
#include <bench/BareEngine.h>
#include <bench/Direto.h>
#include <bench/Medicao.h>
#include <bench/Planta.h>
#include <data/AliasBanco.h>
#include <data/quality/ComandoBloqueio.h>
#include <data/quality/ConsultaDocumentos.h>
#include <data/quality/U_ConsultaEtiquetasSQL.h>
#include <platform/core/Exception.h>
#include <platform/db/LocalTimeZone.h>
#include <platform/db/Query.h>
#include <platform/db/Session.h>
#include <platform/db/SqlText.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::cronometra;
using bench::direto;
using bench::escalar;
using bench::mediana;

} // namespace

int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce(); // as qc-host does
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Opens and releases the document detail of a large block."));
    cl.addHelpOption();
    bench::Planta planta;
    const QCommandLineOption labelsOption(QStringLiteral("labels"),
                                          QStringLiteral("Labels in the block (default 10000)."),
                                          QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds (default 3)."),
                                          QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption scriptsOption(QStringLiteral("scripts"),
                                           QStringLiteral("Keep the engine's scripts in this folder."),
                                           QStringLiteral("DIR"));
    planta.adicionaOpcoes(cl);
    cl.addOptions({labelsOption, roundsOption, scriptsOption});
    cl.process(app);
    const int n = cl.value(labelsOption).toInt();
    const int rodadas = std::max(1, cl.value(roundsOption).toInt());
    planta.abre(cl, "qc_bench_detail");
    if (cl.isSet(scriptsOption)) {
        planta.engine.keep = QDir(cl.value(scriptsOption)).absolutePath();
        QDir().mkpath(planta.engine.keep);
    }
    bench::Engine& engine = planta.engine;
    platform::Session& s = *planta.sessao;

    const CodigoEmpresa empresa = CodigoEmpresa(
        escalar(s, QStringLiteral("SELECT MIN(CODIGO_EMPRESA) FROM KELDA_FIS.EMPRESA")).toLongLong());
    const auto [setor, motivoB, motivoD] = bench::catalogoBloqueio(s);
    // Labels never blocked before, as most labels a block takes are: every run takes new ones, so that the
    // history the earlier runs left on their labels weighs on no figure.
    QList<qint64> etiquetas;
    {
        const platform::ResultSet rs = direto(
            s, QStringLiteral(
                   "SELECT LE.ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA LE "
                   "WHERE COALESCE(LE.BLOQUEADO, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                   "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H WHERE H.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA) "
                   "ORDER BY LE.ID_LOTE_ENTRADA LIMIT %1")
                   .arg(n));
        for (int r = 0; r < rs.rowCount(); ++r)
            etiquetas << rs.at(r, 0).toLongLong();
    }
    if (etiquetas.size() < n || setor == 0 || motivoB == 0 || motivoD == 0)
        bench::Planta::morre(
            "qc_bench_detail",
            QStringLiteral(
                "the plant lacks %1 labels never blocked, an active sector or motives of both kinds")
                .arg(n));
    const qint64 totalEtiquetas =
        escalar(s, QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA")).toLongLong();

    // The block command as the block dialog and the document dialog hand it over.
    auto bloqueia = [&] {
        EntradaBloqueio e;
        e.operacao = OperacaoBloqueio::Bloqueio;
        e.empresa = empresa;
        e.setor = setor;
        e.motivo = motivoB;
        e.documento = QStringLiteral("BENCH-DETALHE");
        e.observacao = QStringLiteral("Medição do detalhe do documento");
        e.chaves = etiquetas;
        const ResultadoBloqueio r = ComandoBloqueio(s).executa(e);
        if (r.gravadas != n || r.registro == 0)
            bench::Planta::morre("qc_bench_detail",
                                 QStringLiteral("the block wrote %1 labels, not %2").arg(r.gravadas).arg(n));
        return r.registro;
    };
    auto liberaDocumento = [&](qint64 registro) {
        EntradaBloqueio e;
        e.operacao = OperacaoBloqueio::LiberacaoDocumento;
        e.empresa = empresa;
        e.setor = setor;
        e.motivo = motivoD;
        e.observacao = QStringLiteral("Liberado após análise do lote");
        e.registro = registro;
        const ResultadoBloqueio r = ComandoBloqueio(s).executa(e);
        if (r.gravadas != n || r.registro != registro)
            bench::Planta::morre(
                "qc_bench_detail",
                QStringLiteral("the release wrote %1 labels, not %2").arg(r.gravadas).arg(n));
    };
    // The release block_bench sends straight to the session: key list 9 filled in a transaction of its
    // own, then the set-based statements in one transaction.
    auto liberaDireto = [&](qint64 registro) {
        s.begin();
        direto(s, QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE IN (1, 9)"));
        direto(s, QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, :N)"),
               {double(registro)});
        s.commit();
        s.begin();
        direto(s, QStringLiteral("SELECT trava_bloqueios() FROM DUAL"));
        direto(
            s,
            QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                           "DATA_OPERACAO, ID_BLOQUEIO_LOTE_ENTRADA) SELECT H.ID_LOTE_ENTRADA, 0, sysdate(), "
                           "H.ID_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H "
                           "WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = :R AND H.BLOQUEADO = 1"),
            {registro});
        direto(s,
               QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 WHERE ID_LOTE_ENTRADA IN "
                              "(SELECT H.ID_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H WHERE "
                              "H.ID_BLOQUEIO_LOTE_ENTRADA = :R)"),
               {registro});
        direto(s,
               QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET DATA_DESBLOQUEIO = sysdate() WHERE "
                              "ID_BLOQUEIO_LOTE_ENTRADA = :R"),
               {registro});
        s.commit();
    };

    // The document dialog's two queries.
    platform::Query registroQ(nullptr, AliasBanco);
    registroQ.setSql(ConsultaBloqueioAbertoSQL());
    platform::Query etiquetasQ(nullptr, AliasBanco);
    etiquetasQ.setSql(ConsultaEtiquetasDoBloqueioSQL(false));
    auto abre = [&](qint64 registro) {
        registroQ.close();
        etiquetasQ.close();
        return cronometra([&] {
            registroQ.paramByName(QStringLiteral("id_bloqueio_lote_entrada")).setInteger(registro);
            registroQ.open();
            etiquetasQ.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(registro);
            etiquetasQ.open();
        });
    };

    std::vector<double> abreNosso, abreRegistro, abreEtiquetas, abreRazao, libera, liberaBare;
    try {
        for (int r = 0; r < rodadas; ++r) {
            const qint64 registro = bloqueia();
            // Untimed: both sides warm, and the engine must see the rows the dialog got.
            abre(registro);
            const bench::Statement sr = bench::statementOf(registroQ), se = bench::statementOf(etiquetasQ);
            qint64 linhasRegistro = 0, linhasEtiquetas = 0;
            engine.run(sr, &linhasRegistro);
            engine.run(se, &linhasEtiquetas);
            if (registroQ.recordCount() != 1 || etiquetasQ.recordCount() != n || linhasRegistro != 1 ||
                linhasEtiquetas != n)
                bench::Planta::morre(
                    "qc_bench_detail",
                    QStringLiteral(
                        "the detail read %1 record(s) and %2 labels, the engine %3 and %4; %5 expected")
                        .arg(registroQ.recordCount())
                        .arg(etiquetasQ.recordCount())
                        .arg(linhasRegistro)
                        .arg(linhasEtiquetas)
                        .arg(n));
            abreNosso.push_back(abre(registro));
            abreRegistro.push_back(engine.run(sr));
            abreEtiquetas.push_back(engine.run(se));
            abreRazao.push_back(abreNosso.back() /
                                std::max(1e-3, abreRegistro.back() + abreEtiquetas.back()));
            registroQ.close();
            etiquetasQ.close();

            libera.push_back(cronometra([&] { liberaDocumento(registro); }));
            const qint64 outro = bloqueia();
            liberaBare.push_back(cronometra([&] { liberaDireto(outro); }));
        }
    } catch (const platform::Exception& e) {
        bench::Planta::morre("qc_bench_detail", e.message());
    }

    std::printf("%s plant, %lld labels; a document of %d labels, median of %d rounds\n",
                s.kind() == platform::Session::Kind::SQLite ? "SQLite" : "PostgreSQL",
                qlonglong(totalEtiquetas), n, rodadas);
    std::vector<double> abreEngine;
    for (size_t i = 0; i < abreRegistro.size(); ++i)
        abreEngine.push_back(abreRegistro[i] + abreEtiquetas[i]);
    std::printf("  %-36s %9.1f ms   engine %9.1f ms (record %.1f + labels %.1f)   ratio %5.2f\n",
                "open: record and its labels", mediana(abreNosso), mediana(abreEngine), mediana(abreRegistro),
                mediana(abreEtiquetas), mediana(abreRazao));
    const double a = mediana(libera), b = mediana(liberaBare);
    std::printf("  %-36s %9.1f ms   bare session %9.1f ms   ratio %5.2f\n", "release of the document", a, b,
                b > 0 ? a / b : 0.0);
    return 0;
}
