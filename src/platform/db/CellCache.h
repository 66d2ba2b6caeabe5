#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform {

// Values repeated down a result are built once: the local date and time of a stored date is worked out
// once per distinct value (each one costs a time-zone lookup in the C library), and a column's repeated
// texts share one string. Lives for one statement of a database session.
class CellCache
{
public:
    explicit CellCache(int columns) : m_texts(size_t(columns)) {}

    // 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' ('T' also separates), the forms dates are stored and sent in;
    // false for anything else.
    bool date(const char* s, int len, QDateTime& out)
    {
        auto digits = [&](int from, int count, int& value) {
            value = 0;
            for (int k = from; k < from + count; ++k) {
                if (s[k] < '0' || s[k] > '9') return false;
                value = value * 10 + (s[k] - '0');
            }
            return true;
        };
        int y, mo, d, h = 0, mi = 0, se = 0;
        if (len != 10 && len != 19) return false;
        if (s[4] != '-' || s[7] != '-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d))
            return false;
        if (len == 19) {
            if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' || !digits(11, 2, h) ||
                !digits(14, 2, mi) || !digits(17, 2, se))
                return false;
        }
        const qint64 key = ((((qint64(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + se;
        const auto it = m_dates.constFind(key);
        if (it != m_dates.cend()) {
            out = *it;
            return true;
        }
        const QDate date(y, mo, d);
        const QTime time(h, mi, se);
        if (!date.isValid() || !time.isValid()) return false;
        out = QDateTime(date, time);
        if (m_dates.size() >= kMostDates) m_dates.clear();
        m_dates.insert(key, out);
        return true;
    }

    // The text of a cell, shared with the column's earlier cells of the same bytes.
    QVariant text(int column, const char* s, int len)
    {
        Texts& t = m_texts[size_t(column)];
        if (t.off) return QString::fromUtf8(s, len);
        const auto it = t.seen.constFind(QByteArray::fromRawData(s, len));
        if (it != t.seen.cend()) {
            ++t.hits;
            return *it;
        }
        const QVariant value = QString::fromUtf8(s, len);
        // A column whose values seldom repeat (label numbers) is not worth the lookups.
        if (t.seen.size() >= kTrial && t.hits < t.seen.size()) {
            t.off = true;
            t.seen.clear();
        } else if (t.seen.size() < kMostTexts) {
            t.seen.insert(QByteArray(s, len), value);
        }
        return value;
    }

private:
    static constexpr qsizetype kMostDates = 65536;
    static constexpr qsizetype kTrial = 1024;
    static constexpr qsizetype kMostTexts = 16384;
    struct Texts
    {
        QHash<QByteArray, QVariant> seen;
        qsizetype hits = 0;
        bool off = false;
    };
    QHash<qint64, QDateTime> m_dates;
    std::vector<Texts> m_texts;
};

} // namespace platform
