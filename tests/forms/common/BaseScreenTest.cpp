#include <forms/common/C_Form5.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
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
    EXPECT_EQ(t.Panel_ToolBar->height(), 37);
    EXPECT_EQ(t.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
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
