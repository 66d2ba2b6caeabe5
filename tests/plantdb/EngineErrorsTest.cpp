// Faults of the engines themselves, as the operator reads them: both engines name each kind of fault
// their own way, and the plant's translation gives one message per kind.
#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expected operator messages, one per kind of fault. The tests below compare mensagem_erro's
// result to these exact strings, so a change of wording in the plant must also be made here.
const QString kConstraint =
    QStringLiteral("Operação não permitida: um valor informado está fora das regras do cadastro.");
const QString kPermission =
    QStringLiteral("Permissão negada: o usuário não tem direito de executar esta operação.");
const QString kReadOnly =
    QStringLiteral("O banco de dados está somente para leitura: a gravação não foi feita. Avise o suporte.");
const QString kBusy =
    QStringLiteral("Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente.");
const QString kFull = QStringLiteral(
    "Não há espaço livre no disco do banco de dados: a gravação não foi feita. Avise o suporte.");
const QString kCorrupt =
    QStringLiteral("O banco de dados está danificado e não pôde ser lido. Avise o suporte.");
const QString kCommunication =
    QStringLiteral("Falha de comunicação com o banco de dados. Verifique a conexão e tente novamente.");

// Runs the plant's own mensagem_erro routine on a raw engine message. The translation checked is
// therefore the one the database executes. Text it does not recognise is expected back unchanged.
QString translated(TestPlant& plant, const QString& raw)
{
    return plant.scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"), {raw}).toString();
}

// The engine's error of `step`; fails the test when there is none.
platform::DatabaseError failureOf(const std::function<void()>& step)
{
    // Only DatabaseError is caught; any other exception leaves the test through gtest's own
    // handling.
    try {
        step();
    } catch (const platform::DatabaseError& e) {
        return e;
    }
    // Reached only when step returned normally. The error built from two empty strings lets the
    // caller go on, so its own expectations fail alongside this one.
    ADD_FAILURE() << "the step did not fail";
    return platform::DatabaseError(QString(), QString());
}

// SQLite placeholders are numbered ?1, ?2 and the other backend's are $1, $2; for example param(s,
// 2) gives "?2" or "$2". The statement text is handed to Session::execute as it is, so it must
// match the engine.
QString param(const platform::Session& s, int n)
{
    return (s.kind() == platform::Session::Kind::SQLite ? QStringLiteral("?") : QStringLiteral("$")) +
           QString::number(n);
}

// The 400-character value gives each row some bulk, which the page-capped case below relies on to
// outgrow its fixed page count.
void writeSetting(platform::Session& s, const QString& name)
{
    s.execute(QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES (%1, %2)")
                  .arg(param(s, 1), param(s, 2)),
              {name, QString(400, QLatin1Char('x'))});
}

// Counts the rows stored under name. A 0 after a refused write shows that nothing was kept.
qint64 settings(TestPlant& plant, const QString& name)
{
    return plant.scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.PARAMETRO_PLANTA WHERE NOME = ?"), {name})
        .toLongLong();
}

// Overwrites `bytes` bytes of a plant file from `offset` with a pattern no page or header has.
void damage(const QString& file, qint64 offset, qint64 bytes)
{
    // ReadWrite opens without truncating, so only the overwritten range of the file changes.
    QFile f(file);
    // An ASSERT here returns from damage only, not from the test that called it.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
    ASSERT_TRUE(f.seek(offset));
    f.write(QByteArray(bytes, char(0xA5)));
}

} // namespace

using EngineErrorsTest = PlantTest;

