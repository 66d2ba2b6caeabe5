// A working session with passwords all around it (the database password and the role password in the
// operator's settings, a connection string with a password, a password among the hand-over rows), run
// through an own connection, a refused one, writes that succeed and one that fails, the error dialog and
// the adoption of the host's session: the log then tells support what happened and holds none of the
// passwords, in its file or on the host's standard error.

#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <data/quality/ComandoBloqueio.h>
#include <forms/common/U_Erro.h>
#include <plantdb/lib/Papel.h>
#include <platform/core/Log.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

namespace {

QString& hostStderr()
{
    static QString text;
    return text;
}
// The host's own handler, standing for its standard error.
void hostHandler(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    hostStderr() += QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") +
                    text + QLatin1Char('\n');
}

const char* const kVariables[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "QC_SETTINGS", "QC_ROLE_PASSWORD",
                                  "QC_DB_PASSWORD",  "QC_LOG_LEVEL",   "QC_LOG_FILE"};

} // namespace

class LogSessaoTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        if (!plant) return;
        for (const char* v : kVariables) {
            if (qEnvironmentVariableIsSet(v)) saved.emplace_back(v, qgetenv(v));
            qunsetenv(v);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        // The operator's settings, where the base-directory variable puts them; debug, the most a support
        // person may ask for.
        QDir().mkpath(dir.filePath(QStringLiteral("config/kelda")));
        QFile ini(dir.filePath(QStringLiteral("config/kelda/qc-settings.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[General]\nrole_password=%1\ndb_password=%2\nlog_level=debug\n")
                      .arg(testRolePassword(), dbPassword)
                      .toUtf8());
        ini.close();
        hostStderr().clear();
        previous = qInstallMessageHandler(hostHandler);
    }
    void TearDown() override
    {
        if (plant) {
            qInstallMessageHandler(previous);
            for (const char* v : kVariables)
                qunsetenv(v);
            for (const auto& [name, value] : saved)
                qputenv(name, value);
        }
        PlantTest::TearDown();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("state/kelda/controle-qualidade.log")); }

    const QString dbPassword = QStringLiteral("Db-Senha-7731");
    const QString connPassword = QStringLiteral("Conn-Senha-5519");
    const QString handOverPassword = QStringLiteral("Bde-Senha-8842");
    QTemporaryDir dir;
    QtMessageHandler previous = nullptr;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_P(LogSessaoTest, TellsSupportWhatWasWrittenAndNeverAPassword)
{
    LabelFixture f(*plant);
    const qint64 setor = f.setor(3, QStringLiteral("QUALIDADE"));
    const qint64 motivo = f.motivo(2, QStringLiteral("TEMPERATURA"));
    const QList<qint64> etiquetas{f.etiqueta(), f.etiqueta(), f.etiqueta()};
    const bool postgres = plant->backend() == Backend::PostgreSQL;

    auto dm = std::make_unique<TDataModule_Library>();
    EXPECT_EQ(platform::logFile(), logPath());

    // A connection string with a password that leads nowhere: refused, and said so.
    {
        platform::Database nowhere(QStringLiteral("Lugar_Nenhum"));
        nowhere.setParams(
            {QStringLiteral("SERVER NAME=host=127.0.0.1 port=1 dbname=plant password=") + connPassword,
             QStringLiteral("USER NAME=ana")});
        EXPECT_ANY_THROW(nowhere.open());
    }

    // The module's own connection, with the database password of the settings (and, on PostgreSQL, one in
    // the connection string too), prepared with the role password.
    dm->Database1->close();
    dm->Database1->setParams({QStringLiteral("SERVER NAME=") + plant->serverName() +
                                  (postgres ? QStringLiteral(" password=") + connPassword : QString()),
                              QStringLiteral("USER NAME=") + plant->loginUser(), QStringLiteral("PASSWORD="),
                              QStringLiteral("DEFAULT COMPANY=1")});
    platform::Session& propria = dm->Database1->session();

    EntradaBloqueio bloqueio;
    bloqueio.empresa = 1;
    bloqueio.setor = setor;
    bloqueio.motivo = motivo;
    bloqueio.documento = QStringLiteral("LAUDO-42");
    bloqueio.observacao = QStringLiteral("temperatura fora da faixa");
    bloqueio.chaves = {etiquetas[0], etiquetas[1]};
    const ResultadoBloqueio feito = ComandoBloqueio(propria).executa(bloqueio);
    ASSERT_EQ(feito.gravadas, 2);

    // A write that fails half-way, shown to the operator by the error dialog.
    f.falhaHistoricoAPartirDe(2);
    bloqueio.documento = QStringLiteral("LAUDO-43");
    bloqueio.chaves = {etiquetas[2]};
    TF_Erro erro;
    try {
        ComandoBloqueio(propria).executa(bloqueio);
        ADD_FAILURE() << "the write did not fail";
    } catch (const std::exception& e) {
        QTimer::singleShot(50, &erro, [&] { erro.done(QDialog::Accepted); });
        erro.Translate(nullptr, e);
    }
    f.falhaHistoricoDesfeita();

    // The host's session, with hand-over rows among which the host put a password (which the plant never
    // keeps), adopted; a release on it.
    auto host = plant->connect();
    plantdb::habilitaPapel(*host, testRolePassword());
    host->execute(QStringLiteral("SELECT set_nls_parameters() FROM DUAL"), {});
    host->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});
    const QString insere = postgres
                               ? QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) "
                                                "VALUES ($1, $2, $3)")
                               : QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) "
                                                "VALUES (?1, ?2, ?3)");
    host->execute(insere, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1});
    host->execute(insere, {QStringLiteral("*BDE*PASSWORD"), handOverPassword, 2});
    host->execute(insere, {QStringLiteral("*BDE*SERVER NAME"),
                           QStringLiteral("host=db1 dbname=plant password=") + handOverPassword, 3});
    dm->AdotaSessao(host.get());
    EntradaBloqueio liberacao;
    liberacao.operacao = OperacaoBloqueio::LiberacaoRegistros;
    liberacao.empresa = 1;
    liberacao.setor = setor;
    liberacao.motivo = f.motivo(9, QStringLiteral("LIBERADO"), QStringLiteral("D"));
    liberacao.observacao = QStringLiteral("análise concluída sem restrição");
    liberacao.chaves = {feito.registro};
    EXPECT_EQ(ComandoBloqueio(*host).executa(liberacao).gravadas, 2);

    dm.reset();
    // The module gone, the host's handler is the one in place again.
    EXPECT_EQ(qInstallMessageHandler(hostHandler), &hostHandler);
    EXPECT_TRUE(platform::logFile().isEmpty());

    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(logPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString registro = QString::number(feito.registro);
    const QStringList expected{
        QStringLiteral("INFO qc.modulo"),
        QStringLiteral("WARN qc.db"),
        QStringLiteral(
            "Lugar_Nenhum: conexão própria com host=127.0.0.1 port=1 dbname=plant password=**** (usuário "
            "ana) falhou"),
        QStringLiteral("Data_Base: conexão própria aberta (") +
            (postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")),
        QStringLiteral("pedido: bloqueio, empresa 1, setor %1, motivo %2, documento \"LAUDO-42\", 2 chaves")
            .arg(setor)
            .arg(motivo),
        QStringLiteral(
            "gravado: bloqueio, empresa 1, setor %1, motivo %2, documento \"LAUDO-42\": 2 etiquetas "
            "gravadas de 2 entregues, 0 ignoradas, registro %3 (")
            .arg(setor)
            .arg(motivo)
            .arg(registro),
        QStringLiteral("WARN qc.escrita"),
        QStringLiteral("falhou, nada gravado (transação desfeita): bloqueio, empresa 1, setor %1, motivo %2, "
                       "documento \"LAUDO-43\": ")
            .arg(setor)
            .arg(motivo),
        QStringLiteral("comando falhou ("),
        QStringLiteral("falha provocada"),
        QStringLiteral("WARN qc.erro"),
        QStringLiteral("mensagem técnica: "),
        QStringLiteral("mostrado ao operador: "),
        QStringLiteral("Data_Base: sessão do host adotada ("),
        QStringLiteral("gravado: liberação de registros, empresa 1, setor %1, motivo %2, documento \"\": 2 "
                       "etiquetas gravadas")
            .arg(setor)
            .arg(liberacao.motivo),
        QStringLiteral("DEBUG qc.db"),
        QStringLiteral("log encerrado"),
    };
    for (const QString& e : expected)
        EXPECT_TRUE(log.contains(e)) << e.toStdString() << "\n" << log.toStdString();
    // What went to the file went to the host too.
    for (const char* e : {"qc.escrita: gravado: bloqueio", "qc.escrita: falhou, nada gravado",
                          "qc.erro: mensagem técnica", "qc.db: Data_Base: sessão do host adotada"})
        EXPECT_TRUE(hostStderr().contains(QString::fromUtf8(e))) << e;

    for (const QString& secret : {dbPassword, connPassword, handOverPassword, testRolePassword()}) {
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << "\n" << log.toStdString();
        EXPECT_FALSE(hostStderr().contains(secret)) << secret.toStdString();
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(LogSessaoTest);
