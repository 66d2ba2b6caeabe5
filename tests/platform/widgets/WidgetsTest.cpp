#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/DateEdit.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/LinkLabel.h>
#include <platform/widgets/NumericEdit.h>
#include <platform/widgets/RadioGroup.h>

#include <tests/support/ScriptedDialogs.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLocale>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The workstation's locale for a test; what the edits show and read is the plant's (Brazilian) all the
// same.
struct LocaleGuard
{
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST(Formatting, MasksFollowTheLocale)
{
    LocaleGuard workstation(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        double value;
        const char* mask;
        const char* expected;
    };
    for (const Case& c :
         {Case{0, "###,###,##0.00", "0,00"}, Case{1234567.891, "###,###,##0.00", "1.234.567,89"},
          Case{-1234.5, "###,###,##0.000", "-1.234,500"}, Case{12, ",0", "12"}, Case{1234, ",0", "1.234"},
          Case{1234.5678, ",0.000", "1.234,568"}, Case{300, "Total:,0", "Total:300"},
          Case{5.5, "0.##", "5,5"}, Case{-0.001, "0.00", "0,00"}}) {
        EXPECT_EQ(platform::formatNumber(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.mask;
    }
    EXPECT_EQ(platform::formatValue(QDateTime(QDate(2026, 3, 9), QTime(0, 0))), QStringLiteral("09/03/2026"));
    EXPECT_EQ(platform::formatValue(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 1))),
              QStringLiteral("09/03/2026 07:05:01"));
}

TEST(Widgets, NumericEditReadsEmptyAsZeroAndShowsItsDecimals)
{
    LocaleGuard workstation(QLocale(QLocale::English, QLocale::UnitedStates));
    platform::NumericEdit e;
    EXPECT_EQ(e.value(), 0.0);
    EXPECT_TRUE(e.alignment() & Qt::AlignRight);
    e.setDecimals(2);
    e.setThousandSeparator(true);
    e.setValue(1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(e.value(), 1234.5);
    e.setText(QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(e.value(), 7.0);
}

// Typing goes through the mask key by key: a key that would make anything but a number of the field's
// range is not taken. Pasting a whole text is refused as a whole.
TEST(Widgets, NumericEditTakesOnlyTheKeysItsMaskAllows)
{
    LocaleGuard workstation(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        const char* typed;
        const char* shown;
        int decimals = 0;
        bool thousands = false;
    };
    for (const Case& c : {
             Case{"inf", ""},
             Case{"nan", ""},
             Case{"-inf", "-"},
             Case{"infinity", ""},
             Case{"1e5", "15"},
             Case{"1E+5", "15"},
             Case{"0x1A", "01"},
             Case{"12 34", "1234"},
             Case{"99999999999999999999", "999999999"},
             Case{"2147483647", "2147483647"},
             Case{"2147483648", "214748364"},
             Case{"-2147483648", "-2147483648"},
             Case{"-21474836489", "-2147483648"},
             Case{"1.234.567", "1.234.567", 0, true},
             Case{"1.234", "1234"},
             Case{"12,5", "125"},
             Case{"12,345", "12,34", 2},
             Case{"1.234,56", "1.234,56", 2, true},
             Case{"1,2,3", "1,23", 2},
             Case{"\u00bd", ""},
         }) {
        platform::NumericEdit e;
        e.setDecimals(c.decimals);
        e.setThousandSeparator(c.thousands);
        QTest::keyClicks(&e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e.text().toStdString(), c.shown) << "typed " << c.typed;
    }

    platform::NumericEdit e;
    e.setThousandSeparator(true);
    QApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
    e.paste();
    EXPECT_EQ(e.text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("1.234"));
    e.paste();
    EXPECT_EQ(e.text(), QStringLiteral("1.234"));
    EXPECT_EQ(e.value(), 1234.0);

    // A field may have a range of its own; the 64-bit pallet ids go to the largest exact whole number.
    platform::NumericEdit pallet;
    pallet.setMaximum(9007199254740991.0);
    QTest::keyClicks(&pallet, QStringLiteral("90071992547409919"));
    EXPECT_EQ(pallet.text(), QStringLiteral("9007199254740991"));
    EXPECT_EQ(pallet.value(), 9007199254740991.0);
}

// A text no key could have made (put there by code) is refused when read, as an operator's input is:
// a warning naming it and the range, then the silent abort; no other number stands in for it.
TEST(Widgets, NumericEditRefusesToReadATextOutsideItsMask)
{
    LocaleGuard workstation(QLocale(QLocale::English, QLocale::UnitedStates));
    ScriptedDialogs dialogs;
    for (const char* text : {"inf", "nan", "-inf", "1e5", "2147483648", "-2147483649", "99999999999999999999",
                             "0x10", "1,5", "abc"}) {
        dialogs.record.clear();
        platform::NumericEdit e;
        e.setText(QString::fromUtf8(text));
        EXPECT_THROW(e.value(), platform::SilentAbort) << text;
        EXPECT_EQ(dialogs.record,
                  QStringList{QStringLiteral("warning: Atenção! O valor \"%1\" não é um número aceito neste "
                                             "campo. Informe um número de -2.147.483.648 a 2.147.483.647.")
                                  .arg(QString::fromUtf8(text))})
            << text;
        // Leaving the field does not reformat what it cannot read.
        e.setFocus();
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&e, &out);
        EXPECT_EQ(e.text(), QString::fromUtf8(text));
    }
    dialogs.record.clear();
    platform::NumericEdit e;
    for (const char* text : {"", "  ", "-", "0", "-1", "2147483647", "-2147483648", " 42 "}) {
        e.setText(QString::fromUtf8(text));
        EXPECT_NO_THROW(e.value()) << text;
    }
    EXPECT_TRUE(dialogs.record.isEmpty());
}

TEST(Widgets, DateEditWithoutTime)
{
    platform::DateEdit d;
    EXPECT_FALSE(d.date().isValid());
    EXPECT_TRUE(d.isEmptyDate());
    d.setDate(QDate(2026, 12, 15));
    EXPECT_EQ(d.text(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(d.date(), QDate(2026, 12, 15));
    d.setText(QStringLiteral("31/02/2026"));
    EXPECT_FALSE(d.date().isValid());
    EXPECT_FALSE(d.isEmptyDate());
}

TEST(Widgets, LinkLabelClicks)
{
    platform::LinkLabel l(QStringLiteral("Mostrar"));
    l.resize(80, 20);
    QSignalSpy spy(&l, &platform::LinkLabel::clicked);
    QTest::mouseClick(&l, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

// A form file sets a group's columns, items and index one property at a time, in whatever order its
// generator writes them: the group must end up as the constructor builds it.
TEST(Widgets, RadioGroupFromPropertiesMatchesTheConstructor)
{
    const QStringList itens{QStringLiteral("Desbloqueados"), QStringLiteral("Bloqueados"),
                            QStringLiteral("Todos")};
    const platform::RadioGroup feito(QStringLiteral("Situação"), itens, 2);
    auto posicoes = [](const platform::RadioGroup& g) {
        QStringList l;
        const auto* grade = static_cast<QGridLayout*>(g.layout());
        for (QRadioButton* b : g.findChildren<QRadioButton*>()) {
            int linha = 0, coluna = 0, rs = 0, cs = 0;
            grade->getItemPosition(grade->indexOf(b), &linha, &coluna, &rs, &cs);
            l << QStringLiteral("%1@%2,%3").arg(b->text()).arg(linha).arg(coluna);
        }
        return l;
    };
    struct Ordem
    {
        const char* nome;
        std::function<void(platform::RadioGroup&)> monta;
    };
    const Ordem ordens[] = {
        {"columns, items, index",
         [&](platform::RadioGroup& g) {
             g.setColumns(2);
             g.setItems(itens);
             g.setItemIndex(1);
         }},
        {"index before items",
         [&](platform::RadioGroup& g) {
             g.setColumns(2);
             g.setItemIndex(1);
             g.setItems(itens);
         }},
        {"columns last",
         [&](platform::RadioGroup& g) {
             g.setItems(itens);
             g.setItemIndex(1);
             g.setColumns(2);
         }},
    };
    for (const Ordem& o : ordens) {
        platform::RadioGroup g;
        g.setTitle(QStringLiteral("Situação"));
        o.monta(g);
        EXPECT_EQ(posicoes(g), posicoes(feito)) << o.nome;
        EXPECT_EQ(g.count(), 3) << o.nome;
        EXPECT_EQ(g.itemIndex(), 1) << o.nome;
        EXPECT_EQ(g.title(), feito.title()) << o.nome;
    }
}

TEST(Widgets, RadioGroupKeepsItsButtonsWhenItsColumnsChangeAndClicksOnceAfterNewItems)
{
    platform::RadioGroup g;
    g.setItems({QStringLiteral("A"), QStringLiteral("B")});
    const QList<QRadioButton*> antes = g.findChildren<QRadioButton*>();
    g.setColumns(1); // the buttons keep their place in the tab order
    EXPECT_EQ(g.findChildren<QRadioButton*>(), antes);

    g.setItemIndex(1);
    g.setItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    EXPECT_EQ(g.itemIndex(), 1); // still names an item
    g.setItems({QStringLiteral("Só")});
    EXPECT_EQ(g.itemIndex(), -1);
    EXPECT_EQ(g.count(), 1);
    g.setItemIndex(5); // no such item: nothing changes
    EXPECT_EQ(g.itemIndex(), -1);

    QSignalSpy spy(&g, &platform::RadioGroup::clicked);
    g.findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(g.itemIndex(), 0);
}

TEST(EventGuard, SilentAbortShowsNothingOtherFailuresReachTheHandler)
{
    ScriptedDialogs dialogs;
    platform::runGuarded([] { platform::abortSilently(); });
    EXPECT_TRUE(dialogs.record.isEmpty());
    platform::runGuarded([] { throw platform::Exception(QStringLiteral("Falhou")); });
    EXPECT_EQ(dialogs.record, QStringList{QStringLiteral("error: Falhou")});

    QStringList handled;
    platform::setApplicationExceptionHandler(
        [&](const std::exception& e) { handled << QString::fromUtf8(e.what()); });
    platform::runGuarded([] { throw std::runtime_error("boom"); });
    // A handler that fails itself still never lets the exception out.
    platform::setApplicationExceptionHandler(
        [](const std::exception&) { throw platform::Exception(QStringLiteral("de novo")); });
    platform::runGuarded([] { throw std::runtime_error("x"); });
    platform::resetApplicationExceptionHandler();
    EXPECT_EQ(handled, QStringList{QStringLiteral("boom")});
    EXPECT_EQ(dialogs.record.last(), QStringLiteral("error: de novo"));
}

namespace {
struct Alvo
{
    QList<int> recebidos;
    void registra(int v) { recebidos << v; }
    void soma(int a, int b) { recebidos << a + b; }
    void falha(int) { throw platform::Exception(QStringLiteral("Falhou")); }
};
} // namespace

TEST(EventGuard, GuardedBindsArgumentsAndPassesSignalArgumentsToCallablesThatTakeThem)
{
    ScriptedDialogs dialogs;
    platform::resetApplicationExceptionHandler();
    Alvo alvo;
    platform::NumericEdit edit;
    // Bound arguments, whatever the signal carries.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, platform::guarded(&alvo, &Alvo::registra, 7));
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, platform::guarded(&alvo, &Alvo::soma, 1, 2));
    // A callable that takes the signal's argument gets it; one that takes nothing is called bare.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     platform::guarded([&](const QString& t) { alvo.registra(t.toInt()); }));
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, platform::guarded([&] { alvo.registra(-1); }));
    // Failures stay under the guard: a silent abort shows nothing, an error reaches the handler.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     platform::guarded([] { platform::abortSilently(); }));
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, platform::guarded(&alvo, &Alvo::falha, 0));
    edit.setText(QStringLiteral("42"));
    EXPECT_EQ(alvo.recebidos, (QList<int>{7, 3, 42, -1}));
    EXPECT_EQ(dialogs.record, QStringList{QStringLiteral("error: Falhou")});
}