TEST_P(EngineErrorsTest, EachKindOfFaultReadsTheSameOnBothEngines)
{
    const struct
    {
        const char* raw;
        // A reference to one of the namespace-level messages, which outlive the array.
        const QString& expected;
    } cases[] = {
        {"SQLITE_CONSTRAINT: constraint failed", kConstraint},
        {"SQLITE_CONSTRAINT_DATATYPE: cannot store TEXT value in INTEGER column", kConstraint},
        {"23P01: conflicting key value violates exclusion constraint", kConstraint},
        {"42501: permission denied for table lote_entrada", kPermission},
        {"SQLITE_AUTH: not authorized", kPermission},
        {"SQLITE_PERM: access permission denied", kPermission},
        {"25006: cannot execute UPDATE in a read-only transaction", kReadOnly},
        {"SQLITE_READONLY: attempt to write a readonly database", kReadOnly},
        {"SQLITE_READONLY_DBMOVED: attempt to write a readonly database", kReadOnly},
        {"SQLITE_READONLY_DIRECTORY: attempt to write a readonly database", kReadOnly},
        {"55P03: could not obtain lock on row in relation \"lote_entrada\"", kBusy},
        {"55006: database is being accessed by other users", kBusy},
        {"40P01: deadlock detected", kBusy},
        {"SQLITE_BUSY: database is locked", kBusy},
        {"SQLITE_BUSY_TIMEOUT: database is locked", kBusy},
        {"SQLITE_LOCKED: database table is locked", kBusy},
        {"SQLITE_LOCKED_SHAREDCACHE: database table is locked", kBusy},
        {"53100: could not extend file: No space left on device", kFull},
        {"SQLITE_FULL: database or disk is full", kFull},
        {"XX001: invalid page in block 7 of relation base/1/2", kCorrupt},
        {"XX002: index \"lote_entrada_pkey\" contains unexpected zero page", kCorrupt},
        {"SQLITE_CORRUPT: database disk image is malformed", kCorrupt},
        {"SQLITE_CORRUPT_INDEX: database disk image is malformed", kCorrupt},
        {"SQLITE_NOTADB: file is not a database", kCorrupt},
        {"58030: could not read block 0", kCommunication},
        {"SQLITE_IOERR_SHORT_READ: disk I/O error", kCommunication},
        {"SQLITE_CANTOPEN_ISDIR: unable to open database file", kCommunication},
    };
    // Each raw text has the form "code: message", the form DatabaseError messages take. Extended
    // SQLite codes such as SQLITE_BUSY_TIMEOUT must map to their family's message.
    for (const auto& c : cases)
        EXPECT_EQ(translated(*plant, QString::fromUtf8(c.raw)), c.expected) << c.raw;
    // A word that merely begins like a code family is no member of it.
    EXPECT_EQ(translated(*plant, QStringLiteral("SQLITE_FULLNESS: x")), QStringLiteral("SQLITE_FULLNESS: x"));
}

TEST_P(EngineErrorsTest, AReadOnlyDatabaseRefusesTheWrite)
{
    // A separate session, so that the read-only switch stays on it, while translated and settings
    // still run through the plant's connection.
    auto session = plant->connect();
    session->executeScript(plant->backend() == Backend::SQLite
                               ? QStringLiteral("PRAGMA query_only = ON")
                               : QStringLiteral("SET default_transaction_read_only = on"));
    const platform::DatabaseError e = failureOf([&] { writeSetting(*session, QStringLiteral("RO")); });
    // SQLite reports the base code SQLITE_READONLY here; PostgreSQL uses SQLSTATE 25006.
    EXPECT_EQ(e.code(), plant->backend() == Backend::SQLite ? QStringLiteral("SQLITE_READONLY")
                                                            : QStringLiteral("25006"));
    // The message leads with "code: ", the form the translation table above is keyed on.
    EXPECT_TRUE(e.message().startsWith(e.code() + QStringLiteral(": "))) << e.message().toStdString();
    EXPECT_EQ(translated(*plant, e.message()), kReadOnly);
    // 0 shows the refused insert left no row behind.
    EXPECT_EQ(settings(*plant, QStringLiteral("RO")), 0);
}

// Another station holds the plant: the write waits no longer than the installation allows, fails as
// busy, and goes through once the other station lets go.
TEST_P(EngineErrorsTest, ALockedPlantFailsAsBusy)
{
    // The variable is set only around this connect, so only session gets the one-second wait;
    // other is opened after it is removed.
    qputenv("QC_BUSY_WAIT_SECONDS", "1");
    auto session = plant->connect();
    qunsetenv("QC_BUSY_WAIT_SECONDS");
    auto other = plant->connect();
    other->begin();
    if (plant->backend() == Backend::PostgreSQL) {
        // On PostgreSQL the table lock is taken explicitly and lock_timeout is set to one second,
        // so the insert fails with 55P03 rather than waiting indefinitely.
        other->executeScript(QStringLiteral("LOCK TABLE KELDA.PARAMETRO_PLANTA IN ACCESS EXCLUSIVE MODE"));
        session->executeScript(QStringLiteral("SET lock_timeout = '1s'"));
    }
    QElapsedTimer clock;
    clock.start();
    const platform::DatabaseError e = failureOf([&] { writeSetting(*session, QStringLiteral("LOCK")); });
    // At least 900 ms shows the write waited out roughly the one second it was allowed. The 20 s
    // bound catches a wait that ignores the setting.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(e.code(),
              plant->backend() == Backend::SQLite ? QStringLiteral("SQLITE_BUSY") : QStringLiteral("55P03"));
    EXPECT_EQ(translated(*plant, e.message()), kBusy);
    // Releasing the other station's transaction lets the same write go through. The count of 1
    // also shows that the refused attempt stored nothing.
    other->rollback();
    writeSetting(*session, QStringLiteral("LOCK"));
    EXPECT_EQ(settings(*plant, QStringLiteral("LOCK")), 1);
}

