// The plant database as the module relies on it, on both backends.
#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>

using PlantDatabaseTest = PlantTest;

namespace {
// A label with the catalogue rows it needs; returns its id.
void catalogues(TestPlant& p)
{
    // Inserts sector 1 and motives 1 (type 'B') and 2 (type 'D'), which the history rows refer to.
    // The view test reads their descriptions back. Nothing is returned.
    p.sql(QStringLiteral("INSERT INTO KELDA_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, "
                         "DESCRICAO, ATIVO) VALUES (1, 10, 'Qualidade', 1)"));
    p.sql(QStringLiteral("INSERT INTO KELDA_PCP.MOTIVO_BLOQUEIO (ID_MOTIVO_BLOQUEIO, CODIGO_MOTIVO_BLOQUEIO, "
                         "DESCRICAO, TIPO, ATIVO) VALUES (1, 1, 'Temperatura', 'B', 1)"));
    p.sql(QStringLiteral("INSERT INTO KELDA_PCP.MOTIVO_BLOQUEIO (ID_MOTIVO_BLOQUEIO, CODIGO_MOTIVO_BLOQUEIO, "
                         "DESCRICAO, TIPO, ATIVO) VALUES (2, 2, 'Liberado', 'D', 1)"));
}

// Sector, user and document are fixed. OBSERVACAO_PARECER is "h" followed by the id, so a row
// shown by the view can be traced to its key. The date is parsed from "yyyy-MM-dd HH:mm:ss".
void history(TestPlant& p, int id, int label, int blocked, const QString& when, int motive)
{
    p.sql(QStringLiteral(
              "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_HIST_BLOQUEIO_LOTE_ENTRADA, "
              "ID_LOTE_ENTRADA, "
              "ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, NUMERO_DOCUMENTO, "
              "OBSERVACAO_PARECER) VALUES (?, ?, 1, ?, ?, ?, 'KELDA', 'DOC', ?)"),
          {id, label, motive, blocked, QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss")),
           QStringLiteral("h%1").arg(id)});
}
} // namespace

