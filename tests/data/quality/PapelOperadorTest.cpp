// The operators' role on a PostgreSQL plant, tried as an operator's own login: what the module needs
// works, everything else is refused by the server (SQLSTATE 42501) and leaves the plant as it was.

#include <data/AliasBanco.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <data/quality/ComandoBloqueio.h>
#include <plantdb/lib/Plant.h>
#include <platform/core/Exception.h>

#include <QCoreApplication>

namespace {

// A login of this test program's own: logins belong to the whole server, shared by the programs that run
// side by side.
QString loginProprio(const char* nome)
{
    // The process id keeps logins apart between test programs that share one server; for example,
    // "operador" in process 4120 becomes qc_operador_4120.
    return QStringLiteral("qc_%1_%2").arg(QLatin1String(nome)).arg(QCoreApplication::applicationPid());
}

} // namespace

// Runs only on PostgreSQL. SetUp seeds the plant through the owner connection `plant`, opens a
// neighbouring operator session that leaves its own session rows, and opens the operator session
// `op` last. Every test then acts through `op` and inspects the results through `plant`.
class PapelOperadorTest : public PlantTest
{
protected:
    // The order matters here: the labels and block records exist before any operator session
    // connects, and the neighbour's session rows exist before `op` does.
    void SetUp() override
    {
        PlantTest::SetUp();
        // If the base class built no plant, nothing below can be seeded, so SetUp stops here.
        if (!plant) return;
        fx = std::make_unique<LabelFixture>(*plant);
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        // Motive kind "B" is used for blocking and kind "D" for releasing; executa picks between
        // motivoB and motivoD from the operation.
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO"), QStringLiteral("D"));
        // Label 0 goes into the open record and label 1 into the released one. Labels 2 and 3 stay
        // free for the block-and-release test.
        for (int i = 0; i < 4; ++i)
            etiquetas << fx->etiqueta();
        // One open record (with a document) and one released, both another user's.
        aberto = fx->bloqueia(etiquetas.mid(0, 1), {.documento = QStringLiteral("DOC-1"),
                                                    .setor = setor,
                                                    .motivo = motivoB,
                                                    .usuario = QStringLiteral("OUTRO")});
        // This second record is released straight away, so the plant holds one open record and one
        // closed record, both blocked by OUTRO.
        fechado = fx->bloqueia(etiquetas.mid(1, 1), {.documento = QStringLiteral("DOC-2"),
                                                     .setor = setor,
                                                     .motivo = motivoB,
                                                     .usuario = QStringLiteral("OUTRO")});
        // The release step is followed by a direct update that stamps the record with a fixed date
        // and with OUTRO as the releaser, so the released record belongs entirely to another user.
        fx->desbloqueia(etiquetas[1], fechado, QDateTime(QDate(2024, 3, 13), QTime(9, 0)));
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET DATA_DESBLOQUEIO = ?, "
                                  "USUARIO_DESBLOQUEIO = 'OUTRO' WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {QDateTime(QDate(2024, 3, 13), QTime(9, 0)), fechado});
        // The login is registered upper-cased under company 1, which is the company executa sends
        // with every command.
        login = loginProprio("operador");
        plant->sql(
            QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, 1)"),
            {login.toUpper()});
        // Another workstation's session rows, which the operator must never reach.
        outra = plant->connectAs(loginProprio("vizinho"), TestPlant::Papel::Operador);
        // The 'segredo' value is what the session test later tries to read under a forged session
        // id.
        outra->execute(
            QStringLiteral("INSERT INTO KELDA.KELDA_SESSION (NAME, C_VALUE) VALUES ('*BDE*USER NAME', "
                           "'segredo')"),
            {});
        outra->execute(QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 77)"), {});
        // This is the neighbour's session id as the server reports it; the session test forges it
        // with set_config.
        sessaoOutra = outra->execute(QStringLiteral("SELECT sessao() FROM DUAL"), {}).at(0, 0).toString();
        op = plant->connectAs(login, TestPlant::Papel::Operador);
    }
    void TearDown() override
    {
        // The sessions are released in the reverse order of their creation, before the fixture and
        // the base class are torn down.
        op.reset();
        outra.reset();
        fx.reset();
        PlantTest::TearDown();
    }
    // The rows a forbidden act could touch, as one text: equal before and after means untouched.
    QString retrato()
    {
        QStringList partes;
        for (const char* sql :
             {"SELECT COUNT(*) || '/' || COALESCE(SUM(ID_LOTE_ENTRADA * (BLOQUEADO + 1)), 0) || '/' || "
              "COALESCE(MAX(USUARIO), '') FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA",
              "SELECT COALESCE(SUM(ID_LOTE_ENTRADA * (BLOQUEADO + 1)), 0) FROM KELDA_PCP.LOTE_ENTRADA",
              "SELECT STRING_AGG(ID_BLOQUEIO_LOTE_ENTRADA || NUMERO_DOCUMENTO || USUARIO_BLOQUEIO || "
              "COALESCE(PARECER_DESBLOQUEIO, '-') || COALESCE(CAST(DATA_DESBLOQUEIO AS TEXT), '-'), ',' "
              "ORDER BY "
              "ID_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA",
              "SELECT COUNT(*) FROM KELDA.PARAMETRO_PLANTA", "SELECT COUNT(*) FROM KELDA.USUARIO_EMPRESA",
              "SELECT COUNT(*) FROM KELDA.PAPEL", "SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS",
              "SELECT COUNT(*) FROM KELDA.CLAUSULA_IN_SESSAO"})
            partes << plant->scalar(QString::fromUtf8(sql)).toString();
        // The parts are joined in a fixed order, so comparing two snapshots compares every table
        // at once.
        return partes.join(QLatin1Char('|'));
    }
    // The input is built the way the module builds it: company 1, the fixture's sector, a fixed
    // remark, and motivoB for a block or motivoD for any release kind. The command runs on `op`,
    // so every write it makes is made under the operator's login.
    ResultadoBloqueio executa(OperacaoBloqueio operacao, const QList<qint64>& chaves, qint64 registro = 0,
                              const QString& documento = {})
    {
        EntradaBloqueio e;
        e.operacao = operacao;
        e.empresa = 1;
        e.setor = setor;
        e.motivo = operacao == OperacaoBloqueio::Bloqueio ? motivoB : motivoD;
        e.documento = documento;
        e.observacao = QStringLiteral("PELO OPERADOR");
        e.chaves = chaves;
        e.registro = registro;
        // A new ComandoBloqueio is built on the operator session for each call.
        return ComandoBloqueio(*op).executa(e);
    }

    std::unique_ptr<LabelFixture> fx;
    // `aberto` and `fechado` are block-record ids, not label ids.
    qint64 setor = 0, motivoB = 0, motivoD = 0, aberto = 0, fechado = 0;
    QList<qint64> etiquetas;
    QString login, sessaoOutra;
    // `outra` is the neighbouring workstation's session and `op` is the operator's.
    std::unique_ptr<platform::Session> outra, op;
};

