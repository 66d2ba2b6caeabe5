// Labels search speed on the quality-control screen, against the bare engine running the same statement
// with the same values in the same run (the sqlite3 shell, or psql), on a plant of any size:
//
//   1. a one-day production search of a busy stock location, from the click on "Localizar" to the grid
//      holding every row;
//   2. "Etiquetas Ativas" over a whole stock location (the one whose active labels come closest to the
//      target row count);
//      both also against the limit: the engine reading the same rows and columns with a plain statement
//      over the base tables (bench/Limite.h), and each with a checksum of the rows the search returned
//      (every column, sorted by label), to compare the rows of two builds;
//   3. select all and select none (without and with a grid filter), invert and totals over that grid, each
//      marking the rows in memory; then sorting, grouping, sorting while grouped, ungrouping, a grid filter
//      and its clearing, each until the grid is painted;
//   4. the resident memory the filled grid takes, its peak during the search (the engine's buffers and the
//      rows being read), and the bytes the query's rows take themselves, each also a row;
//   5. "Documentos Bloqueados" (from the click on "Localizar" to the rows in the grid's model; then, as a
//      figure of its own, until the grid is painted) of the company with most open blocks, every date, once
//      the plant holds at least 5,000 open blocks (a plant with fewer gets open blocks of two labels each
//      added to that company, written as the block dialog writes them, and keeps them);
//   6. "Devoluções", every situation and date, of the company that blocks by customer return with most
//      return blocks (the screen's session is set to that company, so that the tab is shown);
//   7. every label of the stock location of case 2, all situations (run only when asked for: --cases 7),
//      in the background as the operator waits for it: rows in the grid, done, the window's longest pause
//      and the peak memory of the search;
//   8. on the grid of case 2, 10,000 ticked labels blocked, then released by label: the block dialog's
//      write and the screen's refresh after it, until the grid is painted, against the search alone on the
//      same grid (each round leaves the labels unblocked, as it found them);
//   9. "Painel", the open-holds panel (from the click on "Localizar" to the groups in the grid's model and
//      the chart drawn; then until the grid is painted) of the company with most open holds, once the plant
//      holds at least 5,000 open blocks (topped up as for case 5).
//
//   qc_bench_search (--sqlite DIR | --postgres CONNINFO) [--rounds N] [--rows N]
//                   [--cases 1,2,3,4,5,6,8,9] [--sqlite3 PROGRAM] [--psql PROGRAM] [--routines EXTENSION]
//                   [--scripts DIR]
//
// Every figure is the median of the rounds; ours and the engine's rounds alternate, so that a slow moment
// of the machine weighs on both, and the ratio is the median of the rounds' own ratios. The engine's rounds
// run the statement exactly as the screen sent it (the query's text with its sections as the search left
// them), its output going to /dev/null; on SQLite the shell loads the plant's routines
// (qc_bench_sqlite_routines) and binds the values with ".parameter", on PostgreSQL the values are written
// into the text as literals, psql's timing stops before printing, and each psql connection runs the statement
// once untimed first (the screen's connection has searched before).
#include <bench/BareEngine.h>
#include <bench/BenchDialogs.h>
#include <bench/Limite.h>
#include <data/quality/ComandoBloqueio.h>
#include <forms/quality/U_BloqueioProducao.h>
#include <module/ModuloQualidade.h>
#include <plantdb/lib/PlantRoutines.h>
#include <platform/db/LocalTimeZone.h>
#include <platform/db/Query.h>
#include <platform/db/Session.h>
#include <platform/db/SqlText.h>
#include <platform/grid/ResultGrid.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

using bench::Engine;
using bench::Statement;
using bench::statementOf;

// ----- messages --------------------------------------------------------------------------------------

BenchDialogs* dialogs = nullptr;

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "qc_bench_search: %s\n", qPrintable(message));
    std::exit(1);
}

// ----- figures ---------------------------------------------------------------------------------------