TEST_P(PlantDatabaseTest, LatestHistoryViewHasOneRowPerLabel)
{
    catalogues(*plant);
    // Labels need their parents only where the backend enforces them; the view reads history alone.
    const QString schemaCheck = plant->backend() == Backend::PostgreSQL
                                    ? QStringLiteral("SET session_replication_role = replica")
                                    : QStringLiteral("PRAGMA foreign_keys = OFF");
    // No label rows are ever inserted, so the history inserts below go through only with these
    // reference checks off.
    plant->admin().executeScript(schemaCheck);
    // Label 1: blocked, unblocked, blocked again.
    history(*plant, 1, 1, 1, QStringLiteral("2026-12-01 08:00:00"), 1);
    history(*plant, 2, 1, 0, QStringLiteral("2026-12-02 08:00:00"), 2);
    history(*plant, 3, 1, 1, QStringLiteral("2026-12-03 08:00:00"), 1);
    // Label 2: two rows in the same second; the greater id is the latest.
    history(*plant, 5, 2, 0, QStringLiteral("2026-12-04 09:00:00"), 2);
    // Id 4 is inserted after id 5 with the same time. The view must pick the greater key, 5, not
    // the row inserted last.
    history(*plant, 4, 2, 1, QStringLiteral("2026-12-04 09:00:00"), 1);
    // Label 3: one row.
    history(*plant, 6, 3, 1, QStringLiteral("2026-12-05 10:00:00"), 1);

    const platform::ResultSet rs =
        plant->sql(QStringLiteral("SELECT ID_LOTE_ENTRADA, ID_HIST_BLOQUEIO_LOTE_ENTRADA, "
                                  "DESCRICAO_SETOR_INDUSTRIA, DESCRICAO_MOTIVO_BLOQUEIO, "
                                  "OBSERVACAO_PARECER, DATA_OPERACAO FROM "
                                  "KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    // Three labels give three rows, however many history rows each label has.
    ASSERT_EQ(rs.rowCount(), 3);
    // Label 1's latest row is id 3 of 3 December. Its motive 1 reads 'Temperatura' and its sector
    // 1 reads 'Qualidade'.
    EXPECT_EQ(rs.at(0, 1).toInt(), 3);
    EXPECT_EQ(rs.at(0, 2).toString(), QStringLiteral("Qualidade"));
    EXPECT_EQ(rs.at(0, 3).toString(), QStringLiteral("Temperatura"));
    EXPECT_EQ(rs.at(0, 4).toString(), QStringLiteral("h3"));
    EXPECT_EQ(rs.at(0, 5).toDateTime(), QDateTime(QDate(2026, 12, 3), QTime(8, 0)));
    // For label 2 the tie on date is broken by key: id 5, with motive 2 'Liberado'.
    EXPECT_EQ(rs.at(1, 1).toInt(), 5);
    EXPECT_EQ(rs.at(1, 3).toString(), QStringLiteral("Liberado"));
    EXPECT_EQ(rs.at(2, 1).toInt(), 6);
}

TEST_P(PlantDatabaseTest, KeyListsAndHandOverRowsBelongToTheirSession)
{
    auto a = plant->connect();
    auto b = plant->connect();
    const bool lite = plant->backend() == Backend::SQLite;
    // Same key 1 for both sessions; the placeholder syntax follows the backend.
    const QString insert =
        lite ? QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, ?1)")
             : QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, $1)");
    // a adds 1 + 2 + 3 = 6 and b adds 10 + 11 = 21. Each sum shows that a session sees only its
    // own rows under the shared key.
    for (int i = 1; i <= 3; ++i)
        a->execute(insert, {i});
    for (int i = 10; i <= 11; ++i)
        b->execute(insert, {i});
    const QString sum = QStringLiteral("SELECT COUNT(*), SUM(NUMERO) FROM KELDA.CLAUSULA_IN WHERE CHAVE = 1");
    EXPECT_EQ(a->execute(sum, {}).at(0, 1).toInt(), 6);
    EXPECT_EQ(b->execute(sum, {}).at(0, 1).toInt(), 21);
    // b's delete of key 1 removes only b's rows: a still counts 3 and b counts 0.
    b->execute(QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE = 1"), {});
    EXPECT_EQ(a->execute(sum, {}).at(0, 0).toInt(), 3);
    EXPECT_EQ(b->execute(sum, {}).at(0, 0).toInt(), 0);

    // A handover row written by a must be invisible to b.
    a->execute(
        QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ('*BDE*X', 'a', 1)"),
        {});
    EXPECT_EQ(b->execute(QStringLiteral("SELECT COUNT(*) FROM kelda.kelda_session"), {}).at(0, 0).toInt(), 0);
    EXPECT_EQ(a->execute(QStringLiteral("SELECT COUNT(*) FROM kelda.kelda_session"), {}).at(0, 0).toInt(), 1);
}

TEST_P(PlantDatabaseTest, CompanyPermissionsFollowTheSessionUser)
{
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B')"));
    // The session's login, uppercased, is allowed only company 2. The row for OUTRO must not widen
    // the list.
    plant->sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, 2)"),
               {plant->loginUser().toUpper()});
    plant->sql(
        QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('OUTRO', 1)"));
    // usuario() returns the login in upper case, which is the form the permission rows are stored
    // in.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT usuario() FROM DUAL")).toString(),
              plant->loginUser().toUpper());
    const platform::ResultSet rs =
        plant->sql(QStringLiteral("SELECT CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS"));
    // Only company 2 is listed; company 1 belongs to OUTRO alone.
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, 0).toInt(), 2);
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT permissao_empresa(2) FROM DUAL")).toInt(), 1);
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT permissao_empresa(1) FROM DUAL")).toInt(), 0);
}

TEST_P(PlantDatabaseTest, DateRoutines)
{
    const QDateTime d(QDate(2026, 12, 31), QTime(22, 30, 15));
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT trunc_data(?) FROM DUAL"), {d}).toDateTime(),
              QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    // 1.5 days is 36 hours: 31 December 22:30:15 plus 36 hours gives 2 January 10:30:15.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT soma_dias(?, 1.5) FROM DUAL"), {d}).toDateTime(),
              QDateTime(QDate(2027, 1, 2), QTime(10, 30, 15)));
    // A clock offset of 86400 seconds puts sysdate() one day ahead of the machine clock, within a
    // 2-second tolerance.
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', '86400')"));
    const QDateTime server = plant->scalar(QStringLiteral("SELECT sysdate() FROM DUAL")).toDateTime();
    EXPECT_NEAR(double(QDateTime::currentDateTime().secsTo(server)), 86400.0, 2.0);
}

