/*
 * Formats numbers, dates and cell values for display and reads typed numbers back, all under one
 * process-wide locale that setPlantLocale replaces and every function reads at call time.
 * formatValue picks by the variant's type between formatNumber, formatDate and plain text.
 * formatNumber splits a mask into literal prefix, pattern and suffix, rounds to the pattern's
 * decimals and inserts the locale's separators itself. readNumber walks the typed text one
 * character at a time, checks where group and decimal separators stand, and hands a digit string
 * to the C locale's parser.
 */
#include <platform/i18n/Formatting.h>

#include <QLocale>
#include <cmath>

namespace platform {

namespace {
// The function-local static is built on first use, so a setPlantLocale made before any formatting
// still reaches every later call.
QLocale& plant()
{
    static QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
} // namespace

const QLocale& plantLocale()
{
    return plant();
}

void setPlantLocale(const QLocale& locale)
{
    plant() = locale;
}

QLocale localeFromSetting(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0 ||
        n.compare(QStringLiteral("POSIX"), Qt::CaseInsensitive) == 0)
        return QLocale::c();
    // QLocale answers an unknown name with the C locale.
    const QLocale locale(n);
    // An empty or unknown name falls back to Brazilian Portuguese rather than C; only an explicit
    // "C" or "POSIX" yields the C locale.
    if (n.isEmpty() || locale.language() == QLocale::C) return QLocale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

QString formatNumber(double value, const QString& mask)
{
    // Split the mask into literal text before, the numeric pattern, and literal text after.
    auto isPattern = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    // Example: "Total: ###,##0.00 kg" gives prefix "Total: ", pattern "###,##0.00" and suffix "
    // kg"; only the first run of pattern characters counts, so later '0' or ',' characters stay
    // literal.
    qsizetype first = 0;
    while (first < mask.size() && !isPattern(mask.at(first)))
        ++first;
    qsizetype last = first;
    while (last < mask.size() && isPattern(mask.at(last)))
        ++last;
    const QString prefix = mask.left(first);
    const QString pattern = mask.mid(first, last - first);
    const QString suffix = mask.mid(last);

    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const QString fractionPart = point < 0 ? QString() : pattern.mid(point + 1);
    // Only a ',' before the '.' turns grouping on; one in the fraction part has no effect.
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minInteger = int(integerPart.count(QLatin1Char('0')));
    const int maxDecimals = int(fractionPart.count(QLatin1Char('0')) + fractionPart.count(QLatin1Char('#')));
    const int minDecimals = int(fractionPart.count(QLatin1Char('0')));

    const QLocale& locale = plantLocale();
    // The absolute value is rounded so the sign is added later: with "0.00", -3.14159 becomes 3.14
    // here.
    const double rounded =
        std::round(std::abs(value) * std::pow(10.0, maxDecimals)) / std::pow(10.0, maxDecimals);
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Trailing zeros are dropped only down to the count of '0's: with "0.0#", 3.1 gives digits
    // "3.10" and the fraction shrinks to "1", shown as "3,1" in pt_BR.
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // With no '0' in the integer part, a zero whole part vanishes: "#.00" shows 0.5 as ",50" in
    // pt_BR.
    if (whole == QStringLiteral("0") && minInteger == 0) whole.clear();
    while (whole.size() < minInteger)
        whole.prepend(QLatin1Char('0'));
    // Example: "1234567" gets a separator before indexes 1 and 4, where the digits left are a
    // multiple of three, giving "1.234.567" in pt_BR.
    if (grouping && whole.size() > 3) {
        QString grouped;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped += locale.groupSeparator();
            grouped += whole.at(i);
        }
        whole = grouped;
    }
    QString number = whole;
    if (!fraction.isEmpty()) number += locale.decimalPoint() + fraction;
    // The sign is dropped when the value rounds to zero, so -0.001 under "0.00" shows "0,00", not
    // "-0,00".
    const bool negative = value < 0 && rounded != 0.0;
    return prefix + (negative ? locale.negativeSign() : QString()) + number + suffix;
}

QString formatDate(const QDateTime& value, bool withTime)
{
    if (!value.isValid()) return {};
    return value.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
}

QString formatValue(const QVariant& value, const QString& mask)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!mask.isEmpty()) return formatNumber(d, mask);
        // A code the database hands over as a floating number shows as the same code held as an integer.
        if (d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        QLocale plain = plantLocale();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(d, 'g', 15);
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (mask.isEmpty()) return value.toString();
        return formatNumber(value.toDouble(), mask);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDate(dt, dt.time() != QTime(0, 0));
    }
    case QMetaType::QDate:
        return formatDate(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value.toString();
    }
}

NumberReading readNumber(const QString& text, int maxDecimals, bool grouping)
{
    const QLocale& locale = plantLocale();
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    NumberReading r;
    QStringView t(text);
    // A sign is accepted only at the start: the locale's own minus sign first, then an ASCII '-'.
    if (t.startsWith(locale.negativeSign())) {
        r.negative = true;
        t = t.mid(locale.negativeSign().size());
    } else if (t.startsWith(QLatin1Char('-'))) {
        r.negative = true;
        t = t.mid(1);
    }
    QString digits;
    int decimals = -1;    // digits after the decimal separator; -1 before it
    int groupDigits = -1; // digits since the last group separator; -1 before the first
    int firstGroup = 0;   // digits before the first group separator
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            if (decimals >= 0)
                ++decimals;
            else if (groupDigits >= 0)
                ++groupDigits;
            else
                ++firstGroup;
            // A fourth digit after a group separator, or more fraction digits than maxDecimals
            // allows, makes the text Invalid.
            if (groupDigits > 3 || decimals > maxDecimals) return {};
        } else if (grouping && decimals < 0 && t.mid(i).startsWith(group)) {
            // A separator groups three digits behind it: one put anywhere else is no number's.
            if (firstGroup == 0 || firstGroup > 3 || (groupDigits >= 0 && groupDigits != 3)) return {};
            // The group count restarts, and i skips the rest of a separator longer than one
            // character.
            groupDigits = 0;
            i += group.size() - 1;
        } else if (maxDecimals > 0 && decimals < 0 && t.mid(i).startsWith(point)) {
            // In pt_BR "1.23,5" is Invalid: the ',' arrives when the last group holds two digits.
            if (groupDigits >= 0 && groupDigits != 3) return {};
            digits += QLatin1Char('.');
            decimals = 0;
            i += point.size() - 1;
        } else {
            return {};
        }
    }
    // In pt_BR "1.23" is Incomplete because one more digit would make "1.234"; "1.2345" is already
    // Invalid at its fourth group digit.
    if (groupDigits >= 0 && groupDigits < 3 && decimals < 0)
        return {NumberReading::Incomplete, 0, r.negative};
    // A lone sign or decimal separator is Empty and still carries the sign.
    if (digits.isEmpty() || digits == QStringLiteral(".")) return {NumberReading::Empty, 0, r.negative};
    bool ok = false;
    // digits holds only ASCII digits and at most one '.', so the C locale reads it the same way
    // whatever the plant locale is.
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value)) return {};
    return {NumberReading::Number, r.negative ? -value : value, r.negative};
}

} // namespace platform
