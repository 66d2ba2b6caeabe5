#include <data/U_Datamodule_Library.h>

#include <data/AliasBanco.h>
#include <plantdb/lib/Papel.h>
#include <plantdb/lib/PlantRoutines.h>
#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/Passwords.h>
#include <platform/db/Query.h>
#include <platform/i18n/Formatting.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using platform::InstallationSettings;
using platform::Query;

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), m_database(std::make_unique<platform::Database>(AliasBanco)),
      m_dispatcher(std::make_unique<platform::LanguageDispatcher>(
          QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")})),
      m_traducaoQt(std::make_unique<platform::QtTranslations>())
{
    // The module's log, for as long as the module is loaded: to the host's standard error and to a file
    // for support.
    platform::installLog(platform::logOptions(InstallationSettings::value(QStringLiteral("log_level")),
                                              InstallationSettings::value(QStringLiteral("log_file"))));
    // A SQLite plant keeps its routines in-process; they must be there for an own connection too.
    plantdb::installSqliteRoutines();
    Database1 = m_database.get();
    siLangDispatcher_Main = m_dispatcher.get();
    cxLocalizer = &platform::GridLocalizer::instance();
    Database1->setParams({
        QStringLiteral("SERVER NAME=") + InstallationSettings::value(QStringLiteral("server_name")),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + InstallationSettings::value(QStringLiteral("db_user")),
        // The password stays in the installation settings; the connection reads it from there.
        QStringLiteral("PASSWORD="),
        QStringLiteral("DEFAULT COMPANY=1"),
    });
    Database1->afterConnect = [this](platform::Database& db) { Database1AfterConnect(db); };
    // Numbers are written and read as the plant writes them, whatever locale the workstation runs in.
    platform::setPlantLocale(platform::localeFromSetting(
        InstallationSettings::value(QStringLiteral("locale"), QStringLiteral("pt_BR"))));
    TraduzTextosQt(siLangDispatcher_Main->activeLanguage());
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    DeixaSessao();
    // Nothing of the module may stay installed on the host's application once the module is unloaded.
    m_traducaoQt.reset();
    if (DataModule_Library == this) DataModule_Library = nullptr;
    // Before the module can be unloaded: the host's handler back in place, the file closed.
    platform::uninstallLog();
}

QString TDataModule_Library::TraducaoQt(int idioma)
{
    switch (idioma) {
    case 2:
        return QStringLiteral("es");
    case 3:
        return {};
    default:
        // The module's own texts are Portuguese in every language, and so are Qt's beside them.
        return QStringLiteral("pt_BR");
    }
}

void TDataModule_Library::TraduzTextosQt(int idioma)
{
    // A missing translation leaves Qt's English texts: the host of the suite may lack the package.
    m_traducaoQt->select(TraducaoQt(idioma));
}

QString TDataModule_Library::PastaExecutavel()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2);
}

void TDataModule_Library::DataModuleCreate()
{
    CarregaTraducao(QDir(PastaExecutavel()).filePath(QStringLiteral("traducaodevexpress.ini")));
}

void TDataModule_Library::CarregaTraducao(const QString& path)
{
    if (!QFileInfo(path).isFile()) return;
    if (!cxLocalizer->loadFromFile(path)) return;
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
}

void TDataModule_Library::AdotaSessao(platform::Session* handle)
{
    Database1->closeDatasets();
    // An own connection closes here; a session adopted before is the host's, which may already have
    // closed it: nothing more runs on it.
    if (!Database1->adopted()) DeixaSessao();
    Database1->close();
    // A handle that is no session is refused here ("Sessão de banco de dados inválida."), as one of
    // another context would be: the connection stays closed, and holds nothing the host may have freed.
    Database1->adopt(handle);
    ConferePapelOperador();
    const QString parametros = LeParametrosSessao();
    Database1->close();
    Database1->setParamsText(parametros);
    Database1->adopt(handle);
    LimpaSessoesEncerradas();
    bool ok = false;
    const int language = Database1->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    siLangDispatcher_Main->setActiveLanguage(ok ? language : 1);
    TraduzTextosQt(siLangDispatcher_Main->activeLanguage());
}

QString TDataModule_Library::LeParametrosSessao()
{
    Query q(nullptr, QStringLiteral("data_base"));
    q.setSql({QStringLiteral("select * from kelda.kelda_session where name like '*BDE*%' order by n_value")});
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next()) {
        const QString key = q.asString(QStringLiteral("name")).remove(QStringLiteral("*BDE*"));
        const QString value = q.asString(QStringLiteral("c_value"));
        // A password is never taken from the hand-over rows, where other sessions' eyes may have
        // been: the connection reads it from the installation settings.
        if (platform::carriesPassword(key, value)) continue;
        linhas << key + QLatin1Char('=') + value;
    }
    q.close();
    q.setSql({QStringLiteral("delete from kelda.kelda_session where name like '*BDE*%'")});
    q.execSQL();
    return linhas.join(QLatin1Char('\n'));
}

void TDataModule_Library::LimpaSessoesEncerradas()
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT limpa_sessoes_encerradas() FROM DUAL")});
    try {
        q.execSQL();
    } catch (const platform::DatabaseError&) {
        // Clearing after others never keeps the operator from working (the plant busy, say): the next
        // session that starts clears it. Inside the host's transaction the failure is the host's to see.
        if (Database1->inTransaction()) throw;
    }
}

void TDataModule_Library::DeixaSessao()
{
    // An adopted session goes on as the host's, and an own one would keep them until the server noticed
    // it had ended: either way the module's key lists go now.
    if (!Database1->connected() || Database1->connectionLost()) return;
    try {
        Database1->handle()->execute(QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN"), {});
    } catch (const std::exception&) {
        // Leaving never fails: what stays is cleared by the next session that starts after this one ended.
    }
}

void TDataModule_Library::ConferePapelOperador()
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT confere_papel_operador() FROM DUAL")});
    try {
        q.execSQL();
    } catch (const platform::DatabaseError& e) {
        if (e.code() != QStringLiteral("42501")) throw;
        // The routine's own text, without the engine's code in front of it.
        const QString prefixo = e.code() + QStringLiteral(": ");
        throw platform::Exception(e.message().startsWith(prefixo) ? e.message().mid(prefixo.size())
                                                                  : e.message());
    }
}

void TDataModule_Library::Database1AfterConnect(platform::Database& database)
{
    ConferePapelOperador();
    // The role's password stays on this workstation: the server only sees a one-time answer.
    plantdb::habilitaPapel(*database.handle(), InstallationSettings::value(QStringLiteral("role_password")));
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT set_nls_parameters() FROM DUAL")});
    q.execSQL();
    q.setSql({QStringLiteral("SELECT set_empresa(:empresa) FROM DUAL")});
    bool ok = false;
    const double empresa = Database1->paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    q.paramByName(QStringLiteral("empresa")).setFloat(ok ? empresa : 1);
    q.execSQL();
    // With the role on: what ended sessions left goes as this one starts.
    LimpaSessoesEncerradas();
}