// Each forbidden statement runs in its own transaction on `op`. It must fail with SQLSTATE 42501
// (insufficient privilege), and after the rollback the snapshot taken through the owner connection
// must equal the one from before.
TEST_P(PapelOperadorTest, ForbiddenActsAreRefusedAndLeaveThePlantAsItWas)
{
    struct Caso
    {
        const char* ato;
        QString sql;
    };
    // The record ids are converted to text so they can be spliced into the SQL with arg().
    const QString fechadoTexto = QString::number(fechado);
    const QString abertoTexto = QString::number(aberto);
    // Besides direct reads and writes, the list covers indirect routes: history written with
    // another user or an earlier time, a flag changed without history, TRUNCATE, and a script
    // whose first statement leaves the role before deleting. Any error other than 42501, such as a
    // missing table, also fails its case.
    const std::vector<Caso> casos{
        {"read the role password's digest", QStringLiteral("SELECT RESUMO, SAL FROM KELDA.PAPEL")},
        {"read the users' company permissions", QStringLiteral("SELECT * FROM KELDA.USUARIO_EMPRESA")},
        {"read other sessions' hand-over rows",
         QStringLiteral("SELECT C_VALUE FROM KELDA.KELDA_SESSION_DADOS")},
        {"read other sessions' key lists", QStringLiteral("SELECT * FROM KELDA.CLAUSULA_IN_SESSAO")},
        {"delete other sessions' key lists", QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN_SESSAO")},
        {"read other sessions' inconsistencies",
         QStringLiteral("SELECT * FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO_SESSAO")},
        {"insert a clock offset",
         QStringLiteral(
             "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', '3600')")},
        {"change a plant setting", QStringLiteral("UPDATE KELDA.PARAMETRO_PLANTA SET VALOR = VALOR")},
        {"add a company to its permissions",
         QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (usuario(), 2)")},
        {"write the role table", QStringLiteral("UPDATE KELDA.PAPEL SET RESUMO = 'x'")},
        {"delete history", QStringLiteral("DELETE FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA")},
        {"update history",
         QStringLiteral("UPDATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA SET USUARIO = 'OUTRO'")},
        {"write history under another user",
         QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                        "DATA_OPERACAO, USUARIO) SELECT %1, 0, sysdate(), 'OUTRO' FROM DUAL")
             .arg(etiquetas[0])},
        {"write history at another time",
         QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, "
                        "DATA_OPERACAO, USUARIO) SELECT %1, 0, soma_dias(sysdate(), -1), usuario() FROM DUAL")
             .arg(etiquetas[0])},
        {"reset flags without history", QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0")},
        {"set a flag without history", QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1")},
        {"change a label beyond its flag",
         QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET PESO = 0 WHERE ID_LOTE_ENTRADA = %1")
             .arg(etiquetas[2])},
        {"rewrite who blocked a record",
         QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET USUARIO_BLOQUEIO = 'OUTRO2'")},
        {"move a record's document",
         QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET NUMERO_DOCUMENTO = 'DOC-X' "
                        "WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
             .arg(abertoTexto)},
        {"rewrite a released record",
         QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET PARECER_DESBLOQUEIO = 'OUTRO PARECER' "
                        "WHERE ID_BLOQUEIO_LOTE_ENTRADA = %1")
             .arg(fechadoTexto)},
        {"delete a block record", QStringLiteral("DELETE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA")},
        {"truncate the history", QStringLiteral("TRUNCATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA")},
        {"truncate the labels", QStringLiteral("TRUNCATE KELDA_PCP.LOTE_ENTRADA CASCADE")},
        {"take the owner role", QStringLiteral("SET ROLE kelda_dono")},
        {"make a table in the plant", QStringLiteral("CREATE TABLE KELDA.OUTRA (X INTEGER)")},
        {"take the owner's rights back after leaving the role",
         QStringLiteral("RESET ROLE; DELETE FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA")},
    };
    // As the module works: under the operators' role, taken by the session.
    op->executeScript(QStringLiteral("SET ROLE kelda_user"));
    // The snapshot is read through `plant`, so the operator's own narrower rights cannot hide a
    // change from it.
    const QString antes = retrato();
    // SCOPED_TRACE tags every failure in the loop with the act that caused it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ato);
        // A refused statement aborts the PostgreSQL transaction, and a statement that got through
        // has written inside it. Rolling back each time handles both, so every case starts from
        // the same plant.
        op->begin();
        try {
            op->executeScript(c.sql);
            // Reaching this line means the statement ran without an error, which counts as a
            // failure even if the rollback later undoes it.
            ADD_FAILURE() << "not refused";
        } catch (const platform::DatabaseError& e) {
            // The message is printed alongside, so an unexpected error code shows what the server
            // actually said.
            EXPECT_EQ(e.code(), QStringLiteral("42501")) << e.message().toStdString();
        }
        op->rollback();
        // This comparison runs after the rollback, so it catches anything that escaped the
        // transaction.
        EXPECT_EQ(retrato(), antes);
    }
}

// KELDA_SESSION and CLAUSULA_IN show the operator only the rows of its own session. The backing
// tables KELDA_SESSION_DADOS and CLAUSULA_IN_SESSAO, read through `plant`, keep the neighbour's
// rows keyed by SESSAO.
TEST_P(PapelOperadorTest, SessionRowsAreTheSessionsOwnEvenUnderAnotherSessionsId)
{
    op->execute(QStringLiteral("INSERT INTO KELDA.KELDA_SESSION (NAME, C_VALUE) VALUES ('MINHA', 'x')"), {});
    op->execute(QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 5)"), {});
    // Both counts are returned as one text in the form "session/clause".
    auto contagens = [&] {
        return op
            ->execute(QStringLiteral("SELECT (SELECT COUNT(*) FROM KELDA.KELDA_SESSION) || '/' || "
                                     "(SELECT COUNT(*) FROM KELDA.CLAUSULA_IN) FROM DUAL"),
                      {})
            .at(0, 0)
            .toString();
    };
    // The neighbour inserted one row into each table in SetUp. "1/1" therefore shows that only the
    // operator's own rows are counted.
    EXPECT_EQ(contagens(), QStringLiteral("1/1"));
    // A session that sets its id by hand to another session's still sees only its own rows: the forged id
    // is not taken.
    op->execute(QStringLiteral("SELECT set_config('kelda.sessao', $1, false)"), {sessaoOutra});
    // Calling sessao() after the forged set_config must not return the neighbour's id.
    EXPECT_NE(op->execute(QStringLiteral("SELECT sessao() FROM DUAL"), {}).at(0, 0).toString(), sessaoOutra);
    // The neighbour's 'segredo' row stays out of reach even under the forged id.
    EXPECT_EQ(
        op->execute(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION WHERE C_VALUE = 'segredo'"), {})
            .at(0, 0)
            .toLongLong(),
        0);
    // These deletes have no WHERE clause, yet the checks below, made through the owner connection,
    // find the neighbour's single row in each backing table still in place.
    op->execute(QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN"), {});
    op->execute(QStringLiteral("DELETE FROM KELDA.KELDA_SESSION"), {});
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS WHERE SESSAO = ?"),
                           {sessaoOutra})
                  .toLongLong(),
              1);
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.CLAUSULA_IN_SESSAO WHERE SESSAO = ?"),
                           {sessaoOutra})
                  .toLongLong(),
              1);
}