INSTANTIATE_ON_BOTH_BACKENDS(EngineErrorsTest);

// Faults only a file can have, made on real plant files.
TEST(SqliteFileFaults, EachIsNamedAndTranslated)
{
    const struct
    {
        const char* what;
        // Makes the fault on the plant and returns the engine's error.
        std::function<platform::DatabaseError(TestPlant&)> fault;
        const char* code;
        const QString& expected;
    } cases[] = {
        {"a full disk",
         [](TestPlant& p) {
             auto s = p.connect();
             // Current size of the KELDA schema file in pages. Capping max_page_count at exactly
             // this size makes any write that needs a new page fail.
             const qint64 pages =
                 s->execute(QStringLiteral("PRAGMA KELDA.page_count"), {}).at(0, 0).toLongLong();
             s->executeScript(QStringLiteral("PRAGMA KELDA.max_page_count = %1").arg(pages));
             return failureOf([&] {
                 // The first failing write ends the loop through failureOf. If all 1000 writes
                 // succeed, that is reported as a failure.
                 for (int i = 0; i < 1000; ++i)
                     writeSetting(*s, QStringLiteral("FULL%1").arg(i));
             });
         },
         "SQLITE_FULL", kFull},
        {"a schema file moved away while open",
         [](TestPlant& p) {
             // The session is opened before the rename, so it still holds the moved file while the
             // write is attempted.
             auto s = p.connect();
             const QDir dir(p.serverName());
             // EXPECT rather than ASSERT, because ASSERT cannot be used in a lambda that returns a
             // value.
             EXPECT_TRUE(QFile::rename(dir.filePath(QStringLiteral("kelda.db")),
                                       dir.filePath(QStringLiteral("kelda.old"))));
             return failureOf([&] { writeSetting(*s, QStringLiteral("MOVED")); });
         },
         "SQLITE_READONLY_DBMOVED", kReadOnly},
        {"a damaged table page",
         [](TestPlant& p) {
             // SQLite numbers pages from 1, so page root starts at byte (root - 1) * size. For
             // example, root 3 with size 4096 overwrites bytes 8192 to 12287.
             const qint64 root = p.scalar(QStringLiteral("SELECT rootpage FROM KELDA.sqlite_master WHERE "
                                                         "type = 'table' AND name = 'PARAMETRO_PLANTA'"))
                                     .toLongLong();
             const qint64 size = p.scalar(QStringLiteral("PRAGMA KELDA.page_size")).toLongLong();
             damage(QDir(p.serverName()).filePath(QStringLiteral("kelda.db")), (root - 1) * size, size);
             // Connected only after the damage, so this session reads the damaged page from disk.
             auto s = p.connect();
             return failureOf(
                 [&] { s->execute(QStringLiteral("SELECT * FROM KELDA.PARAMETRO_PLANTA"), {}); });
         },
         "SQLITE_CORRUPT", kCorrupt},
        {"a schema file that is no database",
         [](TestPlant& p) {
             // The first 100 bytes are SQLite's database header. Overwriting them makes the open
             // itself fail, so the error comes from connect.
             damage(QDir(p.serverName()).filePath(QStringLiteral("kelda_ven.db")), 0, 100);
             return failureOf([&] { p.connect(); });
         },
         "SQLITE_NOTADB", kCorrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new SQLite plant for each case, so every fault starts from undamaged files.
        TestPlant plant(Backend::SQLite);
        const platform::DatabaseError e = c.fault(plant);
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_TRUE(e.message().startsWith(e.code() + QStringLiteral(": "))) << e.message().toStdString();
        EXPECT_EQ(translated(plant, e.message()), c.expected) << e.message().toStdString();
    }
}

TEST(SqliteFileFaults, AFileWithoutWriteRightsIsReadOnly)
{
    // Root ignores file modes, so the write would not be refused and the test could not show
    // anything.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
    TestPlant plant(Backend::SQLite);
    const QString file = QDir(plant.serverName()).filePath(QStringLiteral("kelda.db"));
    // Owner and group keep read rights only; no one keeps write rights.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto s = plant.connect();
    const platform::DatabaseError e = failureOf([&] { writeSetting(*s, QStringLiteral("RO")); });
    // Any SQLITE_READONLY code is accepted here, extended codes included.
    EXPECT_TRUE(e.code().startsWith(QStringLiteral("SQLITE_READONLY"))) << e.code().toStdString();
    EXPECT_EQ(translated(plant, e.message()), kReadOnly);
}

// A plant folder that lost one of its schema files would open with those tables missing: the open is
// refused instead, naming what is missing, and nothing is made up in its place.
TEST(SqlitePlantFolder, AMissingSchemaFileRefusesTheOpen)
{
    TestPlant plant(Backend::SQLite);
    const QDir dir(plant.serverName());
    // Returns the refusal's message, or an empty string when the open went through. The EXPECT
    // that follows then reports the empty string as a mismatch.
    const auto refusal = [&]() -> QString {
        try {
            plant.connect();
        } catch (const platform::Exception& e) {
            return e.message();
        }
        return {};
    };
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("kelda_ven.db"))));
    QString message = refusal();
    // The folder is named in native separators, so the expected text is built the same way.
    EXPECT_EQ(message, QStringLiteral("A planta %1 está incompleta: falta o arquivo kelda_ven.db.")
                           .arg(QDir::toNativeSeparators(dir.absolutePath())));
    // The refused open leaves the missing file missing rather than creating an empty one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kelda_ven.db"))));

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("kelda_mat.db"))));
    message = refusal();
    // With two files missing, the message switches to the plural and lists them sorted,
    // kelda_mat.db before kelda_ven.db.
    EXPECT_TRUE(message.endsWith(QStringLiteral("faltam os arquivos kelda_mat.db, kelda_ven.db.")))
        << message.toStdString();
    // The message needs no translation: it passes through unchanged.
    EXPECT_EQ(translated(plant, message), message);
}

