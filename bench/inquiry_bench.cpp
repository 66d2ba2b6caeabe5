// The label inquiry of one label with a long history, on a plant of any size: the label query and the
// history query the inquiry screen opens (every row fetched, each history row read as the panels read
// it), against the bare engine running the same two statements (the sqlite3 shell with the plant's
// routines, or psql; output discarded).
//
//   qc_bench_inquiry (--sqlite DIR | --postgres CONNINFO) [--cycles C] [--rounds R]
//                    [--sqlite3 PROGRAM] [--psql PROGRAM] [--routines EXTENSION]
//
// Before timing, one label never blocked gets C blocks and C releases (default 24) in its history, a
// minute apart, so that its history holds about 2C + 1 events; the label stays unblocked. Figures are medians
// of the rounds in milliseconds; the ratio is the median of each round's own ratio.
#include <bench/BareEngine.h>
#include <bench/Direto.h>
#include <bench/Medicao.h>
#include <bench/Planta.h>
#include <data/AliasBanco.h>
#include <data/labels/ConsultaEtiqueta.h>
#include <data/labels/ConsultaHistoricoEtiqueta.h>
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
    cl.setApplicationDescription(QStringLiteral("Opens the label inquiry of a label with a long history."));
    cl.addHelpOption();
    bench::Planta planta;
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Blocks and releases of the label (default 24)."),
                                          QStringLiteral("C"), QStringLiteral("24"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds (default 5)."),
                                          QStringLiteral("R"), QStringLiteral("5"));
    planta.adicionaOpcoes(cl);
    cl.addOptions({cyclesOption, roundsOption});
    cl.process(app);
    const int ciclos = std::max(0, cl.value(cyclesOption).toInt());
    const int rodadas = std::max(1, cl.value(roundsOption).toInt());
    planta.abre(cl, "qc_bench_inquiry");
    bench::Engine& engine = planta.engine;
    platform::Session& s = *planta.sessao;

    const auto [setor, motivoB, motivoD] = bench::catalogoBloqueio(s);
    const qint64 lote =
        escalar(s, QStringLiteral("SELECT MAX(LE.ID_LOTE_ENTRADA) FROM KELDA_PCP.LOTE_ENTRADA LE "
                                  "WHERE COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 0 "
                                  "AND LE.CANCELADO = 0 AND NOT EXISTS (SELECT 1 FROM "
                                  "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H WHERE "
                                  "H.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA)"))
            .toLongLong();
    if (lote == 0 || setor == 0 || motivoB == 0 || motivoD == 0)
        bench::Planta::morre(
            "qc_bench_inquiry",
            QStringLiteral(
                "the plant lacks a free label never blocked, an active sector or motives of both kinds"));
    const QString numero =
        escalar(s,
                QStringLiteral("SELECT NUMERO_CAIXA FROM KELDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = %1")
                    .arg(lote))
            .toString();
    const qint64 totalEtiquetas =
        escalar(s, QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA")).toLongLong();

    try {
        // Blocked and released by label in turn, a minute apart (events of the same second and the same lines
        // are one event); the label ends unblocked, as its last row says.
        const platform::ParsedSql p = platform::parseSql(QStringLiteral(
            "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
            "ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, OBSERVACAO_PARECER) "
            "VALUES (:L, :S, :M, :B, :D, 'BENCH', 'Medição da consulta da etiqueta')"));
        const QDateTime inicio(QDate(2026, 1, 5), QTime(8, 0));
        s.begin();
        for (int c = 0; c < 2 * ciclos; ++c)
            s.execute(s.kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText,
                      {lote, setor, c % 2 ? motivoD : motivoB, c % 2 ? 0 : 1, inicio.addSecs(60 * c)});
        s.commit();
    } catch (const platform::Exception& e) {
        bench::Planta::morre("qc_bench_inquiry", e.message());
    }

    platform::Query etiquetaQ(nullptr, AliasBanco);
    etiquetaQ.setSql(ConsultaEtiquetaSQL());
    platform::Query historicoQ(nullptr, AliasBanco);
    int eventos = 0;
    // What the inquiry does from the click: the label, then its history, each event read for its panel.
    auto consulta = [&] {
        etiquetaQ.close();
        historicoQ.close();
        return cronometra([&] {
            etiquetaQ.paramByName(QStringLiteral("numero_caixa")).setText(numero);
            etiquetaQ.open();
            PreparaConsultaHistorico(historicoQ, etiquetaQ.asString(QStringLiteral("NUMERO_CAIXA")));
            historicoQ.open();
            QList<EventoEtiqueta> lidos;
            for (int r = 0; r < historicoQ.recordCount(); ++r)
                lidos << EventoHistorico(historicoQ, r);
            eventos = int(lidos.size());
        });
    };

    std::vector<double> nosso, historico, motorEtiqueta, motorHistorico, razao;
    try {
        consulta(); // warm, and the statements as sent
        const bench::Statement se = bench::statementOf(etiquetaQ), sh = bench::statementOf(historicoQ);
        qint64 linhas = 0;
        engine.run(sh, &linhas);
        if (linhas != eventos || etiquetaQ.isEmpty())
            bench::Planta::morre(
                "qc_bench_inquiry",
                QStringLiteral("the inquiry read %1 events, the engine %2").arg(eventos).arg(linhas));
        for (int r = 0; r < rodadas; ++r) {
            nosso.push_back(consulta());
            historicoQ.close();
            historico.push_back(cronometra([&] {
                historicoQ.open();
                for (int i = 0; i < historicoQ.recordCount(); ++i)
                    EventoHistorico(historicoQ, i);
            }));
            motorEtiqueta.push_back(engine.run(se));
            motorHistorico.push_back(engine.run(sh));
            razao.push_back(nosso.back() / std::max(1e-3, motorEtiqueta.back() + motorHistorico.back()));
        }
    } catch (const platform::Exception& e) {
        bench::Planta::morre("qc_bench_inquiry", e.message());
    }
    std::printf("%s plant, %lld labels; label %s with %d history events, median of %d rounds\n",
                s.kind() == platform::Session::Kind::SQLite ? "SQLite" : "PostgreSQL",
                qlonglong(totalEtiquetas), qPrintable(numero), eventos, rodadas);
    std::vector<double> motor;
    for (size_t i = 0; i < motorEtiqueta.size(); ++i)
        motor.push_back(motorEtiqueta[i] + motorHistorico[i]);
    std::printf("  %-36s %9.1f ms   engine %9.1f ms (label %.1f + history %.1f)   ratio %5.2f\n",
                "inquiry: label and its history", mediana(nosso), mediana(motor), mediana(motorEtiqueta),
                mediana(motorHistorico), mediana(razao));
    std::printf("  %-36s %9.1f ms\n", "history alone", mediana(historico));
    return 0;
}
