#pragma once

#include <platform/db/Database.h>
#include <platform/i18n/GridLocalizer.h>
#include <platform/i18n/LanguageDispatcher.h>
#include <platform/i18n/QtTranslations.h>

#include <QObject>
#include <memory>

// The module's one database connection (alias "Data_Base"), its language and the grid controls'
// translations.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    platform::Database* Database1;
    platform::LanguageDispatcher* siLangDispatcher_Main;
    platform::GridLocalizer* cxLocalizer;

    // Takes over the host's open session, its hand-over parameters and the operator's language.
    void AdotaSessao(platform::Session* handle);
    // The host's connection parameters as key=value lines; the hand-over rows read are consumed.
    QString LeParametrosSessao();
    // Prepares a session the connection opened by itself: role, national-language settings, company.
    void Database1AfterConnect(platform::Database& database);
    // Makes sure the session's login may work as an operator: one outside the operators' role is told,
    // in the operator's words, which role it lacks and the command that gives it.
    void ConferePapelOperador();
    // Deletes the rows that ended sessions left behind (key lists, hand-over rows, inconsistencies).
    void LimpaSessoesEncerradas();
    // Deletes every key list of the session the module is about to leave (to the host, or closing its own
    // connection): the module leaves none behind.
    void DeixaSessao();
    void DataModuleCreate();
    // Loads the grid controls' translation file, when there is one, in its second language.
    void CarregaTraducao(const QString& path);

    // Qt's own dialogs and buttons in the operator's language (1 Portuguese, 2 Spanish, 3 English): the
    // translation installed while the data module lives, Brazilian Portuguese until a session says
    // otherwise.
    void TraduzTextosQt(int idioma);
    // The name of Qt's translation for a language of the dispatcher; empty for English, Qt's own.
    static QString TraducaoQt(int idioma);
    const platform::QtTranslations& TraducaoQtInstalada() const { return *m_traducaoQt; }

    // The folder of the running program (the host's executable).
    static QString PastaExecutavel();

private:
    std::unique_ptr<platform::Database> m_database;
    std::unique_ptr<platform::LanguageDispatcher> m_dispatcher;
    std::unique_ptr<platform::QtTranslations> m_traducaoQt;
};

extern TDataModule_Library* DataModule_Library;