double median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timed(const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

// A figure of /proc/self/status in kB: "VmRSS" now, "VmHWM" the peak since the last resetPeak().
qint64 statusKb(const char* key = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 residentKb()
{
    return statusKb();
}

// The peak resident memory starts again from what is resident now (Linux: "5" to clear_refs).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// ----- the screen ------------------------------------------------------------------------------------

struct Search
{
    double empresa = 0;
    double almoxarifado = 0;
    QDate day;         // a one-day production range when valid
    int situacao = 2;  // "Todos"
    int etiquetas = 1; // 0 "Etiquetas Ativas", 1 "Todas"
};

TF_BloqueioProducao* screen()
{
    if (!F_BloqueioProducao) die(QStringLiteral("the screen did not open"));
    return F_BloqueioProducao;
}

// The filter panel filled as an operator fills it: each code field left through its exit rule, the date
// range ticked and typed.
void fill(const Search& s)
{
    TF_BloqueioProducao* f = screen();
    f->B_LimparFiltro->click();
    f->RdG_Situacao->setItemIndex(s.situacao);
    f->RdG_SituacaoEtiquetas->setItemIndex(s.etiquetas);
    f->edtEmpresa->setValue(s.empresa);
    platform::runGuarded([f] { f->edtEmpresaExit(); });
    f->edtAlmoxarifado->setValue(s.almoxarifado);
    platform::runGuarded([f] { f->edtAlmoxarifadoExit(); });
    if (s.day.isValid()) {
        f->ckbDataProducao->click();
        f->edtDataProducaoIni->setDate(s.day);
        f->edtDataProducaoFim->setDate(s.day);
    }
    QCoreApplication::processEvents();
}

// A search reads on a thread of its own: the click returns at once, and the rows arrive later through the
// event loop.
void awaitSearch(TF_BloqueioProducao* f)
{
    while (f->PesquisaEmAndamento())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// From the click on "Localizar" until the grid holds every row (and the events it queued have run).
double searchOnce()
{
    TF_BloqueioProducao* f = screen();
    f->Q_LoteEntrada->close();
    QCoreApplication::processEvents();
    const int before = dialogs->shown;
    const double ms = timed([f] {
        f->B_Localizar->click();
        awaitSearch(f);
        QCoreApplication::processEvents();
    });
    if (dialogs->shown != before || !f->Q_LoteEntrada->active())
        die(QStringLiteral("the search did not run"));
    if (f->cxGridLoteEntrada->visibleRowCount() != f->Q_LoteEntrada->recordCount() ||
        f->cxGridLoteEntrada->view()->model()->rowCount() != f->Q_LoteEntrada->recordCount())
        die(QStringLiteral("the grid does not hold every row"));
    return ms;
}

// The same search seen by the operator: from the click until its rows are in the grid, until every event
// it queued has run, and the longest the window went without handling an event (the largest gap between
// the ticks of a 5 ms timer), while the statement read and in all.
struct Background
{
    double rows = 0, total = 0, pauseReading = 0, pause = 0;
};

Background backgroundOnce()
{
    TF_BloqueioProducao* f = screen();
    f->Q_LoteEntrada->close();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    double rowsAt = -1;
    Background b;
    const QMetaObject::Connection opened = QObject::connect(f->Q_LoteEntrada, &platform::Query::opened,
                                                            [&] { rowsAt = clock.nsecsElapsed() / 1e6; });
    QTimer tick;
    tick.setInterval(5);
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = double(now - last) / 1e6;
        b.pause = std::max(b.pause, gap);
        if (rowsAt < 0) b.pauseReading = std::max(b.pauseReading, gap);
        last = now;
    });
    clock.start();
    tick.start();
    f->B_Localizar->click();
    awaitSearch(f);
    QCoreApplication::processEvents();
    b.total = clock.nsecsElapsed() / 1e6;
    b.pause = std::max(b.pause, double(clock.nsecsElapsed() - last) / 1e6);
    b.rows = rowsAt;
    QObject::disconnect(opened);
    if (!f->Q_LoteEntrada->active()) die(QStringLiteral("the search did not run"));
    return b;
}

// The click on "Localizar" on a blocks tab: the checks, the query and its rows, the grid's model, up to the
// point where the screen waits for the next event; then (not timed unless `painted`) the grid is painted
// and must hold every row.
double searchTabOnce(platform::Query* q, platform::ResultGrid* grid, bool painted = false)
{
    // A change of tab searches the new tab in the background: that search ends first.
    awaitSearch(screen());
    q->close();
    QCoreApplication::processEvents();
    const int before = dialogs->shown;
    double ms = timed([painted] {
        screen()->B_Localizar->click();
        awaitSearch(screen());
        if (painted) QCoreApplication::processEvents();
    });
    QCoreApplication::processEvents();
    if (dialogs->shown != before || !q->active()) die(QStringLiteral("the search did not run"));
    if (grid->visibleRowCount() != q->recordCount()) die(QStringLiteral("the grid does not hold every row"));
    return ms;
}

struct Comparison
{
    qint64 rows = 0;
    qint64 engineRows = 0;
    double ours = 0;
    double engine = 0;
    double ratio = 0; // the median of each round's ratio: a round's two runs are next to each other in time
    // Against the limit (a plain statement), when one was given.
    bool limited = false;
    qint64 limitRows = 0;
    double limit = 0;
    double limitRatio = 0;
};

void print(const char* what, const Comparison& c)
{
    std::printf("%-46s rows %7lld  ours %9.1f ms  engine %9.1f ms  ratio %5.2f%s\n", what, c.rows, c.ours,
                c.engine, c.ratio,
                c.rows == c.engineRows ? ""
                                       : qPrintable(QStringLiteral("  (engine rows %1)").arg(c.engineRows)));
    if (c.limited)
        std::printf("   %-43s rows %7lld  limit %8.1f ms  ours / limit %5.2f%s\n",
                    "the limit: a plain statement", c.limitRows, c.limit, c.limitRatio,
                    c.rows == c.limitRows ? "" : "  (OTHER ROW COUNT)");
    std::fflush(stdout);
}

// Our step and the engine's run of the statement it left in `q` (the labels query unless told), and the
// engine's run of the plain statement `limit` when given, alternating; the first round of each warms up.
Comparison compare(Engine& engine, int rounds, const std::function<double()>& ours,
                   platform::Query* q = nullptr, const Statement* limit = nullptr)
{
    if (!q) q = screen()->Q_LoteEntrada;
    Comparison c;
    ours();
    const Statement s = statementOf(*q);
    c.rows = q->recordCount();
    engine.run(s, &c.engineRows);
    if (limit) {
        c.limited = true;
        engine.run(*limit, &c.limitRows);
    }
    std::vector<double> o, e, r, l, lr;
    for (int i = 0; i < rounds; ++i) {
        e.push_back(engine.run(s));
        if (limit) l.push_back(engine.run(*limit));
        o.push_back(ours());
        r.push_back(e.back() > 0 ? o.back() / e.back() : 0.0);
        if (limit) lr.push_back(l.back() > 0 ? o.back() / l.back() : 0.0);
    }
    c.ours = median(o);
    c.engine = median(e);
    c.ratio = median(r);
    c.limit = median(l);
    c.limitRatio = median(lr);
    return c;
}

// A cell in one text form whichever engine read it: null, whole numbers without a decimal point, other
// numbers to 15 significant digits, date-times to the second.
QString canonical(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("\\N");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d == double(qlonglong(d)) && qAbs(d) < 1e15) return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// A checksum of rows: the column names, then every row (every column in canonical text) in the order of
// the label id (ties by the row's text). The same rows give the same checksum on any build.
struct Checksum
{
    QString hex;
    std::vector<qint64> ids; // sorted
};

Checksum checksumOf(const platform::ResultSet& rs)
{
    int idColumn = -1;
    QStringList names;
    for (int c = 0; c < rs.columnCount(); ++c) {
        names << rs.columns[size_t(c)].name.toUpper();
        if (names.last() == QStringLiteral("ID_LOTE_ENTRADA")) idColumn = c;
    }
    if (idColumn < 0) die(QStringLiteral("the rows carry no ID_LOTE_ENTRADA"));
    std::vector<std::pair<qint64, QString>> rows;
    rows.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c)
            cells << canonical(rs.at(r, c));
        rows.emplace_back(rs.at(r, idColumn).toLongLong(), cells.join(QChar(0x1f)));
    }
    std::sort(rows.begin(), rows.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(names.join(QChar(0x1f)).toUtf8());
    Checksum sum;
    for (const auto& [id, text] : rows) {
        hash.addData(QByteArrayView("\x1e", 1));
        hash.addData(text.toUtf8());
        sum.ids.push_back(id);
    }
    sum.hex = QString::fromLatin1(hash.result().toHex().left(16));
    return sum;
}

