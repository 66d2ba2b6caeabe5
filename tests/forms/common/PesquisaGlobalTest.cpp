/*
 * Exercises the global lookup dialog TF_PesquisaGlobal5 against a seeded company table on both
 * database backends, and separately the predicate builder PesquisaSQL::Predicado. Each test seeds
 * rows through the plant fixture and then calls Open, which runs a modal loop. The checks run
 * inside that loop, from a zero-delay timer that abre queues before calling Open. A five-second
 * watchdog ends any loop that a step leaves open. busca wraps this pattern for a single search and
 * reports the codes found, Open's return value and whether the search ended in the silent abort.
 * ScriptedDialogs records every message box the code raises, so most tests end by expecting that
 * record to be empty.
 */
#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <data/U_PesquisaSQL.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Query.h>
#include <platform/widgets/EventGuard.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {

// This is the default lookup SQL. SQL column 1 is the numeric code and column 2 is the name, and
// the quoted aliases are the captions the column combo offers and the names the WHERE and ORDER BY
// lines quote.
const QString kEmpresas =
    QStringLiteral("SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KELDA_FIS.EMPRESA");

using Linhas = QStringList;

// The fixture is parameterised over the backend through INSTANTIATE_ON_BOTH_BACKENDS. Each test
// gets a fresh dialog and a fresh recorder of scripted dialogs.
class PesquisaGlobalTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // When the base setup skipped this backend, the test body does not run, so neither the
        // recorder nor the dialog is built.
        if (IsSkipped()) return;
        dialogs = std::make_unique<ScriptedDialogs>();
        d = std::make_unique<TF_PesquisaGlobal5>();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the recorder, mirroring SetUp, where the recorder is
        // built first. The dialog therefore never outlives the recorder.
        d.reset();
        dialogs.reset();
        DataBaseTest::TearDown();
    }

    // Inserts one company per pair using bound parameters. Names holding quotes, backslashes or
    // comment markers therefore reach the table exactly as written.
    void empresas(const std::vector<std::pair<int, QString>>& rows)
    {
        for (const auto& [codigo, nome] : rows)
            plant->sql(
                QStringLiteral("INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?, ?)"),
                {codigo, nome});
    }

    // Open with `passo` run inside the modal loop. A dialog the step leaves open fails the test.
    QVariant abre(const std::function<void()>& passo, const QString& sql = kEmpresas, int resultField = 1,
                  TF_PesquisaGlobal5::pgStyle estilo = TF_PesquisaGlobal5::pgWordSearch,
                  const QString& orderField = {}, int defaultOperator = 3)
    {
        // Queued before Open, so it fires once Open's modal loop is running. It captures passo by
        // reference, which stays valid because Open does not return until that loop ends.
        QTimer::singleShot(0, d.get(), [&] { passo(); });
        // This is a stack timer, so leaving abre destroys it. A lookup that closed in time never
        // reaches the timeout, while one that stays open is ended with done(99) and the test
        // fails.
        QTimer vigia;
        vigia.setSingleShot(true);
        QObject::connect(&vigia, &QTimer::timeout, d.get(), [&] {
            ADD_FAILURE() << "the lookup was still open";
            d->done(99);
        });
        vigia.start(5000);
        // The tests read a null QVariant as cancelled and any other value as the confirmed row's
        // field resultField.
        return d->Open(sql, resultField, 2, defaultOperator, estilo, orderField);
    }

    // Runs the search inside the modal loop; returns the codes of the rows it found and whether it
    // confirmed at once. Anything but the silent abort fails the test.
    struct Busca
    {
        // Codes of the rows left in the query, sorted so that comparisons ignore the query's ORDER
        // BY.
        QList<qint64> codigos;
        // Open's return value. The cases expect it to be non-null exactly when the search found a
        // single row.
        QVariant valor;
        // Set when B_LocalizaClick ended in platform::SilentAbort, which the cases expect whenever
        // two or more rows match.
        bool abortou = false;
    };
    // Selects the case mode, column and operator, types the word and searches, all within one
    // fresh opening of the lookup.
    Busca busca(QRadioButton* modo, const QString& coluna, const QString& operador, const QString& palavra)
    {
        Busca b;
        b.valor = abre([&] {
            modo->setChecked(true);
            d->ComboBox1->setCurrentText(coluna);
            d->ComboBox2->setCurrentText(operador);
            d->Word_Search->setText(palavra);
            // B_LocalizaClick is called directly, so its exception reaches this lambda rather than
            // the application's handler. The silent abort is expected, any other exception is
            // recorded as a failure, and the step carries on.
            try {
                d->B_LocalizaClick();
            } catch (const platform::SilentAbort&) {
                b.abortou = true;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "search raised: " << e.what();
            }
            // The rows are read while the dialog is still open, because the query is closed once
            // Open returns. The active() check covers a search that left no open query.
            for (int r = 0; d->Query->active() && r < d->Query->recordCount(); ++r)
                b.codigos << d->Query->value(r, 0).toLongLong();
            std::sort(b.codigos.begin(), b.codigos.end());
            // A single match has already confirmed and hidden the dialog. Only a dialog still
            // showing is cancelled, which makes Open return null.
            if (d->isVisible()) d->B_CancelaClick();
        });
        return b;
    }

    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TF_PesquisaGlobal5> d;
};