TEST_P(PapelOperadorTest, BlockAndReleaseWorkAndCarryTheServersUserAndTime)
{
    // The server records the user upper-cased, matching how the login was registered in SetUp.
    const QString usuario = login.toUpper();
    // Block two free labels under a document and release them a step at a time: the first step closes the
    // record, the second changes the released record together with its label's history.
    const ResultadoBloqueio b =
        executa(OperacaoBloqueio::Bloqueio, {etiquetas[2], etiquetas[3]}, 0, QStringLiteral("DOC-OP"));
    // ASSERT is used because every later step relies on b.registro from this block.
    ASSERT_EQ(b.gravadas, 2);
    EXPECT_EQ(
        plant
            ->scalar(QStringLiteral("SELECT USUARIO_BLOQUEIO || '/' || NUMERO_DOCUMENTO FROM "
                                    "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                     {b.registro})
            .toString(),
        usuario + QStringLiteral("/DOC-OP"));
    // The first partial release frees label 2 and leaves the record open, because label 3 is still
    // blocked.
    EXPECT_EQ(executa(OperacaoBloqueio::LiberacaoParcial, {etiquetas[2]}, b.registro).gravadas, 1);
    // Releasing the last label closes the record.
    EXPECT_EQ(executa(OperacaoBloqueio::LiberacaoParcial, {etiquetas[3]}, b.registro).gravadas, 1);
    // The query returns "releaser/count" for the closed record. "/1" means that exactly one
    // released row exists, and that its releaser is the operator.
    EXPECT_EQ(
        plant
            ->scalar(QStringLiteral("SELECT USUARIO_DESBLOQUEIO || '/' || COUNT(*) FROM "
                                    "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA = ? "
                                    "AND DATA_DESBLOQUEIO IS NOT NULL GROUP BY USUARIO_DESBLOQUEIO"),
                     {b.registro})
            .toString(),
        usuario + QStringLiteral("/1"));
    // Block and release by label, without document; the other user's open record by its document.
    EXPECT_EQ(executa(OperacaoBloqueio::Bloqueio, {etiquetas[3]}).gravadas, 1);
    // A label block without a document is released by the label itself.
    EXPECT_EQ(executa(OperacaoBloqueio::DesbloqueioEtiquetas, {etiquetas[3]}).gravadas, 1);
    // This releases OUTRO's open record by its document and frees label 0. That brings the
    // operator's history rows to seven: two for the two-label block, one for each partial release,
    // one for the label block, one for the label release, and one here.
    EXPECT_EQ(executa(OperacaoBloqueio::LiberacaoDocumento, {}, aberto, QStringLiteral("DOC-1")).gravadas, 1);

    // Every history row the operator wrote names the operator, at the server's time, and every flag
    // follows its label's latest row.
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                                          "WHERE USUARIO = ? AND DATA_OPERACAO > soma_dias(sysdate(), -1)"),
                           {usuario})
                  .toLongLong(),
              7);
    // V_HIST_BLOQUEIO_LOTE_ENTRADA gives each label's latest history row. A label whose flag
    // differs from that row would be counted.
    EXPECT_EQ(
        plant
            ->scalar(QStringLiteral(
                "SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA LE JOIN KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA "
                "V ON V.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA WHERE COALESCE(LE.BLOQUEADO, 0) <> V.BLOQUEADO"))
            .toLongLong(),
        0);
    // Labels 0, 2 and 3 were released here and label 1 was released in SetUp, so no label is left
    // blocked.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA WHERE BLOQUEADO = 1"))
                  .toLongLong(),
              0);
}