// The search's rows as a checksum, and what the plain statement reads beside them: the same labels, and
// whether every column agrees too.
void printChecksums(platform::Session& session, const char* what, const QString& limitSql)
{
    const Checksum ours = checksumOf(screen()->Q_LoteEntrada->result());
    std::printf("   %-43s %s (%zu rows)\n",
                qPrintable(QStringLiteral("checksum of the rows of %1").arg(QString::fromLatin1(what))),
                qPrintable(ours.hex), ours.ids.size());
    const Checksum plain = checksumOf(session.execute(limitSql, {}));
    std::printf("   %-43s %s\n", "the plain statement's rows",
                plain.ids == ours.ids
                    ? qPrintable(plain.hex == ours.hex
                                     ? QStringLiteral("the same labels, the same checksum")
                                     : QStringLiteral("the same labels; checksum %1").arg(plain.hex))
                    : "OTHER LABELS");
    std::fflush(stdout);
}

// The limit's statement of a search, as the engine runs it.
Statement limitOf(const bench::LimitSearch& s)
{
    Statement st;
    st.text = bench::limitStatement(s);
    st.parsed.sqliteText = st.text;
    st.parsed.postgresText = st.text;
    return st;
}

// A blocks tab's search against the engine, then the same search until its grid is painted.
void compareTab(Engine& engine, int rounds, const QString& what, platform::Query* q,
                platform::ResultGrid* grid)
{
    print(qPrintable(what), compare(
                                engine, rounds, [q, grid] { return searchTabOnce(q, grid); }, q));
    std::vector<double> painted;
    for (int i = 0; i < rounds; ++i)
        painted.push_back(searchTabOnce(q, grid, true));
    std::printf("   %-43s %9.1f ms\n", "the same, until the grid is painted", median(painted));
}

// A step's median time, each round after an untimed preparation.
double medianOf(int rounds, const std::function<void()>& step, const std::function<void()>& prepare = {})
{
    std::vector<double> v;
    for (int i = 0; i < rounds; ++i) {
        if (prepare) {
            prepare();
            QCoreApplication::processEvents();
        }
        v.push_back(timed([&] {
            step();
            QCoreApplication::processEvents();
        }));
    }
    return median(v);
}

// Every shown row marked (the totals' longest walk), whatever the inversions before left.
void markAll(TF_BloqueioProducao* f)
{
    if (f->ContaSelecionados() < f->cxGridLoteEntrada->visibleRowCount()) f->b_InverterSelecao->click();
    QCoreApplication::processEvents();
    if (f->ContaSelecionados() != f->cxGridLoteEntrada->visibleRowCount())
        die(QStringLiteral("the selection does not cover the grid"));
}

// The first row of a statement on the plant.
platform::ResultSet firstRow(platform::Session& session, const QString& sql)
{
    platform::ResultSet rs = session.execute(sql, {});
    if (rs.rowCount() == 0) die(QStringLiteral("the plant has no labels"));
    return rs;
}

} // namespace

