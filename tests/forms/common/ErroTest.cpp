/*
 * Drives the error dialog TF_Erro through Translate, which turns a raw database message into
 * readable text in Memo1, keeps the raw one in sMensagemTecnica and stays open until the dialog is
 * closed. While Translate is running, timers polling every 5 ms act on the dialog and close it; a
 * 5-second timer ends it with 99 if nothing does. Messages carrying the upper-case CTB_ONLINE
 * marker open the accounting inconsistency screen instead. Once it closes, the recorded rows and
 * the pending ones are cleared, and if there are no rows nothing is shown. A message that arrives
 * while the dialog is open is shown after the current one closes.
 */
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <forms/common/U_Erro.h>
#include <forms/common/U_ProcessarContabilizacaoInconsistencia.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class ErroTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // The dialog is built only when plant is set; TearDown destroys it before the base fixture
        // goes down.
        if (plant) dialog = std::make_unique<TF_Erro>();
    }
    void TearDown() override
    {
        dialog.reset();
        DataBaseTest::TearDown();
    }
    // Runs Translate; `whileShown` runs once the dialog is up (and must close it).
    void translate(const QString& message, const std::function<void()>& whileShown)
    {
        shown = 0;
        QTimer poll;
        // The `shown` counter makes whileShown run on the first tick with the dialog visible and
        // never again, even if the dialog stays up.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog->isVisible() && shown == 0) {
                ++shown;
                whileShown();
            }
        });
        poll.start(5);
        QTimer::singleShot(5000, dialog.get(), [this] { dialog->done(99); }); // never hang
        // The timers fire while this call is running, since it returns only once the dialog is
        // closed.
        dialog->Translate(nullptr, platform::Exception(message));
    }
    void record(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Records n rows keyed "K0" to "K" followed by n − 1, all for company 1 with the same
            // description; with n = 0 nothing is recorded.
            platform::Query q(nullptr, AliasBanco);
            q.setSql({QStringLiteral("SELECT registra_inconsistencia(1, :c, 'NF', '10', 'Conta contábil não "
                                     "encontrada') FROM DUAL")});
            q.paramByName(QStringLiteral("c")).setText(QStringLiteral("K%1").arg(i));
            q.execSQL();
        }
    }
    qint64 count(const QString& sql)
    {
        platform::Query q(nullptr, AliasBanco);
        q.setSql({sql});
        q.open();
        // Reads the first column of the single row as an integer, as COUNT(*) returns.
        return q.asInteger(q.fieldName(0));
    }
    std::unique_ptr<TF_Erro> dialog;
    int shown = 0;
};

TEST_P(ErroTest, ShowsTheReadableMessageAndKeepsTheTechnicalOne)
{
    // Each backend words the same foreign-key failure differently, and both must become the same
    // readable text.
    const QString raw = GetParam() == Backend::SQLite
                            ? QStringLiteral("SQLITE_CONSTRAINT_FOREIGNKEY: FOREIGN KEY constraint failed")
                            : QStringLiteral("23503: insert or update violates foreign key constraint");
    QString memo;
    translate(raw, [&] {
        memo = dialog->Memo1->toPlainText();
        // Copies both messages under their headings with CRLF line ends, as the clipboard check
        // below spells out.
        dialog->Copiarinformaestcnicas1Click();
        dialog->SpeedButton1->click();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(memo, QStringLiteral("Operação não permitida: o registro está relacionado a outro que não "
                                   "existe ou que ainda o utiliza."));
    EXPECT_EQ(dialog->sMensagemTecnica, raw);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\n") + memo +
                  QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + raw +
                  QStringLiteral("\r\n"));
    // Closing with SpeedButton1 leaves the dialog accepted.
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

TEST_P(ErroTest, EnterInTheMemoClosesAndLowerCaseMarkerIsAnOrdinaryMessage)
{
    translate(QStringLiteral("falha ctb_online no lançamento"), [&] {
        dialog->Memo1->setFocus();
        // Return in the memo closes the dialog as accepted instead of adding a line.
        QTest::keyClick(dialog->Memo1, Qt::Key_Return);
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialog->Memo1->toPlainText(), QStringLiteral("falha ctb_online no lançamento"));
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

TEST_P(ErroTest, AccountingFailureWithoutRowsShowsNothingAndCleansUp)
{
    record(0);
    // The lambda only closes the dialog if it shows, and `shown` staying 0 proves it never did.
    translate(QStringLiteral("ORA-20000: CTB_ONLINE lançamento rejeitado"), [&] { dialog->done(0); });
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dialog->sMensagemTecnica, QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
}

TEST_P(ErroTest, AccountingFailureListsTheRowsThenClearsThem)
{
    record(3);
    int rows = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The screen is reached through its global pointer while it is visible; the count is taken
        // before it is closed with B_Sair.
        if (F_ProcessarContabilizacaoInconsistencia && F_ProcessarContabilizacaoInconsistencia->isVisible()) {
            rows = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->recordCount();
            F_ProcessarContabilizacaoInconsistencia->B_Sair->click();
        }
    });
    poll.start(5);
    dialog->Translate(nullptr, platform::Exception(QStringLiteral("CTB_ONLINE")));
    EXPECT_EQ(rows, 3);
    // Closing the screen resets the global pointer.
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
    // The pending ones were forgotten too: recording again starts from nothing.
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT grava_inconsistencia() FROM DUAL")});
    q.execSQL();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
}

TEST_P(ErroTest, FailingTranslationLeavesTranslateWithoutShowing)
{
    // Translate needs the database, so here it throws. sMensagemTecnica is set before the failure,
    // and the dialog never appears.
    db->close(); // no session and no server to connect to
    EXPECT_THROW(translate(QStringLiteral("qualquer"), [&] { dialog->done(0); }), platform::Exception);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(dialog->sMensagemTecnica, QStringLiteral("qualquer"));
}

TEST_P(ErroTest, AMessageArrivingWhileShowingWaitsItsTurn)
{
    QStringList seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog->isVisible()) return;
        seen << dialog->Memo1->toPlainText();
        // Called from inside the first display; the expected list shows this call returned without
        // displaying, and "segunda" appeared only after "primeira" was closed.
        if (seen.size() == 1) dialog->Translate(nullptr, platform::Exception(QStringLiteral("segunda")));
        dialog->SpeedButton1->click();
    });
    poll.start(5);
    QTimer::singleShot(5000, dialog.get(), [this] { dialog->done(99); });
    dialog->Translate(nullptr, platform::Exception(QStringLiteral("primeira")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("primeira"), QStringLiteral("segunda")}));
}

INSTANTIATE_ON_BOTH_BACKENDS(ErroTest);