// The first test shows that a direct read of INCONSISTENCIA_CONTABILIZACAO_SESSAO is refused. Here
// the operator reaches the same data only through the routines and the
// INCONSISTENCIA_CONTABILIZACAO table.
TEST_P(PapelOperadorTest, InconsistenciesAreWrittenThroughTheRoutinesOnly)
{
    op->execute(QStringLiteral("SELECT registra_inconsistencia(1, 'K', 'E', 'D', 'PENDENTE') FROM DUAL"), {});
    op->execute(QStringLiteral("SELECT grava_inconsistencia() FROM DUAL"), {});
    // The pending row registered above reads back with its description.
    EXPECT_EQ(
        op->execute(QStringLiteral("SELECT DESCRICAO_ERRO FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"), {})
            .at(0, 0)
            .toString(),
        QStringLiteral("PENDENTE"));
    // The rows are cleared with the routine and then by a delete through
    // INCONSISTENCIA_CONTABILIZACAO.
    op->execute(QStringLiteral("SELECT zera_inconsistencia() FROM DUAL"), {});
    op->execute(QStringLiteral("DELETE FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"), {});
    // The backing table is counted through the owner connection, so zero shows that the operator's
    // clear actually reached it.
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO_SESSAO"))
            .toLongLong(),
        0);
}