TEST_P(PlantDatabaseTest, TraceabilityCodeInTheCompanysFormat)
{
    plant->sql(QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES "
                              "('FORMATO_RASTREABILIDADE.2', 'SIF-AAAAJJJ')"));
    const QDateTime d(QDate(2026, 12, 15), QTime(10, 0));
    // Company 1 has no format of its own and gets the default: the SIF padded to 4 digits, then
    // the date as DDMMYY, here 151226.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT formata_cod_rastreabilidade(1, 123, ?) FROM DUAL"), {d})
                  .toString(),
              QStringLiteral("0123-151226"));
    // Company 2's AAAAJJJ format gives year and day of year. In 2026, 334 days precede December,
    // so 15 December is day 349.
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT formata_cod_rastreabilidade(2, 123, ?) FROM DUAL"), {d})
                  .toString(),
              QStringLiteral("0123-2026349"));
    // The SIF kept as text in some tables.
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT formata_cod_rastreabilidade(1, ?, ?) FROM DUAL"),
                           {QStringLiteral("123"), d})
                  .toString(),
              QStringLiteral("0123-151226"));
    // A blank SIF given as text yields NULL, not a code.
    EXPECT_TRUE(plant
                    ->scalar(QStringLiteral("SELECT formata_cod_rastreabilidade(1, ?, ?) FROM DUAL"),
                             {QStringLiteral(" "), d})
                    .isNull());
    struct Case
    {
        int company;
        const char* stored;
        const char* expected;
    };
    // reformata_cod_rastreabilidade rewrites a stored code into the company's format and returns
    // text it cannot read unchanged. For example, 0123-290228 is 29 February 2028, day 31 + 29 =
    // 60, so "2028060". 2028366 is 31 December 2028, so "311228". The year 99 is read as 1999.
    for (const Case& c : {Case{2, "0123-151226", "0123-2026349"}, Case{1, "0123-2026349", "0123-151226"},
                          Case{1, " 45-010170 ", "0045-010170"}, Case{1, "LIVRE-1", "LIVRE-1"},
                          Case{1, "0123-320126", "0123-320126"},
                          // Dates that do not exist come back as they were; the leap day of a leap year
                          // and the last day of a long year are read.
                          Case{1, "0123-290226", "0123-290226"}, Case{2, "0123-290228", "0123-2028060"},
                          Case{1, "0123-011326", "0123-011326"}, Case{1, "0123-000126", "0123-000126"},
                          Case{1, "0123-2026366", "0123-2026366"}, Case{1, "0123-2028366", "0123-311228"},
                          Case{1, "0123-2026000", "0123-2026000"}, Case{1, "0123-0000001", "0123-0000001"},
                          Case{2, "0123-010199", "0123-1999001"}}) {
        EXPECT_EQ(plant
                      ->scalar(QStringLiteral("SELECT reformata_cod_rastreabilidade(?, ?) FROM DUAL"),
                               {c.company, QString::fromUtf8(c.stored)})
                      .toString(),
                  QString::fromUtf8(c.expected))
            << c.stored;
    }
}

// The format is read for each statement: one written between two statements is what the second uses,
// also when the second runs the same text again; within one statement each company keeps its own.
TEST_P(PlantDatabaseTest, TraceabilityFormatWrittenBetweenStatementsIsSeen)
{
    const QVariant d = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    // Three calls in one statement, for companies 1, 2 and 1, show whether each company keeps its
    // own format within a statement.
    const QString ambas = QStringLiteral("SELECT formata_cod_rastreabilidade(1, 123, ?) || ' ' || "
                                         "formata_cod_rastreabilidade(2, 123, ?) || ' ' || "
                                         "formata_cod_rastreabilidade(1, 45, ?) FROM DUAL");
    struct Caso
    {
        const char* escrita;
        const char* esperado;
    };
    // Each write is applied in turn and then the same statement text is run again. A
    // company-specific name, FORMATO_RASTREABILIDADE.2, overrides the general
    // FORMATO_RASTREABILIDADE for that company only.
    const Caso casos[] = {
        {nullptr, "0123-151226 0123-151226 0045-151226"},
        {"INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('FORMATO_RASTREABILIDADE.2', "
         "'SIF-AAAAJJJ')",
         "0123-151226 0123-2026349 0045-151226"},
        {"INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('FORMATO_RASTREABILIDADE', 'SIF-AAAAJJJ')",
         "0123-2026349 0123-2026349 0045-2026349"},
        {"UPDATE KELDA.PARAMETRO_PLANTA SET VALOR = 'SIF-DDMMAA' WHERE NOME = 'FORMATO_RASTREABILIDADE.2'",
         "0123-2026349 0123-151226 0045-2026349"},
        {"DELETE FROM KELDA.PARAMETRO_PLANTA WHERE NOME LIKE 'FORMATO_RASTREABILIDADE%'",
         "0123-151226 0123-151226 0045-151226"},
    };
    for (const Caso& c : casos) {
        // The first case writes nothing and checks the default format on all three calls.
        if (c.escrita) plant->sql(QString::fromLatin1(c.escrita));
        EXPECT_EQ(plant->scalar(ambas, {d, d, d}).toString(), QString::fromLatin1(c.esperado)) << c.escrita;
    }
}

