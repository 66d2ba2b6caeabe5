#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace platform {

// The locale every number the operator sees or types is written in: the plant's, an installation
// setting, never the workstation's. A workstation left in the C locale would otherwise show a weight of
// six tonnes as "6,217.657", which a Brazilian reads as six kilograms. Brazilian Portuguese until set.
const QLocale& plantLocale();
void setPlantLocale(const QLocale& locale);
// The locale a setting names ("pt_BR", "en_US", "C"); a name no locale answers to gives Brazilian
// Portuguese, so that a slip in the settings never turns the plant's decimal comma into a point.
QLocale localeFromSetting(const QString& name);

// Number masks in the classic form: '0' a required digit, '#' an optional one, ',' anywhere in the
// integer part turns on thousands grouping, '.' the decimal point; any other character is literal
// text ("Total:,0"). Separators are the plant locale's: "###,###,##0.00" shows zero as "0,00" where
// the decimal separator is a comma.
QString formatNumber(double value, const QString& mask);

// Dates as the module shows them: "dd/mm/yyyy", with the time when `withTime`, in every locale.
QString formatDate(const QDateTime& value, bool withTime = false);

// A cell value as text for display: numbers in the mask, or without a mask plainly (whole numbers as
// their digits, fractions with the plant's decimal separator and no grouping), dates by formatDate
// (with the time unless it is midnight), texts as they are.
QString formatValue(const QVariant& value, const QString& mask = {});

// A number as the operator types it under the plant locale's separators: ASCII digits, the group
// separator in the integer part when `grouping` (each group after the first of three digits), the decimal
// separator when `maxDecimals` > 0 and at most that many digits after it, and a leading minus sign.
// Nothing else: the locale's own parser would also take "inf", "nan" and exponents, which no operator
// means as a number.
struct NumberReading
{
    enum State {
        Number,     // a number: `value`
        Empty,      // nothing, or a sign or a decimal separator alone: a number not begun, read as zero
        Incomplete, // a group still short of its three digits: more may be typed, but it is no number yet
        Invalid,    // a character or a digit no number of the mask can hold
    };
    State state = Invalid;
    double value = 0;
    bool negative = false;
};
NumberReading readNumber(const QString& text, int maxDecimals, bool grouping);

} // namespace platform
