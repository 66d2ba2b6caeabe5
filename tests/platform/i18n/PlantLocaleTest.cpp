#include <platform/i18n/Formatting.h>
#include <platform/report/BandedReport.h>
#include <platform/widgets/NumericEdit.h>

#include <tests/support/PdfText.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The workstation's locale, as Qt gives it to whatever asks for the default locale.
struct Workstation
{
    explicit Workstation(const QLocale& l) { QLocale::setDefault(l); }
    ~Workstation() { QLocale::setDefault(QLocale::c()); }
};

// The plant's locale, the installation setting, for the time of a case.
struct Plant
{
    explicit Plant(const QLocale& l) : before(platform::plantLocale()) { platform::setPlantLocale(l); }
    ~Plant() { platform::setPlantLocale(before); }
    QLocale before;
};

const QLocale kBrasil(QLocale::Portuguese, QLocale::Brazil);
const QLocale kEstadosUnidos(QLocale::English, QLocale::UnitedStates);

} // namespace

// What the operator reads and types follows the plant, whichever locale the workstation runs in: under
// the C locale a weight of six tonnes would otherwise read "6,217.657", six kilograms to a Brazilian.
TEST(PlantLocale, NumbersShowAndReadInThePlantsLocaleOnEveryWorkstation)
{
    struct Case
    {
        const QLocale* plant;
        double value;
        const char* mask;
        const char* shown;
    };
    const Case shows[] = {
        {&kBrasil, 6217.657, "###,###,##0.000", "6.217,657"},
        {&kBrasil, 0, "###,###,##0.00", "0,00"},
        {&kBrasil, 0, "###,###,##0.000", "0,000"},
        {&kBrasil, -1234567.891, "###,###,##0.00", "-1.234.567,89"},
        {&kBrasil, 1234, ",0", "1.234"},
        {&kBrasil, 300, "Total:,0", "Total:300"},
        {&kEstadosUnidos, 6217.657, "###,###,##0.000", "6,217.657"},
        {&kEstadosUnidos, 0, "###,###,##0.00", "0.00"},
    };
    struct Reading
    {
        const QLocale* plant;
        const char* typed;
        std::optional<double> read; // by an edit of 3 decimals with grouping
    };
    const Reading reads[] = {
        {&kBrasil, "1.234,5", 1234.5},
        {&kBrasil, "6.217,657", 6217.657},
        {&kBrasil, "1234,5", 1234.5},
        {&kBrasil, "-0,5", -0.5},
        // A text written under another locale is refused, never read as another number: "1.5" is not
        // fifteen, nor "1,234.5" twelve thousand.
        {&kBrasil, "1.5", std::nullopt},
        {&kBrasil, "1,234.5", std::nullopt},
        {&kBrasil, "1234.567", std::nullopt},
        {&kBrasil, "1.23.456", std::nullopt},
        {&kBrasil, "1,2345", std::nullopt},
        {&kEstadosUnidos, "1,234.5", 1234.5},
        {&kEstadosUnidos, "1.234,5", std::nullopt},
    };
    for (const QLocale& workstation : {QLocale::c(), kEstadosUnidos, kBrasil}) {
        const Workstation w(workstation);
        const std::string where = "workstation " + workstation.name().toStdString();
        for (const Case& c : shows) {
            const Plant p(*c.plant);
            EXPECT_EQ(platform::formatNumber(c.value, QString::fromLatin1(c.mask)).toStdString(), c.shown)
                << where << ", plant " << c.plant->name().toStdString() << ", mask " << c.mask;
        }
        for (const Reading& r : reads) {
            const Plant p(*r.plant);
            platform::NumericEdit e;
            e.setDecimals(3);
            e.setThousandSeparator(true);
            EXPECT_EQ(e.parse(QString::fromLatin1(r.typed)), r.read)
                << where << ", plant " << r.plant->name().toStdString() << ", typed " << r.typed;
        }
        // The edit shows its value, and what the operator types key by key, in the plant's separators.
        platform::NumericEdit e;
        e.setDecimals(3);
        e.setThousandSeparator(true);
        e.setValue(6217.657);
        EXPECT_EQ(e.text(), QStringLiteral("6.217,657")) << where;
        e.clear();
        QTest::keyClicks(&e, QStringLiteral("1.234,5"));
        EXPECT_EQ(e.text(), QStringLiteral("1.234,5")) << where;
        EXPECT_DOUBLE_EQ(e.value(), 1234.5) << where;
        // The keypad's decimal key writes the plant's separator, whatever the keyboard engraves on it.
        e.clear();
        QTest::keyClick(&e, Qt::Key_2);
        QTest::keyClick(&e, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(&e, Qt::Key_5);
        EXPECT_EQ(e.text(), QStringLiteral("2,5")) << where;
        // Unmasked values: whole numbers as their digits, fractions with the decimal comma, no grouping.
        EXPECT_EQ(platform::formatValue(QVariant(1234.5)), QStringLiteral("1234,5")) << where;
        EXPECT_EQ(platform::formatValue(QVariant(1234.0)), QStringLiteral("1234")) << where;
        EXPECT_EQ(platform::formatValue(QVariant(qlonglong(1234))), QStringLiteral("1234")) << where;
        // Dates are dd/mm/yyyy everywhere.
        EXPECT_EQ(platform::formatValue(QVariant(QDate(2026, 3, 9))), QStringLiteral("09/03/2026")) << where;
        EXPECT_EQ(platform::formatValue(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 1))),
                  QStringLiteral("09/03/2026 07:05:01"))
            << where;
    }
}

