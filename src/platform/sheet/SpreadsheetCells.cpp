/*
 * Turns the grid's values into spreadsheet cells and their sizes, formats and names, for both the
 * XLSX and the XLS writer. classify is the core: columnWidths samples rows through it, and the
 * writers call it on every cell, so both formats agree on what a value becomes. numberFormat
 * rebuilds a display mask section by section through formatSection, and sheetName and writeFailure
 * shape the tab name and the error text. Nothing here holds state between calls.
 */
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
    // Example: 1900-03-01 gives 61 and stays 61, while 1900-01-01 gives 2 and drops to 1;
    // 1899-12-31 drops to 0 and falls out of range.
    qint64 days = date.toJulianDay() - kSerialEpochJulianDay;
    if (days < 61) --days;
    return days >= 1 && days <= kLastSerialDay ? days : -1;
}

double dayFraction(const QTime& time)
{
    // Example: 12:00:00 is 43,200,000 ms, so 0.5 of a day.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

Cell text(QString s)
{
    // An empty text is a blank cell, so no empty shared string is written.
    if (s.isEmpty()) return {};
    if (s.size() > kMaxTextLength) s.truncate(kMaxTextLength);
    return {CellKind::Text, 0, std::move(s)};
}

Cell whole(double v, const QVariant& value)
{
    // Example: 1234567890123456 has 16 digits and goes out as the text "1234567890123456", not as
    // a rounded number.
    if (std::fabs(v) > kMaxExactWhole) return text(value.toString());
    return {CellKind::Number, v, {}};
}

Cell dateTime(const QDate& date, const QTime& time)
{
    // A midnight time, or none, makes a plain date, so a QDateTime at 00:00:00 shows without a
    // time part.
    const bool midnight = !time.isValid() || time.msecsSinceStartOfDay() == 0;
    const qint64 day = date.isValid() ? serialDay(date) : -1;
    if (day < 0) {
        // An invalid date gives a blank; a valid one the sheet cannot count gives a text.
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
        // NaN and infinities have no cell form.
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
        // These types skip the 15-digit check that 64-bit values go through in whole.
        return {CellKind::Number, value.toDouble(), {}};
    case QMetaType::Bool:
        return {CellKind::Boolean, value.toBool() ? 1.0 : 0.0, {}};
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QByteArray:
        return text(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // An invalid QDateTime would otherwise give a dateTime call with an invalid date, which
        // also ends blank; here it is caught at once.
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
    // Only the first rows are measured, so a large grid costs the same as a small one; a wide
    // value further down does not widen its column.
    constexpr int kSampleRows = 200;
    QList<double> widths;
    widths.reserve(captions.size());
    for (const QString& caption : captions)
        widths << double(caption.size());
    const int sample = int(std::min<qsizetype>(rows.size(), kSampleRows));
    for (int r = 0; r < sample; ++r) {
        const QList<QVariant>& row = rows[r];
        // Cells beyond the captions are ignored, as the writers ignore them.
        for (int c = 0; c < int(std::min(row.size(), widths.size())); ++c) {
            const Cell cell = classify(row[c]);
            double w = 0;
            switch (cell.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
                // Up to 15 significant digits, matching what the sheet keeps: 0.1 counts 3
                // characters.
                w = QString::number(cell.number, 'g', 15).size();
                break;
            case CellKind::Boolean:
                w = 5;
                break;
            case CellKind::Text:
                // Only the first line of a multi-line text counts, since that is what the cell
                // shows first.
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

namespace {

// One section of a mask. Digit placeholders before the decimal point are rebuilt: the thousands flag
// (a comma anywhere among them, or before them as in ",0.000") becomes a comma between placeholders,
// since a spreadsheet reads a comma elsewhere as a literal or as a division by a thousand.
bool formatSection(const QString& mask, QString& out)
{
    // `placeholders` counts integer digit places and `firstZero` the place of the first "0" among
    // them; from both comes how many digits are always shown.
    QString prefix, suffix, decimals, exponent;
    int placeholders = 0, firstZero = -1;
    bool thousands = false, point = false, digitsSeen = false;
    // Literal texts are quoted whole, since a spreadsheet gives meaning to many single characters ("%"
    // multiplies by a hundred); a double quote inside one is escaped on its own.
    auto literal = [&](const QString& text) { (digitsSeen ? suffix : prefix) += text; };
    auto quoted = [](const QString& text) {
        if (text.isEmpty()) return QString();
        // A text with a double quote is escaped character by character instead of quoted.
        if (!text.contains(QLatin1Char('"'))) return QLatin1Char('"') + text + QLatin1Char('"');
        QString escaped;
        for (const QChar c : text)
            escaped += QLatin1Char('\\') + c;
        return escaped;
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = mask.indexOf(c, i + 1);
            if (end < 0) return false;
            if (end > i + 1) literal(mask.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            // Digits after a literal suffix or an exponent cannot be placed and fail the mask.
            if (!suffix.isEmpty() || !exponent.isEmpty()) return false;
            digitsSeen = true;
            if (point) {
                decimals += c;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0) firstZero = placeholders;
                ++placeholders;
            }
        } else if (c == QLatin1Char(',') && !point && suffix.isEmpty()) {
            thousands = true;
        } else if (c == QLatin1Char('.') && !point && suffix.isEmpty()) {
            point = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && digitsSeen && exponent.isEmpty() &&
                   i + 1 < mask.size() &&
                   (mask.at(i + 1) == QLatin1Char('+') || mask.at(i + 1) == QLatin1Char('-'))) {
            exponent = QStringLiteral("E") + mask.at(i + 1);
            ++i;
            while (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('0')) {
                exponent += QLatin1Char('0');
                ++i;
            }
            // "E+" with no zeros after it still gets one exponent digit.
            if (exponent.size() == 2) exponent += QLatin1Char('0');
        } else if (c.isSpace() || c.isPrint()) {
            literal(QString(c));
        } else {
            return false;
        }
    }
    // Trace of "###,###,##0.000": 9 placeholders, first zero at place 8, so least is 1; width is
    // 4, built right to left as "0", "#0", "##0", "#,##0", giving "#,##0.000".
    const int least = firstZero < 0 ? 0 : placeholders - firstZero;
    QString whole;
    if (thousands) {
        const int width = std::max(4, least);
        for (int i = 0; i < width; ++i) {
            if (i > 0 && i % 3 == 0) whole.prepend(QLatin1Char(','));
            whole.prepend(i < least ? QLatin1Char('0') : QLatin1Char('#'));
        }
    } else if (digitsSeen) {
        // Without a zero placeholder, "#" keeps the digits but shows nothing for zero.
        whole = least ? QString(least, QLatin1Char('0')) : QStringLiteral("#");
    }
    out = quoted(prefix) + whole + (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals) + exponent +
          quoted(suffix);
    return true;
}

} // namespace

QString numberFormat(const QString& mask)
{
    if (mask.trimmed().isEmpty()) return {};
    // Sections are split outside quoted texts.
    QStringList sections(QString{});
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    // A sheet format has at most positive, negative and zero sections.
    if (sections.size() > 3) return {};
    QStringList formats;
    for (const QString& section : std::as_const(sections)) {
        QString format;
        // One unreadable section makes the whole mask general.
        if (!formatSection(section, format)) return {};
        formats << format;
    }
    // An empty section stands for the first one, as on the grid: the negative one with its minus sign.
    if (formats.constFirst().isEmpty()) return {};
    // Example: "0.00;" gives "0.00;-0.00", since the second section of a sheet format shows
    // negatives without their minus sign.
    if (formats.size() > 1 && formats[1].isEmpty()) formats[1] = QLatin1Char('-') + formats.constFirst();
    if (formats.size() > 2 && formats[2].isEmpty()) formats[2] = formats.constFirst();
    return formats.join(QLatin1Char(';'));
}

QString sheetName(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString s;
    s.reserve(name.size());
    for (const QChar c : name)
        s += forbidden.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    // Repeats until nothing changes: removing an apostrophe can bare blanks, as in " ' a ' ",
    // which ends as "a".
    for (;;) {
        const QString before = s;
        s = s.trimmed();
        while (s.startsWith(QLatin1Char('\'')))
            s.remove(0, 1);
        while (s.endsWith(QLatin1Char('\'')))
            s.chop(1);
        if (s == before) break;
    }
    constexpr int kMaxSheetName = 31;
    if (s.size() > kMaxSheetName) {
        // A cut at index 30 would split a surrogate pair, so the name keeps one character less.
        s.truncate(s.at(kMaxSheetName - 1).isHighSurrogate() ? kMaxSheetName - 1 : kMaxSheetName);
        s = s.trimmed();
        // The cut can leave blanks or an apostrophe at the end; the start was already cleaned.
        while (s.endsWith(QLatin1Char('\'')))
            s.chop(1);
    }
    return s.isEmpty() ? QStringLiteral("Plan1") : s;
}

QString writeFailure(const QString& path, const QString& reason)
{
    // The reason is passed without its own full stop, which this text adds.
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace platform::spreadsheet