// Reads column 0 through EditRole, in the grid's own row order. Unlike Busca::codigos, these lists
// therefore check sorting as well as filtering.
QList<qint64> codigosDaGrade(const TF_PesquisaGlobal5& d)
{
    QList<qint64> c;
    for (int r = 0; r < d.DBGrid1->model()->rowCount(); ++r)
        c << d.DBGrid1->model()->index(r, 0).data(Qt::EditRole).toLongLong();
    return c;
}

} // namespace

// Checks the SQL text that Predicado builds from an operator caption and a word, with no database
// involved. The word is trimmed, quotes are doubled and NULs are dropped. The LIKE captions place
// % before, after or around the word, while % and _ inside the word pass through. A backslash adds
// an ESCAPE clause only under LIKE.
TEST(PesquisaGlobal, Predicado)
{
    // As a worked case, the word '' under < has its two quotes doubled to four, and the enclosing
    // pair makes six.
    const struct
    {
        const char* operador;
        QString valor;
        QString esperado;
    } casos[] = {
        {"Contendo", QStringLiteral("  abc "), QStringLiteral("LIKE '%abc%'")},
        {"Iniciado", QStringLiteral("abc"), QStringLiteral("LIKE 'abc%'")},
        {"Finalizado", QStringLiteral("abc"), QStringLiteral("LIKE '%abc'")},
        {"Contendo", QString(), QStringLiteral("LIKE '%%'")},
        {"Contendo", QStringLiteral("50%_x"), QStringLiteral("LIKE '%50%_x%'")},
        {"Iniciado", QStringLiteral("O'Brien"), QStringLiteral("LIKE 'O''Brien%'")},
        {"=", QStringLiteral(" O'Brien "), QStringLiteral("= 'O''Brien'")},
        {"<", QStringLiteral("''"), QStringLiteral("< ''''''")},
        {"<=", QStringLiteral("5"), QStringLiteral("<= '5'")},
        {">", QStringLiteral("5"), QStringLiteral("> '5'")},
        {">=", QStringLiteral("5"), QStringLiteral(">= '5'")},
        {"<>", QStringLiteral("x"), QStringLiteral("<> 'x'")},
        // A backslash is plain on every engine: named as LIKE's escape and doubled there, left alone
        // elsewhere.
        {"Contendo", QStringLiteral("a\\b"), QStringLiteral("LIKE '%a\\\\b%' ESCAPE '\\'")},
        {"Finalizado", QStringLiteral("\\"), QStringLiteral("LIKE '%\\\\' ESCAPE '\\'")},
        {"=", QStringLiteral("a\\b"), QStringLiteral("= 'a\\b'")},
        {"=", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("= 'ab'")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PesquisaSQL::Predicado(QString::fromUtf8(c.operador), c.valor), c.esperado)
            << c.operador << " " << c.valor.toStdString();
    // A caption outside the known operators raises platform::Exception, even when it is a real SQL
    // keyword, instead of being written into the SQL.
    EXPECT_THROW(PesquisaSQL::Predicado(QStringLiteral("LIKE"), QStringLiteral("x")), platform::Exception);
}

// Follows the query's SQL line by line. The caller's SELECT is wrapped as the subquery PESQUISA
// and followed by two marker lines. A search puts its WHERE line after the first marker, and a
// sort puts its ORDER BY line after the second.
TEST_P(PesquisaGlobalTest, QueryLinesAfterOpenSearchAndSort)
{
    empresas({{1, QStringLiteral("Beta abc")}, {2, QStringLiteral("Alfa abc")}, {3, QStringLiteral("Gama")}});
    // The marker texts come from PesquisaSQL, so the expected lists stay correct whatever the
    // markers say.
    const QString where = PesquisaSQL::ClausulaWhere;
    const QString orderBy = PesquisaSQL::ClausulaOrderBy;
    abre(
        [&] {
            // orderField was passed with surrounding spaces, and the ORDER BY line shows it
            // trimmed and quoted.
            EXPECT_EQ(d->Query->sql(),
                      (Linhas{QStringLiteral("SELECT * FROM ("), kEmpresas, QStringLiteral(") PESQUISA"),
                              where, orderBy, QStringLiteral("ORDER BY \"Razão Social\"")}));
            // Sorted by name, the rows are Alfa abc (2), Beta abc (1) and Gama (3).
            EXPECT_EQ(codigosDaGrade(*d), (QList<qint64>{2, 1, 3}));

            d->Word_Search->setText(QStringLiteral("abc"));
            // Two rows contain abc, so the search ends silently and the dialog stays open. The
            // default mode applies UPPER to the column and upper-cases the word to ABC.
            EXPECT_THROW(d->B_LocalizaClick(), platform::SilentAbort);
            const QString busca = QStringLiteral("WHERE UPPER(\"Razão Social\") LIKE '%ABC%'");
            EXPECT_EQ(d->Query->sql(),
                      (Linhas{QStringLiteral("SELECT * FROM ("), kEmpresas, QStringLiteral(") PESQUISA"),
                              where, busca, orderBy, QStringLiteral("ORDER BY \"Razão Social\"")}));

            // The title click keeps the search.
            d->DBGrid1TitleClick(0);
            EXPECT_EQ(d->Query->sql(),
                      (Linhas{QStringLiteral("SELECT * FROM ("), kEmpresas, QStringLiteral(") PESQUISA"),
                              where, busca, orderBy, QStringLiteral("ORDER BY \"Código\"")}));
            // Clicking title 0 sorts by Código and keeps the filter, so the two matches now read 1
            // then 2.
            EXPECT_EQ(codigosDaGrade(*d), (QList<qint64>{1, 2}));

            // A word quoting a marker stays inside its literal: the next search still replaces its line.
            d->RadioIdentico->setChecked(true);
            d->ComboBox2->setCurrentText(QStringLiteral("<>"));
            // The word is the two marker texts joined. Under <> with exact case it matches both
            // rows and aborts. Because it sits inside its quoted literal, the next search still
            // finds the real WHERE line and replaces it instead of adding another.
            d->Word_Search->setText(where + QStringLiteral(" ") + orderBy);
            EXPECT_THROW(d->B_LocalizaClick(), platform::SilentAbort);
            d->ComboBox1->setCurrentText(QStringLiteral("Código"));
            d->ComboBox2->setCurrentText(QStringLiteral(">"));
            d->Word_Search->setText(QStringLiteral("1"));
            EXPECT_THROW(d->B_LocalizaClick(), platform::SilentAbort);
            EXPECT_EQ(d->Query->sql(),
                      (Linhas{QStringLiteral("SELECT * FROM ("), kEmpresas, QStringLiteral(") PESQUISA"),
                              where, QStringLiteral("WHERE \"Código\" > '1'"), orderBy,
                              QStringLiteral("ORDER BY \"Código\"")}));
            // Código is compared as a number, so > '1' leaves codes 2 and 3.
            EXPECT_EQ(codigosDaGrade(*d), (QList<qint64>{2, 3}));
            d->B_CancelaClick();
        },
        kEmpresas, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral(" Razão Social "));
    EXPECT_FALSE(d->Query->active()) << "the query is closed when Open returns";
    // No step raised any message box.
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// Column 0 here is a constant aliased ROWID. The combo lists only the other two columns. Clicking
// title 2 sorts by Razão Social and reopens the query, and ROWID must still be hidden afterwards.
TEST_P(PesquisaGlobalTest, RowidIsHiddenAndNotOffered)
{
    empresas({{1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")}});
    const QString sql = QStringLiteral(
        "SELECT 1 ROWID, CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KELDA_FIS.EMPRESA");
    abre(
        [&] {
            EXPECT_EQ(d->ComboBox1->count(), 2);
            EXPECT_EQ(d->ComboBox1->findText(QStringLiteral("ROWID"), Qt::MatchFixedString), -1);
            EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("Código")) << "column 2 stays preselected";
            EXPECT_TRUE(d->DBGrid1->isColumnHidden(0));
            d->DBGrid1TitleClick(2);
            EXPECT_TRUE(d->DBGrid1->isColumnHidden(0)) << "hidden again after every opening";
            EXPECT_FALSE(d->DBGrid1->isColumnHidden(1));
            EXPECT_FALSE(d->DBGrid1->isColumnHidden(2));
            d->B_CancelaClick();
        },
        sql);
}

// For result fields 1 and 2, a search matching one row closes the dialog, and Open returns that
// row's value in the column's own type. Here frios matches only Beta Frios, code 8, under the
// default upper-cased Contendo search.
TEST_P(PesquisaGlobalTest, OneRowConfirmsAtOnceWithTheColumnsType)
{
    empresas({{7, QStringLiteral("Alfa Carnes")}, {8, QStringLiteral("Beta Frios")}});
    for (int resultField : {1, 2}) {
        const QVariant v = abre(
            [&] {
                d->Word_Search->setText(QStringLiteral("frios"));
                d->B_LocalizaClick();
                EXPECT_FALSE(d->isVisible());
            },
            kEmpresas, resultField);
        if (resultField == 1) {
            EXPECT_EQ(v.typeId(), QMetaType::LongLong);
            EXPECT_EQ(v.toLongLong(), 8);
        } else {
            EXPECT_EQ(v.typeId(), QMetaType::QString);
            EXPECT_EQ(v.toString(), QStringLiteral("Beta Frios"));
        }
    }
}

// Ordered by Código, the two carnes rows come as 2 then 3. Moving the grid to row 1 makes the
// query's current record code 3, which the final Enter returns.
TEST_P(PesquisaGlobalTest, TwoRowsStayOpenOnTheFirstAndKeysDriveTheDialog)
{
    empresas({{1, QStringLiteral("Alfa")},
              {2, QStringLiteral("Beta Carnes")},
              {3, QStringLiteral("Gama Carnes")}});
    const QVariant v = abre(
        [&] {
            // The dialog is made active and the test waits for that, because the key clicks below
            // are delivered through focus. The assertion shows that the word field holds the focus
            // on opening.
            QApplication::setActiveWindow(d.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
            EXPECT_EQ(QApplication::focusWidget(), d->Word_Search);
            d->Word_Search->setText(QStringLiteral("carnes"));
            // Enter in the word searches, stops on the first of two rows and hands the focus to the grid.
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->Query->recordCount(), 2);
            EXPECT_EQ(d->Query->recNo(), 0);
            EXPECT_EQ(d->DBGrid1->currentIndex().row(), 0);
            EXPECT_EQ(QApplication::focusWidget(), d->DBGrid1);
            // Moving in the grid moves the query; Enter there confirms.
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 1));
            EXPECT_EQ(d->Query->recNo(), 1);
            QTest::keyClick(d->DBGrid1, Qt::Key_Return);
        },
        kEmpresas, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("Código"));
    EXPECT_EQ(v.toLongLong(), 3);
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// Three ways out, each tried in both styles, must all make Open return a null QVariant. The style
// also sets the opening layout: pgWordSearch shows the search panel and button, enables Pesquisar1
// and focuses the word, while pgSingle hides them and focuses the grid.
TEST_P(PesquisaGlobalTest, CancelReturnsNull)
{
    empresas({{1, QStringLiteral("Alfa")}});
    const struct
    {
        const char* como;
        std::function<void(TF_PesquisaGlobal5&)> cancela;
    } casos[] = {
        {"B_Cancela", [](TF_PesquisaGlobal5& f) { f.B_Cancela->click(); }},
        {"Esc", [](TF_PesquisaGlobal5& f) { QTest::keyClick(f.DBGrid1, Qt::Key_Escape); }},
        {"closing the window", [](TF_PesquisaGlobal5& f) { f.close(); }},
    };
    for (const auto& c : casos) {
        for (auto estilo : {TF_PesquisaGlobal5::pgWordSearch, TF_PesquisaGlobal5::pgSingle}) {
            const QVariant v = abre(
                [&] {
                    const bool palavra = estilo == TF_PesquisaGlobal5::pgWordSearch;
                    EXPECT_EQ(d->Panel1->isVisible(), palavra);
                    EXPECT_EQ(d->B_Localiza->isVisible(), palavra);
                    EXPECT_EQ(d->Pesquisar1->isEnabled(), palavra);
                    // The cast gives the conditional operator a common pointer type for the line
                    // edit and the grid.
                    EXPECT_EQ(d->focusWidget(), palavra ? static_cast<QWidget*>(d->Word_Search) : d->DBGrid1);
                    c.cancela(*d);
                },
                kEmpresas, 1, estilo);
            EXPECT_TRUE(v.isNull()) << c.como;
        }
    }
}

TEST_P(PesquisaGlobalTest, CaseModesAndNumericColumns)
{
    empresas({{1, QStringLiteral("ABC Carnes")},
              {2, QStringLiteral("abc frios")},
              {3, QStringLiteral("Xyz")},
              {4, QStringLiteral("aBc")},
              {12, QStringLiteral("Outra")}});
    const QString razao = QStringLiteral("Razão Social");
    const QString codigo = QStringLiteral("Código");
    // In each case, the mode decides case handling. RadioIdentico with abc finds only code 2 (abc
    // frios), while RadioMaiuscula also finds ABC Carnes and aBc. On Código, > 3 returns 4 and 12
    // because the comparison is numeric, whereas as text '12' would sort below '3'.
    const struct
    {
        QRadioButton* modo;
        QString coluna;
        const char* operador;
        const char* palavra;
        QList<qint64> esperado;
    } casos[] = {
        {d->RadioMaiuscula, razao, "Contendo", "abc", {1, 2, 4}},
        {d->RadioMinuscula, razao, "Contendo", "ABC", {1, 2, 4}},
        {d->RadioIdentico, razao, "Contendo", "abc", {2}},
        {d->RadioIdentico, razao, "Iniciado", "a", {2, 4}},
        {d->RadioIdentico, razao, "Finalizado", "s", {1, 2}},
        {d->RadioMaiuscula, razao, "=", "abc", {4}},
        {d->RadioMaiuscula, razao, "<", "b", {1, 2, 4}},
        // A code column meets LIKE and the case functions as text; compared bare it stays a number.
        {d->RadioMaiuscula, codigo, "Contendo", "2", {2, 12}},
        {d->RadioMinuscula, codigo, "Iniciado", "1", {1, 12}},
        {d->RadioIdentico, codigo, "Finalizado", "2", {2, 12}},
        {d->RadioIdentico, codigo, ">", "3", {4, 12}},
        {d->RadioIdentico, codigo, "=", "12", {12}},
    };
    // busca opens a fresh lookup for each case, so every case starts from the column and operator
    // it sets itself.
    for (const auto& c : casos) {
        const Busca b = busca(c.modo, c.coluna, QString::fromUtf8(c.operador), QString::fromUtf8(c.palavra));
        EXPECT_EQ(b.codigos, c.esperado) << c.modo->text().toStdString() << " " << c.coluna.toStdString()
                                         << " " << c.operador << " " << c.palavra;
        EXPECT_EQ(!b.valor.isNull(), c.esperado.size() == 1) << "one row confirms at once";
        EXPECT_EQ(b.abortou, c.esperado.size() >= 2) << "several rows end silently";
    }
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// Portuguese words carry accents: the case modes fold them as they fold A to Z, on both databases.
TEST_P(PesquisaGlobalTest, CaseModesFoldAccentedLetters)
{
    // Codes 1 and 2 spell Ação in mixed case and in upper case, and code 4 writes it without
    // accents. Code 4 never matches ação, so folding changes case only and keeps each accent.
    empresas({{1, QStringLiteral("Ação Frigorífico")},
              {2, QStringLiteral("AÇÃO CARNES")},
              {3, QStringLiteral("frigorífico são joão")},
              {4, QStringLiteral("Acao sem acento")},
              {5, QStringLiteral("ÉLITE")}});
    const QString razao = QStringLiteral("Razão Social");
    const struct
    {
        QRadioButton* modo;
        const char* operador;
        const char* palavra;
        QList<qint64> esperado;
    } casos[] = {
        {d->RadioMaiuscula, "Contendo", "ação", {1, 2}},
        {d->RadioMaiuscula, "Contendo", "FRIGORÍFICO", {1, 3}},
        {d->RadioMaiuscula, "Iniciado", "élite", {5}},
        {d->RadioMinuscula, "Contendo", "AÇÃO", {1, 2}},
        {d->RadioMinuscula, "Finalizado", "SÃO JOÃO", {3}},
        {d->RadioMinuscula, "=", "Élite", {5}},
        {d->RadioIdentico, "Contendo", "ção", {1}},
    };
    for (const auto& c : casos) {
        const Busca b = busca(c.modo, razao, QString::fromUtf8(c.operador), QString::fromUtf8(c.palavra));
        EXPECT_EQ(b.codigos, c.esperado)
            << c.modo->text().toStdString() << " " << c.operador << " " << c.palavra;
    }
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// A NUL typed or pasted into the search word is dropped from the field itself, as on every screen: the
// word shown is the word searched.
TEST_P(PesquisaGlobalTest, NulInTheSearchWordIsDropped)
{
    empresas({{1, QStringLiteral("Ação Frigorífico")}, {2, QStringLiteral("Gama")}});
    const QChar nulo(u'\0');
    // mostrada collects the field's text after setText and again after a NUL is inserted at
    // position 5, joined by a '|'. Both parts must read frigorífico.
    QString mostrada;
    const QVariant valor = abre([&] {
        d->ComboBox1->setCurrentText(QStringLiteral("Razão Social"));
        d->Word_Search->setText(QStringLiteral("frigo") + nulo + QStringLiteral("rífico") + nulo);
        mostrada = d->Word_Search->text();
        d->Word_Search->setCursorPosition(5);
        d->Word_Search->insert(QString(nulo)); // as a paste does
        mostrada += QLatin1Char('|') + d->Word_Search->text();
        // Only code 1 contains frigorífico, so the search confirms that row and Open returns 1.
        d->B_LocalizaClick();
    });
    EXPECT_EQ(mostrada, QStringLiteral("frigorífico|frigorífico"));
    EXPECT_EQ(valor.toLongLong(), 1) << "the one row found confirms at once";
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// One exact-case search runs first, then a second opening with defaultOperator 1 and no order
// field. The word and the case mode carry over, while column and operator follow the new call:
// operator 1 shows Iniciado, where 3 gave Contendo elsewhere.
TEST_P(PesquisaGlobalTest, WordAndCaseModeCarryOverToTheNextLookup)
{
    empresas({{1, QStringLiteral("Alfa")}, {2, QStringLiteral("alfa")}});
    busca(d->RadioIdentico, QStringLiteral("Razão Social"), QStringLiteral("Contendo"),
          QStringLiteral("alf"));
    abre(
        [&] {
            EXPECT_TRUE(d->RadioIdentico->isChecked());
            EXPECT_EQ(d->Word_Search->text(), QStringLiteral("alf"));
            EXPECT_EQ(d->Word_Search->selectedText(), QStringLiteral("alf")) << "typing replaces it";
            EXPECT_EQ(d->focusWidget(), d->Word_Search);
            EXPECT_TRUE(d->B_Localiza->isEnabled());
            // Column and operator are the caller's again.
            EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("Razão Social"));
            EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("Iniciado"));
            d->Word_Search->clear();
            EXPECT_FALSE(d->B_Localiza->isEnabled());
            d->B_CancelaClick();
        },
        kEmpresas, 1, TF_PesquisaGlobal5::pgWordSearch, {}, 1);
}

// The search word is the one piece of operator text written into SQL: nothing typed may break the
// query or reach beyond its literal. A quote stands for itself; % and _ are LIKE's wildcards.
TEST_P(PesquisaGlobalTest, HostileWordsStayInsideTheirLiteral)
{
    // This row in an unrelated table is counted after every search, showing that no word ran a
    // second statement such as the DELETE phrase below.
    plant->sql(
        QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('TESTE_PESQUISA', 'x')"));
    const std::vector<std::pair<int, QString>> nomes{{1, QStringLiteral("O'Brien Carnes")},
                                                     {2, QStringLiteral("100% Bovino")},
                                                     {3, QStringLiteral("Frigo_Sul")},
                                                     {4, QStringLiteral("Linha -- dupla")},
                                                     {5, QStringLiteral("Ponto; e vírgula")},
                                                     {6, QStringLiteral("Fim */ comentário")},
                                                     {7, QStringLiteral("Início /* comentário")},
                                                     {8, QStringLiteral("C:\\dados\\x")},
                                                     {9, QStringLiteral("Ação ñ 日本 Ltda")},
                                                     {10, QStringLiteral("Simples")},
                                                     {11, QStringLiteral("FrigoXSul")},
                                                     {12, QStringLiteral("1005 Bovino")},
                                                     {13, QStringLiteral("Hora 10:30")},
                                                     {14, QStringLiteral("Aspas \"duplas\"")}};
    empresas(nomes);
    // Every seeded code. Under Contendo, a bare wildcard and the empty word both expect this whole
    // list.
    const QList<qint64> todos{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const auto contagem = [&] {
        return std::pair(
            plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.PARAMETRO_PLANTA")).toLongLong(),
            plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIS.EMPRESA")).toLongLong());
    };
    const auto antes = contagem();
    // These are the expected codes for Contendo. Since % and _ are wildcards, 100% also finds 1005
    // Bovino and Frigo_Sul also finds FrigoXSul. No name contains two adjacent quotes, nor any of
    // the OR phrases, so those find nothing.
    const struct
    {
        QString palavra;
        QList<qint64> esperado;
    } casos[] = {
        {QStringLiteral("'"), {1}},
        {QStringLiteral("O'Brien"), {1}},
        {QStringLiteral("''"), {}},
        {QStringLiteral("%"), todos},
        {QStringLiteral("100%"), {2, 12}},
        {QStringLiteral("_"), todos},
        {QStringLiteral("Frigo_Sul"), {3, 11}},
        {QStringLiteral("--"), {4}},
        {QStringLiteral(";"), {5}},
        {QStringLiteral("*/"), {6}},
        {QStringLiteral("/*"), {7}},
        {QStringLiteral("\\"), {8}},
        {QStringLiteral("\\dados\\"), {8}},
        {QStringLiteral("10:30"), {13}},
        {QStringLiteral("\"duplas\""), {14}},
        {QStringLiteral("' OR '1'='1"), {}},
        {QStringLiteral("x' OR 1=1 --"), {}},
        {QStringLiteral("'; DELETE FROM KELDA.PARAMETRO_PLANTA; --"), {}},
        {QStringLiteral("*/ OR 1=1 /*"), {}},
        {QStringLiteral("Ação ñ 日本"), {9}},
        {QStringLiteral(" Frigo_Sul "), {3, 11}},
        {QString(), todos},
    };
    for (const auto& c : casos) {
        // Every word is searched both with Contendo and with =. The expected result for = is
        // computed from the seeded names.
        for (const char* operador : {"Contendo", "="}) {
            const bool like = QByteArray(operador) == "Contendo";
            const Busca b = busca(d->RadioIdentico, QStringLiteral("Razão Social"),
                                  QString::fromUtf8(operador), c.palavra);
            // With = no character is special: the trimmed word finds the name it spells, if any.
            QList<qint64> igual;
            // For example, ' Frigo_Sul ' trims to exactly row 3's name. O'Brien finds nothing
            // under = because the full name is O'Brien Carnes.
            for (const auto& [codigo, nome] : nomes)
                if (nome == c.palavra.trimmed()) igual << codigo;
            EXPECT_EQ(b.codigos, like ? c.esperado : igual) << operador << " " << c.palavra.toStdString();
            // Both table counts must be unchanged after every search.
            EXPECT_EQ(contagem(), antes) << c.palavra.toStdString();
        }
    }
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PesquisaGlobalTest, DatabaseErrorsReachTheCallerAndTheHandler)
{
    platform::resetApplicationExceptionHandler(); // the plain one: the message goes to the scripted dialogs
    // Opening: the caller gets the error and nothing is shown.
    EXPECT_THROW(d->Open(QStringLiteral("SELECT NADA FROM KELDA_FIS.NAO_EXISTE"), 1, 1, 3,
                         TF_PesquisaGlobal5::pgWordSearch, {}),
                 platform::DatabaseError);
    EXPECT_FALSE(d->isVisible());

    // Searching through the button: the application's handler shows it, the cursor is back.
    plant->sql(QStringLiteral("CREATE TABLE KELDA.TESTE_PESQUISA (NOME VARCHAR(20))"));
    plant->sql(QStringLiteral("INSERT INTO KELDA.TESTE_PESQUISA (NOME) VALUES ('x')"));
    abre(
        [&] {
            plant->sql(QStringLiteral("DROP TABLE KELDA.TESTE_PESQUISA"));
            d->Word_Search->setText(QStringLiteral("x"));
            // click() reaches B_LocalizaClick through the button rather than by a direct call. The
            // error therefore goes to the application's handler, not to the test, and no override
            // cursor is left behind.
            d->B_Localiza->click();
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(d->isVisible());
            d->B_CancelaClick();
        },
        QStringLiteral("SELECT NOME \"Nome\", NOME \"Outro\" FROM KELDA.TESTE_PESQUISA"));
    // Exactly one message was recorded, with the error: prefix the plain handler produces.
    ASSERT_EQ(dialogs->record.size(), 1);
    EXPECT_TRUE(dialogs->record.at(0).startsWith(QStringLiteral("error: ")))
        << dialogs->record.at(0).toStdString();
}

// The columns are as wide as their contents, and the description (the widest text column, wherever it
// stands) takes the rest of the grid's width, also when the window grows; a long name is never cut while
// the window has room for it.
TEST_P(PesquisaGlobalTest, ColumnsFitTheirContentsAndTheDescriptionTakesTheRest)
{
    const QString longo = QStringLiteral("FRIGORÍFICO SANTA MARIA - TEMPERATURA CONTROLADA LTDA");
    // Code 12345 is the widest code value, and the long name must fit uncut at both widths.
    empresas({{1, QStringLiteral("ABC")}, {2, longo}, {12345, QStringLiteral("TEMPERATURA")}});
    // Gives every row the state SP, so the UF column holds values as well as its title.
    plant->sql(QStringLiteral("UPDATE KELDA_FIS.EMPRESA SET SIF = 'SP'"));
    const QString sql = QStringLiteral("SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\", "
                                       "SIF \"UF\" FROM KELDA_FIS.EMPRESA");
    struct Medida
    {
        int codigo, descricao, uf, grade;
    };
    // Captures the three section widths and the viewport width, which must add up with no gap.
    auto mede = [&] {
        QHeaderView* h = d->DBGrid1->horizontalHeader();
        return Medida{h->sectionSize(0), h->sectionSize(1), h->sectionSize(2),
                      d->DBGrid1->viewport()->width()};
    };
    Medida em600{}, em900{};
    abre(
        [&] {
            em600 = mede();
            // The list's wait cursor went when its rows were read, before the dialog showed.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // Set QC_TEST_SCREENSHOTS to a folder to keep an image of the dialog as it opened.
            if (const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS"); !pasta.isEmpty()) {
                EXPECT_TRUE(d->grab().save(pasta + QStringLiteral("/pesquisa-colunas.png")));
            }
            // The events are processed so the header lays out again before the second measurement.
            d->resize(900, d->height());
            QApplication::processEvents();
            em900 = mede();
            d->B_CancelaClick();
        },
        sql);

    const QFontMetrics fm(d->DBGrid1->font());
    const QFontMetrics titulo(d->DBGrid1->horizontalHeader()->font());
    for (const Medida& m : {em600, em900}) {
        EXPECT_GE(m.descricao, fm.horizontalAdvance(longo)) << "the name is cut";
        EXPECT_EQ(m.codigo + m.descricao + m.uf, m.grade) << "the columns do not fill the grid";
        // The code and the state are as wide as their title or their widest value, not a share of the
        // window.
        EXPECT_GE(m.codigo, titulo.horizontalAdvance(QStringLiteral("Código")));
        // The 40-pixel margins separate a width fitted to the title or value from a share of the
        // window.
        EXPECT_LT(m.codigo, titulo.horizontalAdvance(QStringLiteral("Código")) + 40);
        EXPECT_LT(m.uf, titulo.horizontalAdvance(QStringLiteral("UF")) + 40);
    }
    EXPECT_GT(em600.grade, 500) << "the dialog opens 600 pixels wide";
    // If widening the dialog adds, say, 300 pixels to the viewport, the description gains the same
    // 300 and the code column keeps its width.
    EXPECT_EQ(em900.descricao - em600.descricao, em900.grade - em600.grade) << "only the description grows";
    EXPECT_EQ(em900.codigo, em600.codigo);
}

// Runs every TEST_P of this fixture once per database backend.
INSTANTIATE_ON_BOTH_BACKENDS(PesquisaGlobalTest);
