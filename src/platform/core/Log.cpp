#include <platform/core/Log.h>

#include <platform/core/Xdg.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Silent until the module's log runs (installLog), which gives them the installation's level: the host,
// the plant generator and the tests that never load the module print nothing of them.
Q_LOGGING_CATEGORY(qcDb, "qc.db", QtCriticalMsg)
Q_LOGGING_CATEGORY(qcEscrita, "qc.escrita", QtCriticalMsg)
Q_LOGGING_CATEGORY(qcErro, "qc.erro", QtCriticalMsg)
Q_LOGGING_CATEGORY(qcModulo, "qc.modulo", QtCriticalMsg)

namespace {

// Severity in rising order (Qt's own numbering puts info after fatal).
int rank(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 4;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?";
}

bool isOurs(const char* category)
{
    return category && (std::strcmp(category, "qc") == 0 || std::strncmp(category, "qc.", 3) == 0);
}

// The log's state. The handler runs on whatever thread emits a message (a search in the background
// among them), so everything it touches is behind the mutex; the category filter runs under Qt's own
// registry lock and reads only the atomics, so that installing never waits on itself.
struct State
{
    std::mutex mutex;
    int installs = 0;
    QtMessageHandler previous = nullptr;
    LogOptions options;
    int fd = -1;
    QString openedPath;  // the file of fd; empty when none
    QStringList secrets; // longest first
    std::atomic<bool> active{false};
    std::atomic<int> levelRank{1};
    std::atomic<QLoggingCategory::CategoryFilter> previousFilter{nullptr};
};

State& state()
{
    // Never destroyed: a message emitted while the process ends finds it still there.
    static State* s = new State;
    return *s;
}

thread_local bool inHandler = false;

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a full disk loses log lines, never the operator's work
        p += n;
        left -= n;
    }
}

// Makes the folders missing on the way to `folder`, readable by their owner only.
bool makeFolder(const QString& folder)
{
    if (QDir(folder).exists()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeFolder(parent)) return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// Opens the log file for appending, made with mode 0600 (and narrowed to it when found wider). A link in
// the file's place is not followed: nobody else's file is written through it. Returns the error text on
// failure. Called with the mutex held.
QString openFile(State& s)
{
    const QString path = QFileInfo(s.options.file).absoluteFilePath();
    if (!makeFolder(QFileInfo(path).absolutePath())) return QString::fromLocal8Bit(std::strerror(errno));
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    s.fd = fd;
    s.openedPath = path;
    return {};
}

void closeFile(State& s)
{
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.openedPath.clear();
}

// Before a line of `bytes` goes in: moves a full file aside (FILE → FILE.1 → FILE.2 ...), and follows a
// file that another process of the same account moved aside meanwhile, so that both keep writing the
// current one. Called with the mutex held.
void makeRoom(State& s, qsizetype bytes)
{
    if (s.fd < 0) return;
    const QByteArray path = QFile::encodeName(s.openedPath);
    struct stat mine, current;
    const bool movedAway = ::fstat(s.fd, &mine) != 0 || ::stat(path.constData(), &current) != 0 ||
                           mine.st_ino != current.st_ino || mine.st_dev != current.st_dev;
    if (!movedAway && (mine.st_size == 0 || mine.st_size + bytes <= s.options.maxBytes)) return;
    closeFile(s);
    if (!movedAway) {
        const auto old = [&](int n) { return path + '.' + QByteArray::number(n); };
        if (s.options.keptFiles <= 0) {
            ::unlink(path.constData());
        } else {
            for (int n = s.options.keptFiles - 1; n >= 1; --n)
                ::rename(old(n).constData(), old(n + 1).constData());
            ::rename(path.constData(), old(1).constData());
        }
    }
    openFile(s);
}

QByteArray fileLine(QtMsgType type, const char* category, const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString body = text;
    // A text of several lines (a database message with its detail) stays one entry: the lines after the
    // first are indented, so that nothing typed into a text can pass for an entry of its own.
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    body.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toUtf8() + ' ' +
           levelName(type) + ' ' + category + " [" + QByteArray::number(qint64(::getpid())) + "] " +
           body.toUtf8() + '\n';
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    State& s = state();
    QtMessageHandler forward = nullptr;
    QString text = message;
    if (inHandler) {
        // A message raised while one is being handled goes straight on.
        std::lock_guard lock(s.mutex);
        forward = s.previous;
    } else {
        inHandler = true;
        text = withoutSecrets(message);
        std::lock_guard lock(s.mutex);
        forward = s.previous;
        if (s.active && s.fd >= 0 && isOurs(context.category)) {
            const QByteArray line = fileLine(type, context.category, text);
            makeRoom(s, line.size());
            if (s.fd >= 0) writeAll(s.fd, line);
        }
        inHandler = false;
    }
    if (forward) forward(type, context, text);
}

void filter(QLoggingCategory* category)
{
    State& s = state();
    if (const QLoggingCategory::CategoryFilter before = s.previousFilter.load()) before(category);
    if (!s.active || !isOurs(category->categoryName())) return;
    const int least = s.levelRank.load();
    category->setEnabled(QtDebugMsg, least <= 0);
    category->setEnabled(QtInfoMsg, least <= 1);
    category->setEnabled(QtWarningMsg, least <= 2);
    category->setEnabled(QtCriticalMsg, true);
}

} // namespace

