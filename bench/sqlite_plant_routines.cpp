// The plant's SQLite routines as a loadable extension of the sqlite3 command-line shell (".load"), so that
// the bare engine runs the very statements the screens send, with the very routine code the plant
// registers on every connection of the module.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <plantdb/lib/SqliteRoutines.cpp>

namespace {

// The routines only ask a session for its user name.
class ShellSession final : public platform::Session
{
public:
    ShellSession() { m_userName = QStringLiteral("KELDA"); }
    Kind kind() const override { return Kind::SQLite; }
    platform::ResultSet execute(const QString&, const std::vector<QVariant>&) override { return {}; }
    void executeScript(const QString&) override {}
    void appendRows(const QString&, const QStringList&, const std::vector<QVariant>&) override {}
    void begin() override {}
    void commit() override {}
    void rollback() override {}
    bool inTransaction() const override { return false; }
    void cancel() override {}
};

} // namespace

extern "C" Q_DECL_EXPORT int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    static ShellSession session;
    plantdb::install(db, session);
    return SQLITE_OK;
}
