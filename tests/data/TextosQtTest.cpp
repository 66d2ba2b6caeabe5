/*
 * Checks that Qt's own texts are translated into the operator's language from the moment the data
 * module is created, follow each adopted LANGUAGE, and return to untranslated once the module is
 * destroyed. It also checks that the seam's confirmation and save dialogs show Portuguese texts,
 * and that numbers follow the QC_LOCALE setting read at the module's start. Texts are compared as
 * the operator reads them, without their shortcut marks. The dialog tests answer the modal dialogs
 * from zero-delay timers, which fire inside each dialog's event loop.
 */
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A text as the operator reads it: without its shortcut mark.
QString lido(QString texto)
{
    // Every '&' is removed, e.g. "&Yes" reads "Yes".
    return texto.remove(QLatin1Char('&'));
}

// The buttons of a yes-or-no question, as the seam's confirmation shows them.
QStringList botoesDaPergunta()
{
    // The box is never shown: its button texts come from whatever translators are installed when
    // it is built.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), QStringLiteral("Continuar?"),
                    QMessageBox::Yes | QMessageBox::No);
    return {lido(box.button(QMessageBox::Yes)->text()), lido(box.button(QMessageBox::No)->text())};
}

} // namespace

// Qt's own texts are the operator's language while the data module lives, and leave with it: the host of
// the suite may carry none, and a module that is unloaded must leave nothing of its own installed.
class TextosQtTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        if (!plant) return;
        // The adopted sessions read the role password from the environment.
        qputenv("QC_ROLE_PASSWORD", testRolePassword().toUtf8());
        host = plant->connect();
    }
    void TearDown() override
    {
        host.reset();
        qunsetenv("QC_ROLE_PASSWORD");
        PlantTest::TearDown();
    }
    // Each call writes one LANGUAGE hand-over row and adopts, so the module switches to that
    // language.
    void adotaComIdioma(TDataModule_Library& dm, const QString& idioma)
    {
        const QString sql = host->kind() == platform::Session::Kind::SQLite
                                ? QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) "
                                                 "VALUES ('*BDE*LANGUAGE', ?1, 1)")
                                : QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) "
                                                 "VALUES ('*BDE*LANGUAGE', $1, 1)");
        host->execute(sql, {idioma});
        dm.AdotaSessao(host.get());
    }
    std::unique_ptr<platform::Session> host;
};

TEST_P(TextosQtTest, QuestionButtonsSpeakTheOperatorsLanguageUntilTheModuleGoes)
{
    const QStringList ingles{QStringLiteral("Yes"), QStringLiteral("No")};
    const QStringList portugues{QStringLiteral("Sim"), QStringLiteral("Não")};
    ASSERT_EQ(botoesDaPergunta(), ingles) << "the test program installs no translation of its own";
    {
        TDataModule_Library dm;
        EXPECT_EQ(botoesDaPergunta(), portugues) << "from the module's creation, before any session";
        struct Caso
        {
            const char* idioma;
            QStringList botoes;
        };
        // 2 gives Spanish, 3 English and 1 Portuguese; a non-number and the unknown 9 fall back to
        // Portuguese. 3 appears twice to check a switch back.
        for (const Caso& c :
             {Caso{"2", {QStringLiteral("Sí"), QStringLiteral("No")}}, Caso{"3", ingles},
              Caso{"1", portugues}, Caso{"3", ingles}, Caso{"abc", portugues}, Caso{"9", portugues}}) {
            adotaComIdioma(dm, QString::fromLatin1(c.idioma));
            EXPECT_EQ(botoesDaPergunta(), c.botoes) << "LANGUAGE=" << c.idioma;
        }
        // The module ends in Spanish, so the check after its destruction covers a translation
        // other than the default.
        adotaComIdioma(dm, QStringLiteral("2"));
    }
    EXPECT_EQ(botoesDaPergunta(), ingles) << "nothing of the module stays installed";
}

// Runs on SQLite only.
INSTANTIATE_TEST_SUITE_P(SQLite, TextosQtTest, ::testing::Values(Backend::SQLite), backendName);

// The seam's own boxes, as the operator meets them: the confirmation answers "Não" with its No button,
// and the export's file dialog is Qt's, in Portuguese, on any desktop.
TEST(TextosQt, TheSeamsConfirmationAndSaveDialogAreInPortuguese)
{
    TDataModule_Library dm;
    platform::MessageBoxDialogs dialogs;

    QStringList botoes;
    // The timer fires inside confirm's modal loop. It collects the buttons and clicks No, so
    // confirm must return false.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            botoes << lido(b->text());
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(dialogs.confirm(QStringLiteral("Confirma o bloqueio das etiquetas selecionadas?")));
    // Sorted, because button order depends on the platform's style.
    botoes.sort();
    EXPECT_EQ(botoes, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));

    QStringList textos;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "Qt's own dialog, not the desktop's";
        // Labels are looked up by object name and missing ones are skipped, so the length of the
        // expected list also proves that they exist.
        for (const char* nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* l = dialog->findChild<QLabel*>(QString::fromLatin1(nome))) textos << lido(l->text());
        if (auto* caixa = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : caixa->buttons())
                textos << lido(b->text());
        // Rejecting makes chooseSaveFile return an empty string.
        dialog->reject();
    });
    EXPECT_EQ(dialogs.chooseSaveFile(QStringLiteral("Exportar"), QStringLiteral("Excel (*.xlsx)|*.XLSX"),
                                     QStringLiteral("xlsx")),
              QString());
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Procurar em:"), QStringLiteral("Nome do arquivo:"),
                                   QStringLiteral("Arquivos do tipo:"), QStringLiteral("Salvar"),
                                   QStringLiteral("Cancelar")}));
}

// The plant's locale is an installation setting, read as the module starts.
TEST(LocalDaPlanta, TheModuleWritesNumbersInTheLocaleOfTheSetting)
{
    struct Caso
    {
        const char* ajuste; // nullptr: the shipped default
        const char* peso;
    };
    for (const Caso& c :
         {Caso{"en_US", "6,217.657"}, Caso{nullptr, "6.217,657"}, Caso{"nenhum", "6.217,657"}}) {
        if (c.ajuste)
            qputenv("QC_LOCALE", c.ajuste);
        else
            qunsetenv("QC_LOCALE");
        // The module reads the setting when it is built, so the variable is set before it.
        TDataModule_Library dm;
        EXPECT_EQ(platform::formatNumber(6217.657, QStringLiteral("###,###,##0.000")).toStdString(), c.peso)
            << (c.ajuste ? c.ajuste : "default");
    }
    // Restores the default setting and Brazilian Portuguese, so tests that run later start from
    // the shipped locale.
    qunsetenv("QC_LOCALE");
    platform::setPlantLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
