#pragma once

// The plant a benchmark runs on, from its command line: --sqlite DIR or --postgres CONNINFO, and the
// bare engine's programs (--sqlite3, --psql, --routines). Opens the session, hands it to the module's
// database alias as the host does, and points the bare engine at the same plant.
#include <bench/BareEngine.h>
#include <data/AliasBanco.h>
#include <plantdb/lib/PlantRoutines.h>
#include <platform/core/Exception.h>
#include <platform/db/Database.h>
#include <platform/db/Session.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>

namespace bench {

class Planta
{
public:
    Planta()
        : m_sqlite(QStringLiteral("sqlite"), QStringLiteral("Folder of a SQLite plant."),
                   QStringLiteral("DIR")),
          m_postgres(QStringLiteral("postgres"), QStringLiteral("Connection string of a PostgreSQL plant."),
                     QStringLiteral("CONNINFO")),
          m_sqlite3(QStringLiteral("sqlite3"), QStringLiteral("The sqlite3 shell."),
                    QStringLiteral("PROGRAM"), QStringLiteral("sqlite3")),
          m_psql(QStringLiteral("psql"), QStringLiteral("The psql client."), QStringLiteral("PROGRAM"),
                 QStringLiteral("psql")),
          m_routines(QStringLiteral("routines"), QStringLiteral("The plant routines' shell extension."),
                     QStringLiteral("FILE"),
                     QDir(QCoreApplication::applicationDirPath())
                         .filePath(QStringLiteral("qc_bench_sqlite_routines.so")))
    {
    }

    void adicionaOpcoes(QCommandLineParser& cl) const
    {
        cl.addOptions({m_sqlite, m_postgres, m_sqlite3, m_psql, m_routines});
    }

    // After the command line is processed: the session on the plant, adopted by "Data_Base", and the bare
    // engine on the same plant. A missing or doubled plant, or a failed connection, ends the program.
    void abre(const QCommandLineParser& cl, const char* programa)
    {
        engine.owner = programa;
        if (cl.isSet(m_sqlite) == cl.isSet(m_postgres))
            morre(programa, QStringLiteral("give exactly one of --sqlite DIR and --postgres CONNINFO"));
        try {
            if (cl.isSet(m_sqlite)) {
                engine.kind = Engine::Kind::SQLite;
                engine.where = QDir(cl.value(m_sqlite)).absolutePath();
                engine.program = cl.value(m_sqlite3);
                engine.routines = cl.value(m_routines);
                if (!QFileInfo(engine.routines).isFile())
                    morre(programa,
                          QStringLiteral("the routines extension %1 is missing").arg(engine.routines));
                plantdb::installSqliteRoutines();
                sessao = platform::Session::openSqlite(engine.where, QStringLiteral("KELDA"));
            } else {
                engine.kind = Engine::Kind::PostgreSQL;
                engine.where = cl.value(m_postgres);
                engine.program = cl.value(m_psql);
                sessao = platform::Session::openPostgres(engine.where);
            }
        } catch (const platform::Exception& e) {
            morre(programa, e.message());
        }
        // The module's queries reach the session through its alias, as in the host.
        m_banco.adopt(sessao.get());
    }

    [[noreturn]] static void morre(const char* programa, const QString& mensagem)
    {
        std::fprintf(stderr, "%s: %s\n", programa, qPrintable(mensagem));
        std::exit(1);
    }

    Engine engine;
    std::unique_ptr<platform::Session> sessao;

private:
    QCommandLineOption m_sqlite, m_postgres, m_sqlite3, m_psql, m_routines;
    platform::Database m_banco{AliasBanco};
};

} // namespace bench