// Brings the plant to at least `target` open blocks: the missing ones go to `company`, two free labels
// each, with their history rows and flags as the block dialog writes them.
void topUpOpenBlocks(platform::Session& session, double company, int target)
{
    auto sql = [&](const QString& text, const std::vector<QVariant>& values = {}) {
        const platform::ParsedSql p = platform::parseSql(text);
        return session.execute(
            session.kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText, values);
    };
    const int open =
        sql(QStringLiteral(
                "SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE DATA_DESBLOQUEIO IS NULL"))
            .at(0, 0)
            .toInt();
    if (open >= target) return;
    const int missing = target - open;
    const platform::ResultSet labels = sql(
        QStringLiteral("SELECT LE.ID_LOTE_ENTRADA FROM KELDA_PCP.LOTE_ENTRADA LE"
                       "  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"
                       " WHERE AL.CODIGO_EMPRESA = :E AND COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.CANCELADO = 0"
                       "   AND LE.EXPEDIDO = 0 ORDER BY LE.ID_LOTE_ENTRADA DESC LIMIT %1")
            .arg(2 * missing),
        {company});
    const platform::ResultSet catalogue = sql(QStringLiteral(
        "SELECT (SELECT MIN(ID_SETOR_INDUSTRIA) FROM KELDA_PCP.SETOR_INDUSTRIA WHERE ATIVO = 1),"
        " (SELECT MIN(ID_MOTIVO_BLOQUEIO) FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE ATIVO = 1 AND TIPO = 'B') "
        "FROM DUAL"));
    if (labels.rowCount() < 2 * missing)
        die(QStringLiteral("the plant lacks free labels for the open blocks"));
    std::printf("adding %d open blocks to company %g (the plant had %d)\n", missing, company, open);
    std::fflush(stdout);
    session.begin();
    for (int b = 0; b < missing; ++b) {
        const QVariant sector = catalogue.at(0, 0), motive = catalogue.at(0, 1);
        const qint64 record =
            sql(QStringLiteral(
                    "INSERT INTO KELDA_PCP.BLOQUEIO_LOTE_ENTRADA (CODIGO_EMPRESA, ID_SETOR_INDUSTRIA, "
                    "ID_MOTIVO_BLOQUEIO, NUMERO_DOCUMENTO, OBSERVACAO, USUARIO_BLOQUEIO, DATA_BLOQUEIO) "
                    "VALUES (:E, :S, :M, :D, 'BENCH', usuario(), soma_dias(sysdate(), :DIAS)) "
                    "RETURNING ID_BLOQUEIO_LOTE_ENTRADA"),
                {company, sector, motive, QStringLiteral("BENCH-%1").arg(b + 1), -double(b % 400)})
                .at(0, 0)
                .toLongLong();
        for (int k = 0; k < 2; ++k) {
            const QVariant label = labels.at(2 * b + k, 0);
            sql(QStringLiteral(
                    "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
                    "ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, "
                    "NUMERO_DOCUMENTO) "
                    "SELECT CAST(:L AS BIGINT), CAST(:S AS BIGINT), CAST(:M AS BIGINT), 1, B.DATA_BLOQUEIO, "
                    "usuario(), "
                    "B.ID_BLOQUEIO_LOTE_ENTRADA, B.NUMERO_DOCUMENTO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
                    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = CAST(:R AS BIGINT)"),
                {label, sector, motive, record});
            sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA = "
                               "CAST(:L AS BIGINT)"),
                {label});
        }
    }
    session.commit();
}

