#include <platform/i18n/Formatting.h>

#include <QLocale>
#include <cmath>

namespace platform {

QString formatNumber(double value, const QString& mask)
{
    // Split the mask into literal text before, the numeric pattern, and literal text after.
    auto isPattern = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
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
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minInteger = int(integerPart.count(QLatin1Char('0')));
    const int maxDecimals = int(fractionPart.count(QLatin1Char('0')) + fractionPart.count(QLatin1Char('#')));
    const int minDecimals = int(fractionPart.count(QLatin1Char('0')));

    const QLocale locale;
    const double rounded =
        std::round(std::abs(value) * std::pow(10.0, maxDecimals)) / std::pow(10.0, maxDecimals);
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole == QStringLiteral("0") && minInteger == 0) whole.clear();
    while (whole.size() < minInteger)
        whole.prepend(QLatin1Char('0'));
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
    const bool negative = value < 0 && rounded != 0.0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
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
    case QMetaType::Float:
        if (mask.isEmpty()) return QLocale().toString(value.toDouble(), 'g', 15);
        return formatNumber(value.toDouble(), mask);
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (mask.isEmpty()) return value.toString();
        return formatNumber(value.toDouble(), mask);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDate(dt, dt.time() != QTime(0, 0));
    }
    default:
        return value.toString();
    }
}

} // namespace platform