TEST_P(PlantDatabaseTest, ErrorMessagesBecomeReadable)
{
    // A real foreign-key violation of this backend, then its translation.
    QString raw;
    try {
        // Label 999999 does not exist, so the insert must fail on its foreign key.
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_HIST_BLOQUEIO_LOTE_ENTRADA, "
                           "ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO) VALUES (1, 999999, 1, sysdate())"));
    } catch (const platform::DatabaseError& e) {
        raw = e.message();
    }
    // An empty message means the insert was accepted, and the translation check would be
    // meaningless.
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"), {raw}).toString(),
              QStringLiteral("Operação não permitida: o registro está relacionado a outro que não existe ou "
                             "que ainda o utiliza."));
    // Messages without a recognised engine code, including codes from other systems, come back
    // unchanged.
    for (const char* passThrough :
         {"Mensagem qualquer", "ORA-20001: regra", "CTB_ONLINE: lançamento sem conta"})
        EXPECT_EQ(plant
                      ->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"),
                               {QString::fromUtf8(passThrough)})
                      .toString(),
                  QString::fromUtf8(passThrough));
    // A SQLite code is translated on either backend, so the table does not depend on the engine it
    // runs in.
    EXPECT_EQ(
        plant
            ->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"),
                     {QStringLiteral("SQLITE_BUSY: database is locked")})
            .toString(),
        QStringLiteral("Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente."));
    // SQLSTATE 08006 belongs to the connection-failure class and maps to the communication
    // message.
    EXPECT_EQ(
        plant
            ->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"),
                     {QStringLiteral("08006: server closed the connection")})
            .toString(),
        QStringLiteral("Falha de comunicação com o banco de dados. Verifique a conexão e tente novamente."));
}

TEST_P(PlantDatabaseTest, InconsistenciesAreRecordedPerSession)
{
    auto a = plant->connect();
    auto b = plant->connect();
    auto run = [](platform::Session& s, const QString& sql) { return s.execute(sql, {}); };
    run(*a, QStringLiteral(
                "SELECT registra_inconsistencia(1, 'K1', 'NF', '123', 'Conta não encontrada') FROM DUAL"));
    run(*b, QStringLiteral("SELECT registra_inconsistencia(1, 'K2', 'NF', '456', 'Outra') FROM DUAL"));
    // grava on a writes only a's pending entry, so one row, K1, results. b's entry K2 was never
    // written.
    run(*a, QStringLiteral("SELECT grava_inconsistencia() FROM DUAL"));
    const platform::ResultSet rows =
        run(*a, QStringLiteral("SELECT CHAVE, DESCRICAO_ERRO FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.at(0, 0).toString(), QStringLiteral("K1"));
    // b counts none: neither its own pending K2 nor a's K1.
    EXPECT_EQ(run(*b, QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"))
                  .at(0, 0)
                  .toInt(),
              0);
    // After zera_inconsistencia and emptying the table, a second grava writes nothing. This shows
    // that a's pending list was cleared.
    run(*a, QStringLiteral("SELECT zera_inconsistencia() FROM DUAL"));
    run(*a, QStringLiteral("DELETE FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    run(*a, QStringLiteral("SELECT grava_inconsistencia() FROM DUAL"));
    EXPECT_EQ(run(*a, QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"))
                  .at(0, 0)
                  .toInt(),
              0);
}

INSTANTIATE_ON_BOTH_BACKENDS(PlantDatabaseTest);