int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce(); // as qc-host does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's remarks about what it cannot do are no figures.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && (text.contains(QStringLiteral("propagateSizeHints")) ||
                                     text.contains(QStringLiteral("XDG_RUNTIME_DIR"))))
            return;
        defaultHandler(type, context, text);
    });
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Labels search speed against the bare engine."));
    parser.addHelpOption();
    const QCommandLineOption sqliteOption(QStringLiteral("sqlite"), QStringLiteral("SQLite plant folder."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption postgresOption(QStringLiteral("postgres"), QStringLiteral("PostgreSQL plant."),
                                            QStringLiteral("CONNINFO"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Timed rounds (default 3)."), QStringLiteral("N"),
                                          QStringLiteral("3"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Rows of the whole-location search (default 100000)."),
                                        QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption sqlite3Option(QStringLiteral("sqlite3"), QStringLiteral("The sqlite3 shell."),
                                           QStringLiteral("PROGRAM"), QStringLiteral("sqlite3"));
    const QCommandLineOption psqlOption(QStringLiteral("psql"), QStringLiteral("The psql client."),
                                        QStringLiteral("PROGRAM"), QStringLiteral("psql"));
    const QCommandLineOption routinesOption(
        QStringLiteral("routines"), QStringLiteral("The plant routines' shell extension."),
        QStringLiteral("FILE"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qc_bench_sqlite_routines.so")));
    const QCommandLineOption casesOption(QStringLiteral("cases"),
                                         QStringLiteral("Cases to run (default 1,2,3,4,5,6,8,9)."),
                                         QStringLiteral("LIST"), QStringLiteral("1,2,3,4,5,6,8,9"));
    const QCommandLineOption scriptsOption(QStringLiteral("scripts"),
                                           QStringLiteral("Keep the engine's scripts in this folder."),
                                           QStringLiteral("DIR"));
    parser.addOptions({sqliteOption, postgresOption, roundsOption, rowsOption, casesOption, sqlite3Option,
                       psqlOption, routinesOption, scriptsOption});
    parser.process(app);
    if (parser.isSet(sqliteOption) == parser.isSet(postgresOption))
        die(QStringLiteral("give exactly one of --sqlite DIR and --postgres CONNINFO"));
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const qint64 targetRows = std::max(1LL, parser.value(rowsOption).toLongLong());
    const QStringList cases = parser.value(casesOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto runs = [&](const char* n) { return cases.contains(QString::fromLatin1(n)); };

    Engine engine;
    engine.owner = "qc_bench_search";
    if (parser.isSet(sqliteOption)) {
        engine.kind = Engine::Kind::SQLite;
        engine.where = QDir(parser.value(sqliteOption)).absolutePath();
        engine.program = parser.value(sqlite3Option);
        engine.routines = parser.value(routinesOption);
        if (!QFileInfo(engine.routines).isFile())
            die(QStringLiteral("the routines extension %1 is missing").arg(engine.routines));
    } else {
        engine.kind = Engine::Kind::PostgreSQL;
        engine.where = parser.value(postgresOption);
        engine.program = parser.value(psqlOption);
    }

    if (parser.isSet(scriptsOption)) {
        engine.keep = QDir(parser.value(scriptsOption)).absolutePath();
        QDir().mkpath(engine.keep);
    }

    BenchDialogs recorder("qc_bench_search");
    dialogs = &recorder;
    platform::Dialogs::install(&recorder);

    // The host's side: the plant's routines, its session, the module loaded and the screen shown.
    plantdb::installSqliteRoutines();
    std::unique_ptr<platform::Session> host;
    try {
        host = engine.kind == Engine::Kind::SQLite
                   ? platform::Session::openSqlite(engine.where, QStringLiteral("KELDA"))
                   : platform::Session::openPostgres(engine.where);
    } catch (const std::exception& e) {
        die(QString::fromUtf8(e.what()));
    }
    TModuloQualidade::instance()->Carrega();
    DBSync(0, host.get(), 0);
    platform::setApplicationExceptionHandler([](const std::exception& e) {
        die(QStringLiteral("error on the screen: %1").arg(QString::fromUtf8(e.what())));
    });
    // The session's company: one that blocks by customer return, so that the screen shows "Devoluções".
    double returnsCompany = 0;
    {
        const platform::ResultSet rs = host->execute(
            QStringLiteral(
                "SELECT P.CODIGO_EMPRESA FROM KELDA_VEN.PARAMETROS P WHERE P.ATIVA_BLOQUEIO_DEVOLUCAO = 1"
                " ORDER BY (SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"
                " WHERE B.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND B.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL) "
                "DESC,"
                " P.CODIGO_EMPRESA LIMIT 1"),
            {});
        if (rs.rowCount() > 0) {
            returnsCompany = rs.at(0, 0).toDouble();
            const platform::ParsedSql p =
                platform::parseSql(QStringLiteral("SELECT set_empresa(:E) FROM DUAL"));
            host->execute(host->kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText,
                          {returnsCompany});
        }
    }
    Ex_F_BloqueioProducao(0, 0);
    TF_BloqueioProducao* f = screen();
    QCoreApplication::processEvents();

    // The cases, from the plant: its busiest production day of one stock location, and the stock location
    // whose active labels come closest to the target.
    Search day;
    {
        const platform::ResultSet rs = firstRow(
            *host, QStringLiteral(
                       "SELECT AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO, LE.DATA_PRODUCAO, COUNT(*) N"
                       "  FROM KELDA_PCP.LOTE_ENTRADA LE"
                       "  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"
                       " WHERE LE.DATA_PRODUCAO IS NOT NULL"
                       " GROUP BY AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO, LE.DATA_PRODUCAO"
                       " ORDER BY N DESC, LE.CODIGO_ALMOXARIFADO, LE.DATA_PRODUCAO LIMIT 1"));
        day.empresa = rs.at(0, 0).toDouble();
        day.almoxarifado = rs.at(0, 1).toDouble();
        day.day = rs.at(0, 2).toDateTime().date();
    }
    Search location;
    location.etiquetas = 0;
    {
        const platform::ResultSet rs = firstRow(
            *host, QStringLiteral(
                       "SELECT AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO, COUNT(*) N"
                       "  FROM KELDA_PCP.LOTE_ENTRADA LE"
                       "  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"
                       " WHERE LE.EXPEDIDO = 0 AND LE.CANCELADO = 0"
                       " GROUP BY AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO"
                       " ORDER BY ABS(COUNT(*) - %1), LE.CODIGO_ALMOXARIFADO LIMIT 1")
                       .arg(targetRows));
        location.empresa = rs.at(0, 0).toDouble();
        location.almoxarifado = rs.at(0, 1).toDouble();
    }

    // The plain statement of a search of cases 1 and 2: its filters, and whether the company leaves the
    // labels a customer return holds to the returns tab.
    auto limitSearch = [&](const Search& search) {
        bench::LimitSearch l;
        l.postgres = engine.kind == Engine::Kind::PostgreSQL;
        l.empresa = qint64(search.empresa);
        l.almoxarifado = qint64(search.almoxarifado);
        l.day = search.day;
        l.activeOnly = search.etiquetas == 0;
        const platform::ParsedSql p = platform::parseSql(
            QStringLiteral("SELECT COALESCE(MAX(ATIVA_BLOQUEIO_DEVOLUCAO), 0) FROM KELDA_VEN.PARAMETROS "
                           "WHERE CODIGO_EMPRESA = :E"));
        l.returnsElsewhere =
            host->execute(host->kind() == platform::Session::Kind::SQLite ? p.sqliteText : p.postgresText,
                          {search.empresa})
                .at(0, 0)
                .toInt() == 1;
        return l;
    };

    std::printf("plant: %s\n", qPrintable(host->description()));
    std::printf("rounds: %d (median), engine: %s\n\n", rounds, qPrintable(engine.program));

    // 1. One production day.
    if (runs("1")) {
        fill(day);
        const Statement limit = limitOf(limitSearch(day));
        const Comparison c1 = compare(engine, rounds, searchOnce, nullptr, &limit);
        print(qPrintable(QStringLiteral("1. day %1, company %2, location %3")
                             .arg(day.day.toString(QStringLiteral("dd/MM/yyyy")))
                             .arg(day.empresa)
                             .arg(day.almoxarifado)),
              c1);
        printChecksums(*host, "case 1", limit.text);
    }
    // 5. Blocked documents: the company with most open production blocks, every date.
    if (runs("5")) {
        const double company =
            firstRow(*host,
                     QStringLiteral("SELECT CODIGO_EMPRESA, COUNT(*) N FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"
                                    " WHERE DATA_DESBLOQUEIO IS NULL AND ID_BOLETIM_OCORRENCIA_DEV IS NULL"
                                    " GROUP BY CODIGO_EMPRESA ORDER BY N DESC, CODIGO_EMPRESA LIMIT 1"))
                .at(0, 0)
                .toDouble();
        topUpOpenBlocks(*host, company, 5000);
        f->B_LimparFiltro->click();
        f->PgC_ControleQualidade->setCurrentWidget(f->TbS_DocumentosBloqueados);
        awaitSearch(f); // the tab change searched the tab
        f->edtEmpresa->setValue(company);
        platform::runGuarded([f] { f->edtEmpresaExit(); });
        QCoreApplication::processEvents();
        compareTab(engine, rounds, QStringLiteral("5. blocked documents, company %1").arg(company),
                   f->Qr_Bloqueio_Lote_Entrada, f->Grid_DocumentosBloqueados);
    }

    // 6. Customer returns: the session's company (the one that blocks by return with most return blocks),
    // every situation and date.
    if (runs("6")) {
        if (!f->PgC_ControleQualidade->isTabVisible(f->PgC_ControleQualidade->indexOf(f->TbS_Devolucoes))) {
            std::printf("6. customer returns: no company of the plant blocks by customer return\n");
        } else {
            f->B_LimparFiltro->click();
            f->edtEmpresa->setValue(returnsCompany);
            platform::runGuarded([f] { f->edtEmpresaExit(); });
            awaitSearch(f);
            f->PgC_ControleQualidade->setCurrentWidget(f->TbS_Devolucoes);
            f->RdG_SituacaoDevolucao->setItemIndex(2);
            QCoreApplication::processEvents();
            compareTab(engine, rounds, QStringLiteral("6. customer returns, company %1").arg(returnsCompany),
                       f->Qr_Bloqueio_Devolucao, f->Grid_Devolucao);
        }
    }
    // 9. The open-holds panel: the company whose blocked labels are held by most open records.
    if (runs("9")) {
        const double company =
            firstRow(*host,
                     QStringLiteral("SELECT CODIGO_EMPRESA, COUNT(*) N FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"
                                    " WHERE DATA_DESBLOQUEIO IS NULL AND ID_BOLETIM_OCORRENCIA_DEV IS NULL"
                                    " GROUP BY CODIGO_EMPRESA ORDER BY N DESC, CODIGO_EMPRESA LIMIT 1"))
                .at(0, 0)
                .toDouble();
        topUpOpenBlocks(*host, company, 5000);
        awaitSearch(f);
        f->edtEmpresa->setValue(company);
        platform::runGuarded([f] { f->edtEmpresaExit(); });
        f->PgC_ControleQualidade->setCurrentWidget(f->TbS_Painel);
        awaitSearch(f); // the tab change read the panel
        QCoreApplication::processEvents();
        const qint64 held =
            firstRow(*host, QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA WHERE BLOQUEADO = 1"))
                .at(0, 0)
                .toLongLong();
        compareTab(
            engine, rounds,
            QStringLiteral("9. open-holds panel, company %1 (%2 blocked labels)").arg(company).arg(held),
            f->Qr_Painel, f->Grid_Painel);
    }
    f->PgC_ControleQualidade->setCurrentWidget(f->TbS_Etiquetas);
    QCoreApplication::processEvents();

    // The module closed and unloaded before the host's session and application object go.
    auto finish = [&] {
        f->Q_LoteEntrada->close();
        LibExit();
        TModuloQualidade::destroy();
        host.reset();
        platform::Dialogs::install(nullptr);
        return recorder.shown > 0 ? 1 : 0;
    };
    // 7. Every label of that stock location, all situations, as the operator waits for it: the rows in the
    // grid, the whole search, the window's longest pause and the memory the search took at its peak.
    if (runs("7")) {
        Search all;
        all.empresa = location.empresa;
        all.almoxarifado = location.almoxarifado;
        fill(all);
        f->Q_LoteEntrada->close();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const qint64 before = residentKb();
        const bool peakKnown = resetPeak();
        const Background b = backgroundOnce();
        const qint64 peak = peakKnown ? statusKb("VmHWM:") : -1;
        const qint64 rows = f->Q_LoteEntrada->recordCount();
        std::printf("7. every label of company %.0f, location %.0f (%lld rows): rows in the grid after %.1f "
                    "s, done after %.1f s, "
                    "longest pause of the window %.0f ms; peak memory +%.0f MB (%.0f bytes a row), process "
                    "peak %.0f MB\n",
                    all.empresa, all.almoxarifado, qlonglong(rows), b.rows / 1000.0, b.total / 1000.0,
                    b.pause, peak >= 0 ? double(peak - before) / 1024.0 : -1.0,
                    peak >= 0 && rows > 0 ? double(peak - before) * 1024.0 / double(rows) : -1.0,
                    peak >= 0 ? double(peak) / 1024.0 : -1.0);
        f->Q_LoteEntrada->close();
        QCoreApplication::processEvents();
    }
    if (!runs("2") && !runs("3") && !runs("4") && !runs("8")) return finish();

    // 4 (first, on fresh memory). Resident memory taken by the whole-location grid.
    fill(location);
    f->Q_LoteEntrada->close();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const qint64 rssBefore = residentKb();
    const bool peakKnown = resetPeak();
    searchOnce();
    const qint64 rssAfter = residentKb();
    const qint64 rssPeak = peakKnown ? statusKb("VmHWM:") : -1;
    const qint64 resultBytes = f->Q_LoteEntrada->result().bytes();
    // What of it is memory the allocator kept after the engine's own buffers were freed.
    malloc_trim(0);
    const qint64 rssTrimmed = residentKb();
    const qint64 gridRows = f->Q_LoteEntrada->recordCount();

    // 2. Active labels of a whole stock location.
    if (runs("2")) {
        const Statement limit = limitOf(limitSearch(location));
        const Comparison c2 = compare(engine, rounds, searchOnce, nullptr, &limit);
        print(qPrintable(QStringLiteral("2. active labels, company %1, location %2")
                             .arg(location.empresa)
                             .arg(location.almoxarifado)),
              c2);
        printChecksums(*host, "case 2", limit.text);
    }

    // 2b. The same search, as the operator sees it while it reads in the background.
    if (runs("2")) {
        std::vector<double> rows, total, pauseReading, pause;
        for (int r = 0; r < rounds; ++r) {
            const Background b = backgroundOnce();
            rows.push_back(b.rows);
            total.push_back(b.total);
            pauseReading.push_back(b.pauseReading);
            pause.push_back(b.pause);
        }
        std::printf("2b. the same search in the background (%lld rows): rows in the grid after %.0f ms, done "
                    "after %.0f ms; longest pause of the window while reading %.0f ms, in all %.0f ms\n",
                    qlonglong(f->Q_LoteEntrada->recordCount()), median(rows), median(total),
                    median(pauseReading), median(pause));
    }

    // 3. Selection over the whole-location grid.
    if (runs("3")) {
        std::printf("\n3. selection over %lld rows in the grid\n",
                    qlonglong(f->Q_LoteEntrada->recordCount()));
        // Each round marks every row: the other button clears or fills them first, untimed.
        const double all = medianOf(
            rounds, [f] { f->b_SelecionarTodos->click(); }, [f] { f->b_DesmarcarTodos->click(); });
        std::printf("   %-43s %9.1f ms\n", "select all, no grid filter", all);
        const double none = medianOf(
            rounds, [f] { f->b_DesmarcarTodos->click(); }, [f] { f->b_SelecionarTodos->click(); });
        std::printf("   %-43s %9.1f ms\n", "select none, no grid filter", none);
        const double invert = medianOf(rounds, [f] { f->b_InverterSelecao->click(); });
        std::printf("   %-43s %9.1f ms\n", "invert, no grid filter", invert);
        markAll(f);
        const double totals = medianOf(rounds, [f] { f->TotalizaSelecao(Grade::Etiquetas); });
        std::printf("   %-43s %9.1f ms\n", "totals (TotalizaSelecao(0))", totals);

        f->AtivarFiltrosDinamicos->trigger();
        const double filterMs = timed([f] {
            f->cxGridLoteEntrada->setFilterText(QStringLiteral("STATUS"), QStringLiteral("a"));
            QCoreApplication::processEvents();
        });
        if (!f->cxGridLoteEntrada->isFiltered()) die(QStringLiteral("the grid filter did not take"));
        std::printf("   %-43s %9.1f ms  (%d rows shown)\n", "grid filter STATUS contains \"a\"", filterMs,
                    f->cxGridLoteEntrada->visibleRowCount());
        const double allFiltered = medianOf(
            rounds, [f] { f->b_SelecionarTodos->click(); }, [f] { f->b_DesmarcarTodos->click(); });
        std::printf("   %-43s %9.1f ms\n", "select all, grid filter", allFiltered);
        const double invertFiltered = medianOf(rounds, [f] { f->b_InverterSelecao->click(); });
        std::printf("   %-43s %9.1f ms\n", "invert, grid filter", invertFiltered);
        markAll(f);
        const double totalsFiltered = medianOf(rounds, [f] { f->TotalizaSelecao(Grade::Etiquetas); });
        std::printf("   %-43s %9.1f ms\n", "totals, grid filter", totalsFiltered);

        // The rows arranged again as the operator asks for it, each until the grid is painted; every round
        // starts from the arrangement before (untimed), so the first round also pays for what the grid
        // learns of a column the first time it arranges by it (the range's top).
        platform::ResultGrid* grid = f->cxGridLoteEntrada;
        QWidget* rows = grid->view()->viewport();
        grid->clearFilter();
        QCoreApplication::processEvents();
        auto painted = [rounds, rows](const char* what, const std::function<void()>& step,
                                      const std::function<void()>& before) {
            std::vector<double> v;
            for (int i = 0; i < rounds; ++i) {
                before();
                QCoreApplication::processEvents();
                rows->repaint();
                v.push_back(timed([&] {
                    step();
                    QCoreApplication::processEvents();
                    rows->repaint();
                }));
            }
            std::printf("   %-43s %9.1f ms  (%.1f to %.1f)\n", what, median(v),
                        *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        };
        const QString peso = QStringLiteral("PESO");
        const QString produto = QStringLiteral("DESCRICAO_PRODUTO");
        std::printf("   painted, %d rows:\n", grid->visibleRowCount());
        painted(
            "sort by PESO, not grouped", [grid, peso] { grid->sortByField(peso, Qt::DescendingOrder); },
            [grid] { grid->sortByField(QString()); });
        painted(
            "group by DESCRICAO_PRODUTO (sorted by PESO)", [grid, produto] { grid->groupByField(produto); },
            [grid] { grid->groupByField(QString()); });
        painted(
            "sort by PESO while grouped", [grid, peso] { grid->sortByField(peso, Qt::DescendingOrder); },
            [grid] { grid->sortByField(QString()); });
        painted(
            "ungroup", [grid] { grid->groupByField(QString()); },
            [grid, produto] { grid->groupByField(produto); });
        painted(
            "grid filter STATUS contains \"a\", applied",
            [grid] { grid->setFilterText(QStringLiteral("STATUS"), QStringLiteral("a")); },
            [grid] { grid->clearFilter(); });
        painted(
            "grid filter cleared", [grid] { grid->clearFilter(); },
            [grid] { grid->setFilterText(QStringLiteral("STATUS"), QStringLiteral("a")); });
    }

    // 8. Block and release of 10,000 ticked labels of that grid, through to the refreshed grid painted.
    if (runs("8")) {
        f->Q_LoteEntrada->close();
        searchOnce();
        const platform::Query& q = *f->Q_LoteEntrada;
        const int cId = q.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
        const int cSit = q.fieldIndex(QStringLiteral("SITUACAO_BLOQUEIO"));
        QList<qint64> ids;
        for (int r = 0; r < q.recordCount() && ids.size() < 10000; ++r)
            if (q.value(r, cSit).toInt() == 0) ids << q.value(r, cId).toLongLong();
        const platform::ResultSet catalogue = host->execute(
            QStringLiteral(
                "SELECT (SELECT MIN(ID_SETOR_INDUSTRIA) FROM KELDA_PCP.SETOR_INDUSTRIA WHERE ATIVO = 1),"
                " (SELECT MIN(ID_MOTIVO_BLOQUEIO) FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE ATIVO = 1 AND "
                "TIPO = 'B'),"
                " (SELECT MIN(ID_MOTIVO_BLOQUEIO) FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE ATIVO = 1 AND "
                "TIPO = 'D') FROM DUAL"),
            {});
        // As the dialog hands them over; a block without a document, so that its labels are released by
        // label.
        auto write = [&](OperacaoBloqueio op) {
            EntradaBloqueio e;
            e.operacao = op;
            e.empresa = CodigoEmpresa(location.empresa);
            e.setor = catalogue.at(0, 0).toLongLong();
            e.motivo = catalogue.at(0, op == OperacaoBloqueio::Bloqueio ? 1 : 2).toLongLong();
            e.observacao = QStringLiteral("benchmark");
            e.chaves = ids;
            const ResultadoBloqueio r = ComandoBloqueio(*host).executa(e);
            if (r.gravadas != ids.size())
                die(QStringLiteral("the write took %1 of %2 labels").arg(r.gravadas).arg(ids.size()));
            f->AtualizaEtiquetasGravadas(ids);
            QCoreApplication::processEvents();
            f->cxGridLoteEntrada->view()->viewport()->repaint();
        };
        std::vector<double> block, release, search, rBlock, rRelease;
        for (int i = 0; i < rounds; ++i) {
            search.push_back(searchOnce());
            block.push_back(timed([&] { write(OperacaoBloqueio::Bloqueio); }));
            release.push_back(timed([&] { write(OperacaoBloqueio::DesbloqueioEtiquetas); }));
            rBlock.push_back(block.back() / search.back());
            rRelease.push_back(release.back() / search.back());
        }
        std::printf("\n8. %lld ticked labels on a grid of %d rows, through to the refreshed grid painted\n",
                    qlonglong(ids.size()), q.recordCount());
        std::printf("   %-43s %9.1f ms\n", "the search alone", median(search));
        std::printf("   %-43s %9.1f ms  ratio to the search %5.2f\n", "block: write and refresh",
                    median(block), median(rBlock));
        std::printf("   %-43s %9.1f ms  ratio to the search %5.2f\n", "release by label: write and refresh",
                    median(release), median(rRelease));
    }

    auto perRow = [gridRows](qint64 kb) {
        return gridRows > 0 ? double(kb) * 1024.0 / double(gridRows) : 0.0;
    };
    std::printf(
        "\n4. resident memory, %lld rows in the grid: %lld kB before, %lld kB after: +%.1f MB (%.0f bytes a "
        "row);\n   +%.1f MB (%.0f bytes a row) once the allocator returned the memory freed in the search\n",
        qlonglong(gridRows), rssBefore, rssAfter, double(rssAfter - rssBefore) / 1024.0,
        perRow(rssAfter - rssBefore), double(rssTrimmed - rssBefore) / 1024.0,
        perRow(rssTrimmed - rssBefore));
    if (rssPeak >= 0)
        std::printf("   peak during the search: +%.1f MB (%.0f bytes a row)\n",
                    double(rssPeak - rssBefore) / 1024.0, perRow(rssPeak - rssBefore));
    std::printf("   the rows as the query holds them: %.1f MB (%.0f bytes a row)\n",
                double(resultBytes) / 1048576.0, gridRows > 0 ? double(resultBytes) / double(gridRows) : 0.0);

    if (recorder.shown > 0) std::printf("\nthe screen showed %d message(s): see above\n", recorder.shown);

    return finish();
}
