#include <platform/sheet/SpreadsheetCells.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace platform::spreadsheet {

namespace {

// Julian day of 1899-12-30, day 0 of the 1900 date system from March 1900 on.
constexpr qint64 kSerialEpochJulianDay = 2415019;
constexpr qint64 kLastSerialDay = 2958465;           // 9999-12-31
constexpr double kMaxExactWhole = 999999999999999.0; // 15 digits

// The serial day of a date, or -1 when a sheet cannot show it. The 1900 date system counts a
// 29 February 1900 that never was, so the days of January and February 1900 sit one lower.
qint64 serialDay(const QDate& date)
{
    qint64 days = date.toJulianDay() - kSerialEpochJulianDay;
    if (days < 61) --days;
    return days >= 1 && days <= kLastSerialDay ? days : -1;
}

double dayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

Cell text(QString s)
{
    if (s.isEmpty()) return {};
    if (s.size() > kMaxTextLength) s.truncate(kMaxTextLength);
    return {CellKind::Text, 0, std::move(s)};
}

Cell whole(double v, const QVariant& value)
{
    if (std::fabs(v) > kMaxExactWhole) return text(value.toString());
    return {CellKind::Number, v, {}};
}

Cell dateTime(const QDate& date, const QTime& time)
{
    const bool midnight = !time.isValid() || time.msecsSinceStartOfDay() == 0;
    const qint64 day = date.isValid() ? serialDay(date) : -1;
    if (day < 0) {
        if (!date.isValid()) return {};
        return text(midnight ? date.toString(QStringLiteral("dd/MM/yyyy"))
                             : QDateTime(date, time).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
    if (midnight) return {CellKind::Date, double(day), {}};
    return {CellKind::DateTime, double(day) + dayFraction(time), {}};
}

} // namespace

Cell classify(const QVariant& value)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v)) return {};
        return {CellKind::Number, v, {}};
    }
    case QMetaType::LongLong:
        return whole(double(value.toLongLong()), value);
    case QMetaType::ULongLong:
        return whole(double(value.toULongLong()), value);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return {CellKind::Number, value.toDouble(), {}};
    case QMetaType::Bool:
        return {CellKind::Boolean, value.toBool() ? 1.0 : 0.0, {}};
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QByteArray:
        return text(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dateTime(dt.date(), dt.time()) : Cell{};
    }
    case QMetaType::QDate:
        return dateTime(value.toDate(), QTime());
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? Cell{CellKind::Time, dayFraction(t), {}} : Cell{};
    }
    default:
        return text(value.toString());
    }
}

QList<double> columnWidths(const QStringList& captions, const QList<QList<QVariant>>& rows)
{
    constexpr int kSampleRows = 200;
    QList<double> widths;
    widths.reserve(captions.size());
    for (const QString& caption : captions)
        widths << double(caption.size());
    const int sample = int(std::min<qsizetype>(rows.size(), kSampleRows));
    for (int r = 0; r < sample; ++r) {
        const QList<QVariant>& row = rows[r];
        for (int c = 0; c < int(std::min(row.size(), widths.size())); ++c) {
            const Cell cell = classify(row[c]);
            double w = 0;
            switch (cell.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
                w = QString::number(cell.number, 'g', 15).size();
                break;
            case CellKind::Boolean:
                w = 5;
                break;
            case CellKind::Text:
                w = cell.text.section(QLatin1Char('\n'), 0, 0).size();
                break;
            case CellKind::Date:
                w = 10;
                break;
            case CellKind::DateTime:
                w = 19;
                break;
            case CellKind::Time:
                w = 8;
                break;
            }
            widths[c] = std::max(widths[c], w);
        }
    }
    for (double& w : widths)
        w = std::clamp(w + 2, 8.0, 60.0);
    return widths;
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace platform::spreadsheet