TEST_P(PapelOperadorTest, ALoginOutsideTheRoleIsToldWhatToAskFor)
{
    // This login connects with no role, so the module has to refuse it.
    const QString fora = loginProprio("sem_papel");
    auto sessao = plant->connectAs(fora, TestPlant::Papel::Nenhum);
    TDataModule_Library dm;
    try {
        dm.AdotaSessao(sessao.get());
        FAIL() << "adopted";
    } catch (const platform::Exception& e) {
        // The user is named upper-cased in the sentence but as typed in the GRANT command, so the
        // administrator can paste the command as shown.
        EXPECT_EQ(
            e.message(),
            QStringLiteral("O usuário %1 do banco de dados não tem o papel KELDA_USER, que dá os direitos "
                           "do Controle de Qualidade. Peça ao administrador do banco de dados: GRANT "
                           "kelda_user TO %2;")
                .arg(fora.toUpper(), fora));
    }
    // The same on a connection the module opens by itself, before the role's password is asked for.
    {
        TDataModule_Library propria;
        // The module opens this connection from its own parameters, naming only the server and the
        // user.
        propria.Database1->setParams(
            {QStringLiteral("SERVER NAME=") + plant->serverName(), QStringLiteral("USER NAME=") + fora});
        try {
            propria.Database1->open();
            ADD_FAILURE() << "connected";
        } catch (const platform::Exception& e) {
            const QString esperado =
                QStringLiteral("O usuário %1 do banco de dados não tem o papel KELDA_USER")
                    .arg(fora.toUpper());
            // Only the start of the message is compared; the text after the role name is not
            // checked on this path.
            EXPECT_TRUE(e.message().startsWith(esperado)) << e.message().toStdString();
        }
    }
    // Given the role, the same login gets through.
    auto operador = plant->connectAs(fora, TestPlant::Papel::Operador);
    TDataModule_Library dm2;
    EXPECT_NO_THROW(dm2.AdotaSessao(operador.get()));
}