QString defaultLogFile()
{
    return QDir(xdgStateHome()).filePath(QStringLiteral("kelda/controle-qualidade.log"));
}

LogOptions logOptions(const QString& level, const QString& file)
{
    LogOptions o;
    const QString l = level.trimmed().toLower();
    if (l == QStringLiteral("debug"))
        o.level = QtDebugMsg;
    else if (l.isEmpty() || l == QStringLiteral("info"))
        o.level = QtInfoMsg;
    else if (l == QStringLiteral("warning"))
        o.level = QtWarningMsg;
    else if (l == QStringLiteral("error"))
        o.level = QtCriticalMsg;
    else
        o.problem =
            QStringLiteral("log_level \"%1\" desconhecido (debug, info, warning ou error): usado info")
                .arg(level.trimmed());
    const QString f = file.trimmed();
    if (f.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        o.file.clear();
    else
        o.file = f.isEmpty() ? defaultLogFile() : QDir::cleanPath(QDir::home().absoluteFilePath(f));
    return o;
}

void installLog(const LogOptions& options)
{
    State& s = state();
    QString failure;
    {
        std::lock_guard lock(s.mutex);
        if (s.installs++ > 0) return;
        s.options = options;
        s.levelRank = std::min(rank(options.level), 3);
        if (!options.file.isEmpty()) failure = openFile(s);
        s.active = true;
        s.previous = qInstallMessageHandler(handler);
    }
    // Qt runs a new filter over every category before it tells which one was there: the second install,
    // with the previous filter known, gives every category its final levels.
    s.previousFilter = QLoggingCategory::installFilter(filter);
    QLoggingCategory::installFilter(filter);
    if (!options.problem.isEmpty()) qCWarning(qcModulo).noquote() << options.problem;
    if (!failure.isEmpty())
        qCWarning(qcModulo).noquote() << QStringLiteral("não foi possível abrir o arquivo de log %1: %2")
                                             .arg(QDir::toNativeSeparators(options.file), failure);
    qCInfo(qcModulo).noquote() << QStringLiteral("log iniciado (nível %1, arquivo %2)")
                                      .arg(QString::fromLatin1(levelName(options.level)).toLower(),
                                           s.fd >= 0 ? QDir::toNativeSeparators(s.openedPath)
                                                     : QStringLiteral("nenhum"));
}

void uninstallLog()
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.installs == 0 || --s.installs > 0) return;
    }
    qCInfo(qcModulo) << "log encerrado";
    // The previous handler and filter go back in place, unless someone put their own over ours meanwhile:
    // then theirs stays, and ours, which theirs may call, only hands every message on.
    const QLoggingCategory::CategoryFilter over = QLoggingCategory::installFilter(s.previousFilter.load());
    s.active = false;
    if (over != filter) QLoggingCategory::installFilter(over);
    std::lock_guard lock(s.mutex);
    const QtMessageHandler current = qInstallMessageHandler(s.previous);
    if (current != handler) qInstallMessageHandler(current);
    closeFile(s);
}

QString logFile()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.openedPath;
}

void keepOutOfLog(const QString& secret)
{
    if (secret.isEmpty()) return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.secrets.contains(secret)) return;
    s.secrets << secret;
    // A secret that holds another is cleared whole before the shorter one is looked for.
    std::stable_sort(s.secrets.begin(), s.secrets.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString withoutSecrets(const QString& text)
{
    // password=... in a connection string, a URI's query or a KEY=VALUE line (quoted values whole), and
    // the password of a URI's user part.
    static const QRegularExpression assigned(
        QStringLiteral("(password|passwd|senha)(\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s&#]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("(postgres(?:ql)?://[^/?#@\\s:]*):[^/?#@\\s]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        for (const QString& secret : std::as_const(s.secrets))
            out.replace(secret, QStringLiteral("****"));
    }
    out.replace(assigned, QStringLiteral("\\1\\2****"));
    out.replace(userInfo, QStringLiteral("\\1:****@"));
    return out;
}

} // namespace platform