// A group begun is a number not finished: it may still be typed, but it is read as no number, so that a
// pasted "1.5" never becomes fifteen.
TEST(PlantLocale, AGroupShortOfItsDigitsIsTypedOnButNotRead)
{
    platform::NumericEdit e;
    e.setDecimals(2);
    e.setThousandSeparator(true);
    QTest::keyClicks(&e, QStringLiteral("1.5"));
    EXPECT_EQ(e.text(), QStringLiteral("1.5"));
    EXPECT_EQ(e.parse(e.text()), std::nullopt);
    QTest::keyClicks(&e, QStringLiteral("006"));
    EXPECT_EQ(e.text(), QStringLiteral("1.500")) << "a fourth digit in a group is not taken";
    EXPECT_EQ(e.parse(e.text()), 1500.0);
}

TEST(PlantLocale, TheSettingNamesALocaleOrFallsBackToBrazilianPortuguese)
{
    struct Case
    {
        const char* setting;
        const char* locale;
    };
    for (const Case& c :
         {Case{"pt_BR", "pt_BR"}, Case{"en_US", "en_US"}, Case{" de_DE ", "de_DE"},
          Case{"pt_BR.UTF-8", "pt_BR"}, Case{"C", "C"}, Case{"", "pt_BR"}, Case{"nenhum", "pt_BR"}}) {
        EXPECT_EQ(platform::localeFromSetting(QString::fromLatin1(c.setting)).name().toStdString(), c.locale)
            << "setting \"" << c.setting << "\"";
    }
    EXPECT_EQ(platform::plantLocale().name(), QStringLiteral("pt_BR")) << "until the setting is read";
}

// A report's numbers without a format of their own are the plant's too.
TEST(PlantLocale, ReportFieldsWriteNumbersInThePlantsLocale)
{
    const Workstation w(QLocale::c());
    QTemporaryDir dir;
    platform::BandedReport report;
    report.detail().setHeight(8);
    report.detail().addField(QStringLiteral("PESO"), 10, 1, 60, platform::ReportFont{});
    report.setRows(
        {{{QStringLiteral("PESO"), QVariant(6217.657)}}, {{QStringLiteral("PESO"), QVariant(42.0)}}});
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("6217,657"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("42"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("6217.657"))) << text.toStdString();
}