// A fresh database owned by a role-less login: creating the plant must fail with the exact GRANT
// to ask for, leave no kelda schema behind, and succeed once kelda_dono is granted.
TEST_P(PapelOperadorTest, AMakerWithoutTheRightsIsToldTheCommandsAndMakesThePlantOnceGivenThem)
{
    // A database owner who is neither superuser nor CREATEROLE: the roles exist on the server already
    // (this test's own plant made them), only the membership is missing.
    const QString criador = loginProprio("criador");
    // The process id keeps each test program's database apart.
    const QString banco = QStringLiteral("qc_criada_%1").arg(QCoreApplication::applicationPid());
    // QC_TEST_PG holds the base connection string; dbname and user are appended to it.
    const QString servidor = qEnvironmentVariable("QC_TEST_PG");
    auto admin = platform::Session::openPostgres(servidor);
    // Both errors are ignored so that a login left by an earlier run, or created at the same
    // moment by another program, is reused instead of failing the test.
    admin->executeScript(
        QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
            .arg(criador));
    // FORCE drops a leftover database even while connections are still open to it.
    admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco));
    admin->executeScript(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(banco, criador));
    const QString conexao =
        servidor + QStringLiteral(" dbname=") + banco + QStringLiteral(" user=") + criador;
    try {
        plantdb::createPostgresPlant(conexao, testRolePassword());
        ADD_FAILURE() << "made without the owner role";
    } catch (const platform::Exception& e) {
        // This message, unlike the ones in the login test, starts with the SQLSTATE "42501: ".
        EXPECT_EQ(e.message(),
                  QStringLiteral("42501: O usuário %1 do banco de dados não tem os direitos para "
                                 "criar a planta no banco %2. Peça ao administrador do banco de "
                                 "dados (conectado ao banco %2): GRANT kelda_dono TO %3;")
                      .arg(criador.toUpper(), banco, criador));
    }
    {
        // This connection uses the base string's user, not criador, to check that the failed
        // attempt left no kelda schema in the new database.
        auto s = platform::Session::openPostgres(servidor + QStringLiteral(" dbname=") + banco);
        EXPECT_EQ(s->execute(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'kelda'"), {})
                      .at(0, 0)
                      .toLongLong(),
                  0);
    }

    // Only the membership is granted; the roles themselves already exist on the server.
    admin->executeScript(QStringLiteral("GRANT kelda_dono TO %1").arg(criador));
    {
        auto s = plantdb::createPostgresPlant(conexao, testRolePassword());
        // Every object belongs to the owner role, none to the login that made it; the session is back to
        // the login's own role.
        EXPECT_EQ(s->execute(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                            "c.relnamespace WHERE n.nspname LIKE 'kelda%' AND "
                                            "pg_get_userbyid(c.relowner) <> 'kelda_dono'"),
                             {})
                      .at(0, 0)
                      .toLongLong(),
                  0);
        // Exactly one habilita_papel function must exist, and it must be owned by the owner role.
        EXPECT_EQ(
            s->execute(QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname = 'habilita_papel' AND "
                                      "pg_get_userbyid(proowner) = 'kelda_dono'"),
                       {})
                .at(0, 0)
                .toLongLong(),
            1);
        // The creating session ends back on criador and does not stay in kelda_dono.
        EXPECT_EQ(
            s->execute(QStringLiteral("SELECT CAST(current_user AS TEXT) FROM DUAL"), {}).at(0, 0).toString(),
            criador);
    }
    // The scoped sessions are closed by this point; FORCE ends any connection that remains.
    admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco));
}

// Only PostgreSQL runs this suite, since it tests server roles and SQLSTATEs.
INSTANTIATE_TEST_SUITE_P(Backends, PapelOperadorTest, ::testing::Values(Backend::PostgreSQL), backendName);
