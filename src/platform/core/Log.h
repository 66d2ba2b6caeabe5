#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace platform {

// The module's log: one category per kind of work, so that support can raise one alone
// (QT_LOGGING_RULES="qc.db.debug=true") without drowning in the others.
Q_DECLARE_LOGGING_CATEGORY(qcDb)      // "qc.db": connections, adoptions, statements and their failures
Q_DECLARE_LOGGING_CATEGORY(qcEscrita) // "qc.escrita": block and release writes, asked and done
Q_DECLARE_LOGGING_CATEGORY(qcErro)    // "qc.erro": every error shown to the operator, with its raw text
Q_DECLARE_LOGGING_CATEGORY(qcModulo)  // "qc.modulo": the module's start and end, the log's own remarks

struct LogOptions
{
    // The least severe message of the qc categories that goes out: QtDebugMsg, QtInfoMsg, QtWarningMsg or
    // QtCriticalMsg (errors only).
    QtMsgType level = QtInfoMsg;
    // The file the qc categories are also written to; empty: the host's standard error only.
    QString file;
    // A file that would grow past this is moved to FILE.1 (FILE.1 to FILE.2, ...) and a new one begun;
    // the oldest beyond `keptFiles` is dropped.
    qint64 maxBytes = 5 * 1024 * 1024;
    int keptFiles = 3;
    // What was wrong with the settings these options were read from; logged once the log runs.
    QString problem;
};

// The options the installation's settings give: `level` one of "debug", "info", "warning", "error"
// (empty: "info"); `file` a path, empty for defaultLogFile(), "none" for no file.
LogOptions logOptions(const QString& level, const QString& file);
// $XDG_STATE_HOME/kelda/controle-qualidade.log (~/.local/state/kelda/controle-qualidade.log).
QString defaultLogFile();

// Takes over Qt's message handler for the life of the module: every message still reaches the handler
// that was there before (the host's own, or Qt's, which prints to standard error), and the qc categories
// are also written to the options' file. The file is made (with its folder) readable by its owner only; a
// file that cannot be opened is remarked on standard error and never stops anything. Installs nest: the
// first one's options hold until the last uninstallLog(), which puts back the previous handler and closes
// the file.
void installLog(const LogOptions& options);
void uninstallLog();
// The file being written now; empty when there is none.
QString logFile();

// A secret the process holds (a password read from the settings or handed to a connection): from now on
// every message is cleared of it, on its way to standard error and to the file, wherever it came from.
void keepOutOfLog(const QString& secret);
// The text with every secret kept out, and every password of a connection string, a URI or a KEY=VALUE
// line, replaced by "****".
QString withoutSecrets(const QString& text);

} // namespace platform
