#include <forms/common/C_Form5.h>
#include <forms/common/Icones.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A screen with three edits, a memo and a classic grid, as descendants build them.
struct Tela : TF_Single_Form5
{
    Tela()
    {
        setWindowTitle(QStringLiteral("Teste"));
        a = new QLineEdit(Corpo);
        memo = new QPlainTextEdit(Corpo);
        grade = new QTableView(Corpo);
        b = new QLineEdit(Corpo);
        for (QWidget* w : std::initializer_list<QWidget*>{a, memo, grade, b})
            CorpoLayout->addWidget(w);
        model.setColumnCount(3);
        model.setRowCount(2);
        grade->setModel(&model);
        grade->setCurrentIndex(model.index(0, 0));
        MarcaGradeClassica(grade);
        FormCreate();
    }
    QLineEdit* a;
    QPlainTextEdit* memo;
    QTableView* grade;
    QLineEdit* b;
    QStandardItemModel model;
};
} // namespace

TEST(BaseScreen, FrameAndSairButton)
{
    Tela t;
    EXPECT_EQ(t.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(t.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_GE(t.Panel_ToolBar->height(), 37);
    EXPECT_EQ(t.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
}

// The band is as high as its buttons need: glyph and bold caption whole, never cut at the bottom, and a
// caption as wide as it reads. A disabled button looks disabled: its navy caption greys out.
TEST(BaseScreen, ToolbarHoldsItsButtonsWholeAndDisabledOnesGreyOut)
{
    Tela t;
    QToolButton* b =
        t.AdicionaBotao(QStringLiteral("B_Teste"), QStringLiteral("&Consulta Etiqueta"),
                        QStringLiteral("Consulta"), Icone(QStringLiteral("consulta-etiqueta")), 70);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QFont negrito = b->font();
    negrito.setBold(true);
    const QFontMetrics fm(negrito);
    EXPECT_GE(b->height(), b->iconSize().height() + fm.height());
    EXPECT_GE(b->width(), fm.horizontalAdvance(QStringLiteral("Consulta Etiqueta")));
    EXPECT_GE(t.ToolBar1->height(), b->height());
    EXPECT_GE(t.Panel_ToolBar->height(), t.ToolBar1->height() + 5 + 3); // the spacer and the bevel
    EXPECT_GE(b->geometry().bottom(), 0);
    EXPECT_LE(b->mapTo(t.Panel_ToolBar, QPoint(0, b->height())).y(), t.Panel_ToolBar->height() - 3);

    const auto navy = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() < 30 && c.green() < 30 && c.blue() > 90;
            }
        return n;
    };
    EXPECT_GT(navy(b), 0);
    b->setEnabled(false);
    EXPECT_EQ(navy(b), 0);
}

// Every glyph of the module's resource is there and draws something.
TEST(BaseScreen, TheModulesGlyphsLoad)
{
    const QStringList nomes = {QStringLiteral("sair"),
                               QStringLiteral("localizar"),
                               QStringLiteral("limpar-filtros"),
                               QStringLiteral("bloquear"),
                               QStringLiteral("desbloquear"),
                               QStringLiteral("consulta-etiqueta"),
                               QStringLiteral("detalhes"),
                               QStringLiteral("exportar"),
                               QStringLiteral("selecionar-todos"),
                               QStringLiteral("desmarcar-todos"),
                               QStringLiteral("inverter-selecao"),
                               QStringLiteral("ok"),
                               QStringLiteral("cancelar"),
                               QStringLiteral("gravar"),
                               QStringLiteral("novo")};
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        const QImage img = Icone(nome).pixmap(20, 20).toImage();
        ASSERT_FALSE(img.isNull());
        int tinta = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                tinta += img.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(tinta, 20);
    }
}

TEST(BaseScreen, EscAndSairEndAModalShowWithCancel)
{
    for (bool esc : {true, false}) {
        Tela t;
        QTimer::singleShot(0, &t, [&] {
            t.a->setFocus();
            if (esc)
                QTest::keyClick(t.a, Qt::Key_Escape);
            else
                t.B_Sair->click();
        });
        QTimer::singleShot(2000, &t, [&] { t.done(99); }); // never hang
        EXPECT_EQ(t.exec(), int(QDialog::Rejected)) << (esc ? "Esc" : "Sair");
    }
}

TEST(BaseScreen, EnterRule)
{
    Tela t;
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));

    // A one-line edit: the key is swallowed and the focus moves on.
    t.a->setFocus();
    QTest::keyClick(t.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), t.memo);

    // A memo keeps Enter as a new line.
    QTest::keyClicks(t.memo, QStringLiteral("x"));
    QTest::keyClick(t.memo, Qt::Key_Return);
    QTest::keyClicks(t.memo, QStringLiteral("y"));
    EXPECT_EQ(t.memo->toPlainText(), QStringLiteral("x\ny"));
    EXPECT_EQ(QApplication::focusWidget(), t.memo);

    // A classic grid moves to its next column and wraps from the last one.
    t.grade->setFocus();
    for (int expected : {1, 2, 0}) {
        QTest::keyClick(t.grade, Qt::Key_Return);
        EXPECT_EQ(t.grade->currentIndex().column(), expected);
    }

    // The last control hands the focus back to the first one in tab order.
    t.b->setFocus();
    QTest::keyClick(t.b, Qt::Key_Enter);
    EXPECT_NE(QApplication::focusWidget(), t.b);
    EXPECT_TRUE(t.isAncestorOf(QApplication::focusWidget()));
}
