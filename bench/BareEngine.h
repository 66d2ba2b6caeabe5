#pragma once

// The bare engine's side of a benchmark: a statement exactly as a query sent it, run by the sqlite3 shell
// (with the plant's routines loaded as an extension and the values bound with ".parameter") or by psql
// (the values written into the text as literals), timed by the engine itself, its output discarded.
#include <platform/db/Query.h>
#include <platform/db/SqlText.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

struct Statement
{
    QString text;               // the query's text as sent (sections as the search left them)
    platform::ParsedSql parsed; // the engine's text
    std::vector<platform::Param> params;
};

inline Statement statementOf(platform::Query& q)
{
    Statement s;
    s.text = q.text();
    s.parsed = platform::parseSql(s.text);
    for (int i = 0; i < q.paramCount(); ++i)
        s.params.push_back(q.param(i));
    return s;
}

inline QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A value as the SQLite session binds it, written as an SQL expression of the same storage class.
inline QString sqliteLiteral(const platform::Param& p)
{
    const QVariant& v = p.value();
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString t = QString::number(v.toDouble(), 'g', 17);
        if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
        return t;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QDateTime:
        return quoted(platform::dateTimeToSql(v.toDateTime()));
    default:
        return quoted(v.toString());
    }
}

// A value as the PostgreSQL session sends it (text of an untyped parameter), as an untyped literal.
inline QString postgresLiteral(const platform::Param& p)
{
    const QVariant& v = p.value();
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d == double(qlonglong(d)) && qAbs(d) < 1e15) return quoted(QString::number(qlonglong(d)));
        return quoted(QString::number(d, 'g', 17));
    }
    case QMetaType::QDateTime:
        return quoted(platform::dateTimeToSql(v.toDateTime()));
    default:
        return quoted(v.toString());
    }
}

// $N outside quoted literals replaced by the N-th value.
inline QString inlineValues(const QString& text, const std::vector<platform::Param>& params)
{
    QString out;
    bool quote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) quote = !quote;
        if (!quote && c == QLatin1Char('$') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j).isDigit())
                ++j;
            const int n = text.mid(i + 1, j - i - 1).toInt();
            out += postgresLiteral(params.at(size_t(n - 1)));
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

class Engine
{
public:
    enum class Kind { SQLite, PostgreSQL };
    Kind kind;
    QString where;    // plant folder or connection string
    QString program;  // sqlite3 or psql
    QString routines; // the shell extension with the plant's routines (SQLite)
    QTemporaryDir dir;
    QString keep;                // a folder that keeps each case's engine script, when given
    const char* owner = "bench"; // the benchmark, in the messages of a failed run

    // Runs the statement once; returns the engine's own timing of it in ms. `countRows` writes the rows to
    // a file and counts them instead of sending them to /dev/null.
    double run(const Statement& s, qint64* countRows = nullptr)
    {
        const QString rowsFile = dir.filePath(QStringLiteral("rows.out"));
        const QString output = countRows ? rowsFile : QStringLiteral("/dev/null");
        const QString script = dir.filePath(QStringLiteral("statement.sql"));
        QString body;
        QStringList args;
        if (kind == Kind::SQLite) {
            body += QStringLiteral(".bail on\n.load %1\n").arg(quoted(routines));
            // The session's own settings and attachments.
            body += QStringLiteral(
                "PRAGMA foreign_keys = ON;\nPRAGMA trusted_schema = ON;\nPRAGMA case_sensitive_like = ON;\n");
            const QDir folder(where);
            for (const QFileInfo& f :
                 folder.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
                const QString name = f.completeBaseName().toUpper();
                if (name != QStringLiteral("PLANT"))
                    body +=
                        QStringLiteral("ATTACH DATABASE %1 AS %2;\n").arg(quoted(f.absoluteFilePath()), name);
            }
            body += QStringLiteral(".output /dev/null\nSELECT COUNT(*) FROM sqlite_schema;\n");
            for (size_t i = 0; i < s.params.size(); ++i)
                body += QStringLiteral(".parameter set ?%1 %2\n").arg(i + 1).arg(sqliteLiteral(s.params[i]));
            body += QStringLiteral(".separator | \\036\n.output %1\n.timer on\n").arg(quoted(output));
            body += s.parsed.sqliteText + QStringLiteral(";\n");
            args << QStringLiteral("-batch") << QDir(where).filePath(QStringLiteral("plant.db"))
                 << QStringLiteral(".read ") + quoted(script);
        } else {
            // The session's own settings; psql's timing ends before the rows are printed. A new server
            // process first runs the statement once untimed, so that it has its catalogue caches and compiled
            // routines as a connection that has searched before (as the screen's own has).
            const QString statement = inlineValues(s.parsed.postgresText, s.params) + QStringLiteral(";\n");
            body += QStringLiteral("\\set ON_ERROR_STOP 1\n"
                                   "SET datestyle TO ISO, DMY; SET intervalstyle TO postgres; "
                                   "SET standard_conforming_strings TO on;\n");
            if (!countRows) body += QStringLiteral("\\o /dev/null\n") + statement;
            body += QStringLiteral("\\o %1\n\\timing on\n").arg(output) + statement;
            args << QStringLiteral("-X") << QStringLiteral("-q") << QStringLiteral("-A")
                 << QStringLiteral("-t") << QStringLiteral("-R") << QString(QChar(0x1e))
                 << QStringLiteral("-d") << where << QStringLiteral("-f") << script;
        }
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1").arg(script));
        f.write(body.toUtf8());
        f.close();
        if (!keep.isEmpty()) {
            static int n = 0;
            QFile::copy(script, QDir(keep).filePath(QStringLiteral("statement-%1.sql").arg(++n)));
        }

        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(30000)) fail(QStringLiteral("cannot start %1").arg(program));
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() != 0 || !err.trimmed().isEmpty())
            fail(QStringLiteral("%1 failed: %2%3").arg(program, err, out));
        static const QRegularExpression sqliteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
        static const QRegularExpression psqlTime(QStringLiteral("Time: ([0-9.]+) ms"));
        const QRegularExpressionMatch m = (kind == Kind::SQLite ? sqliteTime : psqlTime).match(out);
        if (!m.hasMatch()) fail(QStringLiteral("no timing in the output of %1: %2").arg(program, out));
        if (countRows) {
            QFile rows(rowsFile);
            rows.open(QIODevice::ReadOnly);
            const QByteArray all = rows.readAll();
            // The shell ends every row with the separator; psql puts it between rows.
            qint64 n = all.count('\x1e');
            if (!all.mid(all.lastIndexOf('\x1e') + 1).trimmed().isEmpty()) ++n;
            *countRows = n;
            rows.remove();
        }
        return m.captured(1).toDouble() * (kind == Kind::SQLite ? 1000.0 : 1.0);
    }

private:
    [[noreturn]] void fail(const QString& message) const
    {
        std::fprintf(stderr, "%s: %s\n", owner, qPrintable(message));
        std::exit(1);
    }
};

} // namespace bench