// On SQLite whoever can read the files reads the plant: a plant made here is its owner's alone, unless the
// installation asks for the system's usual modes.
TEST(SqlitePlantFolder, ANewPlantIsItsOwnersAlone)
{
    // The temporary folder and everything created in it are removed when base goes out of scope.
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // A fixed umask of 022 makes the expected modes independent of the runner's own umask.
    const mode_t umaskAntes = umask(022);
    // Restores the umask and clears the variable at scope end, also when an ASSERT leaves the test
    // early.
    struct Volta
    {
        mode_t m;
        ~Volta()
        {
            umask(m);
            qunsetenv("QC_SQLITE_OWNER_ONLY");
        }
    } volta{umaskAntes};
    // The Unix modes of the folder and of each file, in octal.
    const auto modos = [](const QString& pasta) {
        const auto modo = [](const QString& caminho) {
            struct stat st
            {
            };
            // Only the permission bits are kept, printed in octal, such as "700"; "?" when stat
            // fails.
            return ::stat(caminho.toLocal8Bit().constData(), &st) == 0 ? QString::number(st.st_mode & 0777, 8)
                                                                       : QStringLiteral("?");
        };
        QStringList m{modo(pasta)};
        const QDir dir(pasta);
        // Files are sorted by name so the joined text has a fixed order.
        for (const QString& f : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
            m << f + QLatin1Char('=') + modo(dir.filePath(f));
        return m.join(QLatin1Char(' '));
    };
    const QString privada = base.filePath(QStringLiteral("privada"));
    // Opening with KELDA_VEN creates the folder with plant.db and kelda_ven.db. The reset closes
    // the session before modes are read.
    platform::Session::openSqlite(privada, QStringLiteral("U"), {QStringLiteral("KELDA_VEN")}).reset();
    // Owner-only is the default: 700 and 600, although umask 022 alone would give 755 and 644.
    EXPECT_EQ(modos(privada), QStringLiteral("700 kelda_ven.db=600 plant.db=600"));

    // "0" asks for the system's usual modes, so with umask 022 the folder is 755 and the files
    // 644.
    qputenv("QC_SQLITE_OWNER_ONLY", "0");
    const QString comum = base.filePath(QStringLiteral("comum"));
    platform::Session::openSqlite(comum, QStringLiteral("U"), {QStringLiteral("KELDA_VEN")}).reset();
    EXPECT_EQ(modos(comum), QStringLiteral("755 kelda_ven.db=644 plant.db=644"));
}
