/*
 * Stores each column of a result in its own Store: one 32- or 64-bit number per row, a null
 * bitmap, and pools for texts, date-times and other variants that cells index into. A Builder
 * fills the stores one cell at a time, reusing text and date-time entries already seen in the same
 * column. finish() checks that every column has one cell per row, decides the kind of undeclared
 * columns from their values, and trims spare capacity. append() joins batches by shifting the
 * batch's pool entries past this set's, rows() makes a reordered copy, and set() makes in-memory
 * edits that add new pool entries.
 */
#include <platform/db/ResultSet.h>

#include <platform/core/Exception.h>

#include <bit>
#include <limits>

namespace platform {

namespace {

// What a cell holds. A column has one kind for all its cells unless it mixes them.
enum class Kind : quint8 { None, Integer, Float, Text, DateTime, Variant };

// Declared types map to their cell kind; Unknown maps to None, so the first non-null cell decides
// the column's kind.
Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return Kind::Integer;
    case FieldType::Float:
        return Kind::Float;
    case FieldType::Text:
        return Kind::Text;
    case FieldType::DateTime:
        return Kind::DateTime;
    default:
        return Kind::None;
    }
}

// None and Variant have no FieldType and come back as Unknown.
FieldType typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return FieldType::Integer;
    case Kind::Float:
        return FieldType::Float;
    case Kind::Text:
        return FieldType::Text;
    case Kind::DateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Unknown;
    }
}

// For example, 3000000000 fails this test and makes the column switch to 8-byte cells.
bool fitsNarrow(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

template <typename T> void trim(std::vector<T>& v)
{
    // Shrinks only when the slack is more than an eighth of the size plus 16. With size 800:
    // capacity 1000 is over 916 and shrinks, while capacity 900 is kept.
    if (v.capacity() > v.size() + v.size() / 8 + 16) v.shrink_to_fit();
}

} // namespace

struct ResultSet::Store
{
    Kind home = Kind::None; // the kind of every cell that is not null, unless the column is mixed
    // When true, cells live in wideCells and narrow is empty. A column holding floats is always
    // wide, because a double's bit pattern needs 64 bits.
    bool wide = false;
    bool mixed = false;
    std::vector<qint32> narrow; // one number per row: the value, or the entry in a pool
    std::vector<qint64> wideCells;
    std::vector<quint8> kinds;    // the kind of each row's cell, only in a column that mixes kinds
    std::vector<quint64> nulls;   // a bit per row; rows past the last word are not null
    QByteArray texts;             // the UTF-8 of every text entry, one after the other
    std::vector<qint64> textEnds; // where each text entry ends in `texts`
    std::vector<QDateTime> dates;
    std::vector<QVariant> others; // cells that are none of the kinds above (edits only)

    size_t size() const { return wide ? wideCells.size() : narrow.size(); }
    // The number in a cell: the value for an integer, the bit pattern for a float, and the pool
    // entry for a text, date-time or variant.
    qint64 payload(size_t row) const { return wide ? wideCells[row] : qint64(narrow[row]); }
    Kind kindAt(size_t row) const { return mixed ? Kind(kinds[row]) : home; }

    bool nullAt(size_t row) const
    {
        // Row 130 is bit 2 of word 2. Words never allocated read as not null.
        const size_t word = row / 64;
        return word < nulls.size() && (nulls[word] >> (row % 64)) & 1u;
    }
    void setNull(size_t row, bool on)
    {
        const size_t word = row / 64;
        // Clearing a bit past the allocated words needs no growth, since those rows already read
        // as not null.
        if (word >= nulls.size()) {
            if (!on) return;
            nulls.resize(word + 1, 0);
        }
        if (on)
            nulls[word] |= quint64(1) << (row % 64);
        else
            nulls[word] &= ~(quint64(1) << (row % 64));
    }

    void widen()
    {
        if (wide) return;
        // Copies every 32-bit cell, then frees narrow's memory entirely by swapping with an empty
        // vector, not just clearing it.
        wideCells.assign(narrow.begin(), narrow.end());
        std::vector<qint32>().swap(narrow);
        wide = true;
    }
    void push(qint64 value)
    {
        // The first value outside 32 bits widens the whole column, and the cells added before it
        // are copied over.
        if (!wide && !fitsNarrow(value)) widen();
        if (wide)
            wideCells.push_back(value);
        else
            narrow.push_back(qint32(value));
    }
    void put(size_t row, qint64 value)
    {
        if (!wide && !fitsNarrow(value)) widen();
        if (wide)
            wideCells[row] = value;
        else
            narrow[row] = qint32(value);
    }
    // Back to 4 bytes a cell when every number fits them.
    void narrowDown()
    {
        // All or nothing: a single value that does not fit keeps the whole column at 8 bytes a
        // cell.
        if (!wide) return;
        for (const qint64 v : wideCells)
            if (!fitsNarrow(v)) return;
        narrow.assign(wideCells.begin(), wideCells.end());
        std::vector<qint64>().swap(wideCells);
        wide = false;
    }
    // From here on each cell carries its own kind.
    void mix()
    {
        if (mixed) return;
        // Existing rows get the home kind. Null rows get it too, which does no harm because every
        // reader checks the null bit first.
        kinds.assign(size(), quint8(home));
        mixed = true;
    }
    void reserve(size_t rows)
    {
        if (wide)
            wideCells.reserve(rows);
        else
            narrow.reserve(rows);
    }

    // A cell of `kind` added at the end.
    void add(Kind kind, qint64 value)
    {
        if (!mixed && kind != home) {
            // A column with no kind yet (all cells null so far) adopts the new kind. Any other
            // kind change switches the column to a kind byte per cell.
            if (home == Kind::None && !hasValues())
                home = kind;
            else
                mix();
        }
        if (mixed) kinds.push_back(quint8(kind));
        push(value);
    }
    void addNull()
    {
        const size_t row = size();
        if (mixed) kinds.push_back(quint8(Kind::None));
        // A null still takes a payload slot, holding 0, so row numbers stay aligned across the
        // cells, kinds and null bits.
        push(0);
        setNull(row, true);
    }
    // Whether any cell so far is not null.
    bool hasValues() const
    {
        const size_t rows = size();
        for (size_t w = 0; w * 64 < rows; ++w) {
            // Each word is compared with a mask of only the rows it covers. With 70 rows, word 1
            // covers 6 rows and its mask is 0x3F. A missing word means its rows hold values.
            const size_t inWord = std::min<size_t>(64, rows - w * 64);
            const quint64 all = inWord == 64 ? ~quint64(0) : (quint64(1) << inWord) - 1;
            if (w >= nulls.size() || (nulls[w] & all) != all) return true;
        }
        return false;
    }

    qint64 addText(const char* s, qsizetype length)
    {
        // Entries are only appended here, never looked up, so equal texts get separate entries
        // unless the caller interns them.
        texts.append(s, length);
        textEnds.push_back(texts.size());
        // textEnds holds running end offsets, so entry n starts where entry n-1 ends and entry 0
        // starts at byte 0.
        return qint64(textEnds.size() - 1);
    }
    qint64 addText(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        return addText(utf8.constData(), utf8.size());
    }
    QByteArray textBytes(qint64 entry) const
    {
        const qint64 begin = entry == 0 ? 0 : textEnds[size_t(entry - 1)];
        // QByteArray::fromRawData does not copy, so the result is only valid while `texts` stays
        // unchanged.
        return QByteArray::fromRawData(texts.constData() + begin, textEnds[size_t(entry)] - begin);
    }
    QString textAt(qint64 entry) const
    {
        const qint64 begin = entry == 0 ? 0 : textEnds[size_t(entry - 1)];
        return QString::fromUtf8(texts.constData() + begin, textEnds[size_t(entry)] - begin);
    }

    QVariant value(size_t row) const
    {
        // Checked first because a nulled cell keeps its old payload and, in a mixed column, its
        // old kind byte.
        if (nullAt(row)) return {};
        const qint64 p = payload(row);
        switch (kindAt(row)) {
        case Kind::Integer:
            return QVariant(qlonglong(p));
        case Kind::Float:
            return QVariant(std::bit_cast<double>(p));
        case Kind::Text:
            return QVariant(textAt(p));
        case Kind::DateTime:
            return QVariant(dates[size_t(p)]);
        case Kind::Variant:
            return others[size_t(p)];
        default:
            return {};
        }
    }

    // Counts capacities rather than sizes, and counts only the inline size of each QDateTime and
    // QVariant.
    qint64 bytes() const
    {
        return qint64(sizeof(Store)) + qint64(narrow.capacity() * sizeof(qint32)) +
               qint64(wideCells.capacity() * sizeof(qint64)) + qint64(kinds.capacity()) +
               qint64(nulls.capacity() * sizeof(quint64)) + qint64(texts.capacity()) +
               qint64(textEnds.capacity() * sizeof(qint64)) + qint64(dates.capacity() * sizeof(QDateTime)) +
               qint64(others.capacity() * sizeof(QVariant));
    }

    void trimAll()
    {
        trim(narrow);
        trim(wideCells);
        trim(kinds);
        trim(nulls);
        trim(textEnds);
        trim(dates);
        texts.squeeze();
    }
};

ResultSet::ResultSet() = default;
ResultSet::~ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;

QVariant ResultSet::at(int row, int column) const
{
    // Neither index is checked: the row and column must be in range.
    return m_stores[size_t(column)].value(size_t(row));
}

bool ResultSet::isNull(int row, int column) const
{
    return m_stores[size_t(column)].nullAt(size_t(row));
}

void ResultSet::set(int row, int column, const QVariant& value)
{
    Store& s = m_stores[size_t(column)];
    const size_t r = size_t(row);
    // Only the null bit is set; the old payload stays in place but is no longer read.
    if (value.isNull()) {
        s.setNull(r, true);
        return;
    }
    // Any value type not matched below is kept whole in the `others` pool.
    Kind kind = Kind::Variant;
    qint64 p = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        kind = Kind::Integer;
        p = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        // A value above the largest qint64, such as 2^63, is kept as a variant rather than wrapped
        // to a negative integer.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
            kind = Kind::Integer;
            p = value.toLongLong();
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        kind = Kind::Float;
        p = std::bit_cast<qint64>(value.toDouble());
        break;
    case QMetaType::QString:
        kind = Kind::Text;
        // Every edit adds a new entry; the entry the cell used before stays in the pool.
        p = s.addText(value.toString());
        break;
    case QMetaType::QDateTime:
        kind = Kind::DateTime;
        s.dates.push_back(value.toDateTime());
        p = qint64(s.dates.size() - 1);
        break;
    default:
        break;
    }
    if (kind == Kind::Variant) {
        s.others.push_back(value);
        p = qint64(s.others.size() - 1);
    }
    // The same rule as Store::add: an empty column adopts this kind, and any other change of kind
    // makes the column mixed.
    if (!s.mixed && kind != s.home) {
        if (s.home == Kind::None && !s.hasValues())
            s.home = kind;
        else
            s.mix();
    }
    if (s.mixed) s.kinds[r] = quint8(kind);
    s.put(r, p);
    s.setNull(r, false);
    // A column of undeclared type takes its type from the home kind once it has one, as long as it
    // is not mixed.
    if (columns[size_t(column)].type == FieldType::Unknown && !s.mixed)
        columns[size_t(column)].type = typeOf(s.home);
}

void ResultSet::append(ResultSet&& more)
{
    // An empty batch adds nothing, not even its rowsAffected.
    if (more.columns.empty() && more.m_rows == 0) return;
    if (columns.empty() && m_rows == 0) {
        const qint64 affected = rowsAffected;
        *this = std::move(more);
        rowsAffected += affected;
        return;
    }
    // A batch must have the same number of columns; otherwise this raises before any column is
    // touched.
    if (more.columns.size() != columns.size())
        throw Exception(QStringLiteral("Lote de linhas com %1 colunas onde se esperavam %2.")
                            .arg(more.columns.size())
                            .arg(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c) {
        Store& a = m_stores[c];
        Store& b = more.m_stores[c];
        // True when the column has no kind yet, meaning every cell so far is null.
        const bool aEmpty = a.home == Kind::None && !a.mixed;
        const bool bEmpty = b.home == Kind::None && !b.mixed;
        if (aEmpty && !bEmpty) {
            // Every cell so far is null: the column takes the kind the batch found.
            a.home = b.home;
            if (columns[c].type == FieldType::Unknown) columns[c].type = more.columns[c].type;
        }
        // Different kinds on the two sides make this column carry a kind byte per cell before any
        // row is copied.
        if (!bEmpty && (b.mixed || b.home != a.home)) a.mix();
        // A wide batch widens this column first, so no batch value is cut to 32 bits.
        if (b.wide) a.widen();

        // The batch's pool entries are shifted by these bases. If this column holds 10 texts,
        // batch text entry 3 becomes entry 13, and each text end moves by byteBase.
        const qint64 textBase = qint64(a.textEnds.size());
        const qint64 dateBase = qint64(a.dates.size());
        const qint64 otherBase = qint64(a.others.size());
        const qint64 byteBase = a.texts.size();
        a.texts.append(b.texts);
        a.textEnds.reserve(a.textEnds.size() + b.textEnds.size());
        for (const qint64 end : b.textEnds)
            a.textEnds.push_back(byteBase + end);
        a.dates.insert(a.dates.end(), b.dates.begin(), b.dates.end());
        a.others.insert(a.others.end(), std::make_move_iterator(b.others.begin()),
                        std::make_move_iterator(b.others.end()));

        const size_t base = a.size();
        const size_t rows = size_t(more.m_rows);
        a.reserve(base + rows);
        if (a.mixed) a.kinds.reserve(base + rows);
        for (size_t r = 0; r < rows; ++r) {
            const Kind k = b.kindAt(r);
            qint64 p = b.payload(r);
            const bool isNull = b.nullAt(r);
            // Null payloads are not shifted; they are stored as 0 below.
            if (!isNull) {
                if (k == Kind::Text)
                    p += textBase;
                else if (k == Kind::DateTime)
                    p += dateBase;
                else if (k == Kind::Variant)
                    p += otherBase;
            }
            // kindAt gives the batch's home kind when the batch is not mixed, so every copied row
            // gets an explicit kind byte.
            if (a.mixed) a.kinds.push_back(quint8(isNull ? Kind::None : k));
            a.push(isNull ? 0 : p);
            if (isNull) a.setNull(base + r, true);
        }
        // Each batch column is freed as soon as it has been copied, which keeps peak memory near
        // one copy of the batch.
        b = Store();
    }
    m_rows += more.m_rows;
    rowsAffected += more.rowsAffected;
    more = ResultSet();
}

ResultSet ResultSet::rows(const std::vector<int>& order) const
{
    ResultSet out;
    out.columns = columns;
    out.rowsAffected = rowsAffected;
    // Indexes in `order` are not checked, and nothing stops a row from appearing twice.
    out.m_rows = int(order.size());
    out.m_stores.reserve(m_stores.size());
    for (const Store& a : m_stores) {
        Store b;
        b.home = a.home;
        b.wide = a.wide;
        b.mixed = a.mixed;
        // The pools stay as they are (shared or copied once): the cells keep pointing at their entries.
        b.texts = a.texts;
        // The pools are copied whole, including entries no chosen row points at.
        b.textEnds = a.textEnds;
        b.dates = a.dates;
        b.others = a.others;
        if (a.wide) {
            b.wideCells.reserve(order.size());
            for (const int r : order)
                b.wideCells.push_back(a.wideCells[size_t(r)]);
        } else {
            b.narrow.reserve(order.size());
            for (const int r : order)
                b.narrow.push_back(a.narrow[size_t(r)]);
        }
        if (a.mixed) {
            b.kinds.reserve(order.size());
            for (const int r : order)
                b.kinds.push_back(a.kinds[size_t(r)]);
        }
        // Only the chosen rows that are null set a bit; all other rows read as not null by
        // default.
        for (size_t i = 0; i < order.size(); ++i)
            if (a.nullAt(size_t(order[i]))) b.setNull(i, true);
        out.m_stores.push_back(std::move(b));
    }
    return out;
}

qint64 ResultSet::bytes() const
{
    // Column names are counted at 2 bytes per character of QString capacity.
    qint64 total = qint64(sizeof(ResultSet));
    for (const Store& s : m_stores)
        total += s.bytes();
    for (const Column& c : columns)
        total += qint64(sizeof(Column)) + c.name.capacity() * 2;
    return total;
}

// ----- building --------------------------------------------------------------------------------------

// Values repeated down a column are stored once: each distinct date-time is worked out once (each one costs
// a time-zone lookup in the C library) and each distinct text is kept once. Lives while the rows are read.
struct ResultSet::Builder::Interning
{
    // Once 1024 distinct texts have been seen, interning goes on only if the repeat hits are at
    // least as many.
    static constexpr qsizetype kTrial = 1024;
    // At most 16384 texts are remembered. Texts after that are still stored, but later repeats of
    // them are not recognised.
    static constexpr qsizetype kMostTexts = 16384;

    // Keys own copies of their bytes, made at insertion, because the engine's buffers passed to
    // text() are not kept.
    QHash<QByteArray, qint64> texts;
    qsizetype hits = 0;
    bool textsOff = false;
    QHash<qint64, qint64> dates; // by 'YYYYMMDDHHMMSS' as a number: the entry in the column's dates
};

namespace {

// When this many date keys are held, the lookup map is emptied and starts afresh.
constexpr qsizetype kMostDatesSeen = 65536;

// The digits of a stored date as one number 'YYYYMMDDHHMMSS', with the date and time it stands for.
bool parseDate(const char* s, int len, qint64& key, QDate& date, QTime& time)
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
    // Only the two stored forms are accepted, of length 10 or 19. A date alone gets time 00:00:00,
    // so its key ends in six zeros.
    if (len != 10 && len != 19) return false;
    if (s[4] != '-' || s[7] != '-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d)) return false;
    if (len == 19) {
        if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' || !digits(11, 2, h) ||
            !digits(14, 2, mi) || !digits(17, 2, se))
            return false;
    }
    key = ((((qint64(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + se;
    date = QDate(y, mo, d);
    time = QTime(h, mi, se);
    // Digits that form no calendar date or clock time, such as month 13, are rejected by QDate and
    // QTime validity.
    return date.isValid() && time.isValid();
}

// The entry of a stored date in a column's dates, added when new.
bool internDate(const char* s, int len, QHash<qint64, qint64>& seen, std::vector<QDateTime>& dates,
                qint64& entry)
{
    qint64 key;
    QDate date;
    QTime time;
    if (!parseDate(s, len, key, date, time)) return false;
    const auto it = seen.constFind(key);
    // A key already seen reuses its entry, so no new QDateTime is built.
    if (it != seen.cend()) {
        entry = *it;
        return true;
    }
    dates.emplace_back(date, time);
    entry = qint64(dates.size() - 1);
    // Bounded: a column of ever new date-times keeps its pool, only the lookups start afresh.
    if (seen.size() >= kMostDatesSeen) seen.clear();
    seen.insert(key, entry);
    return true;
}

} // namespace

ResultSet::Builder::Builder(std::vector<Column> columns, int expectedRows) : m_interning(columns.size())
{
    m_rs.m_stores.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        Store& s = m_rs.m_stores[c];
        // Undeclared columns start with kind None; float columns start wide because they store the
        // bits of doubles.
        s.home = kindOf(columns[c].type);
        s.wide = s.home == Kind::Float;
        if (expectedRows > 0) s.reserve(size_t(expectedRows));
    }
    m_rs.columns = std::move(columns);
}

ResultSet::Builder::~Builder() = default;

void ResultSet::Builder::null(int column)
{
    m_rs.m_stores[size_t(column)].addNull();
}

void ResultSet::Builder::integer(int column, qint64 value)
{
    m_rs.m_stores[size_t(column)].add(Kind::Integer, value);
}

void ResultSet::Builder::real(int column, double value)
{
    Store& s = m_rs.m_stores[size_t(column)];
    // Widens before adding, since the double's bit pattern is a full 64-bit number.
    s.widen();
    s.add(Kind::Float, std::bit_cast<qint64>(value));
}

void ResultSet::Builder::text(int column, const char* utf8, int length)
{
    Store& s = m_rs.m_stores[size_t(column)];
    Interning& t = m_interning[size_t(column)];
    // Once interning is off for a column, every text is stored as a new entry without a lookup.
    if (t.textsOff) {
        s.add(Kind::Text, s.addText(utf8, length));
        return;
    }
    // Looks up the engine's bytes through fromRawData, so no copy is made on a hit.
    const auto it = t.texts.constFind(QByteArray::fromRawData(utf8, length));
    if (it != t.texts.cend()) {
        ++t.hits;
        s.add(Kind::Text, *it);
        return;
    }
    const qint64 entry = s.addText(utf8, length);
    // A column whose values seldom repeat (label numbers) is not worth the lookups.
    if (t.texts.size() >= Interning::kTrial && t.hits < t.texts.size()) {
        t.textsOff = true;
        t.texts.clear();
    } else if (t.texts.size() < Interning::kMostTexts) {
        t.texts.insert(QByteArray(utf8, length), entry);
    }
    s.add(Kind::Text, entry);
}

bool ResultSet::Builder::date(int column, const char* s, int length)
{
    Store& st = m_rs.m_stores[size_t(column)];
    qint64 entry;
    // On false nothing is added for the cell, so the caller must store it another way to keep the
    // row complete.
    if (!internDate(s, length, m_interning[size_t(column)].dates, st.dates, entry)) return false;
    st.add(Kind::DateTime, entry);
    return true;
}

void ResultSet::Builder::dateTime(int column, const QDateTime& value)
{
    Store& s = m_rs.m_stores[size_t(column)];
    // Date-times given as values are not interned: each call adds its own pool entry.
    s.dates.push_back(value);
    s.add(Kind::DateTime, qint64(s.dates.size() - 1));
}

void ResultSet::Builder::endRow()
{
    // Only counts the row; the number of cells in each column is checked in finish().
    ++m_rs.m_rows;
}

ResultSet ResultSet::Builder::finish(qint64 rowsAffected)
{
    for (size_t c = 0; c < m_rs.columns.size(); ++c) {
        Store& s = m_rs.m_stores[c];
        // A column with missing or extra cells fails here, naming that column.
        if (size_t(s.size()) != size_t(m_rs.m_rows))
            throw Exception(QStringLiteral("Linha incompleta na coluna %1.").arg(m_rs.columns[c].name));
        Column& column = m_rs.columns[c];
        if (column.type == FieldType::Unknown) settle(c);
        s.trimAll();
    }
    m_rs.rowsAffected = rowsAffected;
    // The builder's set is moved out below, so the builder must not be used afterwards.
    m_interning.clear();
    return std::move(m_rs);
}

// A column computed by an expression carries no declared type: its values decide it, so that a column
// mixing whole and fractional numbers is a float column, and stored-date text is a date.
void ResultSet::Builder::settle(size_t column)
{
    Store& s = m_rs.m_stores[column];
    const size_t rows = s.size();
    bool anyInt = false, anyFloat = false, anyText = false;
    // A column that is not mixed has one kind, its home, for all its non-null cells.
    if (!s.mixed) {
        anyInt = s.home == Kind::Integer;
        anyFloat = s.home == Kind::Float;
        anyText = s.home == Kind::Text;
    } else {
        for (size_t r = 0; r < rows; ++r) {
            if (s.nullAt(r)) continue;
            switch (Kind(s.kinds[r])) {
            case Kind::Integer:
                anyInt = true;
                break;
            case Kind::Float:
                anyFloat = true;
                break;
            // Texts, date-times and variants all count as text here.
            default:
                anyText = true;
            }
        }
    }
    Kind kind = Kind::None;
    if (anyText) {
        // Dates only when every text is one, and no number stands beside them.
        std::vector<qint64> dateOf;
        // Every text entry is parsed, whether or not a row uses it, and the loop stops at the
        // first one that is not a date.
        bool allDates = !anyInt && !anyFloat;
        if (allDates) {
            QHash<qint64, qint64> seen;
            std::vector<QDateTime> dates;
            dateOf.resize(s.textEnds.size());
            for (size_t e = 0; e < s.textEnds.size() && allDates; ++e) {
                const QByteArray b = s.textBytes(qint64(e));
                allDates = internDate(b.constData(), int(b.size()), seen, dates, dateOf[e]);
            }
            if (allDates) {
                for (size_t r = 0; r < rows; ++r)
                    if (!s.nullAt(r)) s.put(r, dateOf[size_t(s.payload(r))]);
                s.dates = std::move(dates);
                // The texts are no longer needed once every cell points at a date-time.
                s.texts = QByteArray();
                std::vector<qint64>().swap(s.textEnds);
                kind = Kind::DateTime;
            }
        }
        if (!allDates) {
            if (s.mixed) {
                for (size_t r = 0; r < rows; ++r) {
                    if (s.nullAt(r)) continue;
                    const Kind k = Kind(s.kinds[r]);
                    if (k == Kind::Integer)
                        s.put(r, s.addText(QVariant(qlonglong(s.payload(r))).toString()));
                    else if (k == Kind::Float)
                        s.put(r, s.addText(QVariant(std::bit_cast<double>(s.payload(r))).toString()));
                }
            }
            kind = Kind::Text;
        }
    } else if (anyFloat) {
        if (s.mixed) {
            // Widened first because a double's bits need 64; integer cells then become double bit
            // patterns, so 3 becomes 3.0.
            s.widen();
            for (size_t r = 0; r < rows; ++r)
                if (!s.nullAt(r) && Kind(s.kinds[r]) == Kind::Integer)
                    s.put(r, std::bit_cast<qint64>(double(s.payload(r))));
        }
        kind = Kind::Float;
    } else if (anyInt) {
        kind = Kind::Integer;
    }
    // Every branch leaves the column with a single kind, so the per-cell kind bytes are dropped.
    std::vector<quint8>().swap(s.kinds);
    s.mixed = false;
    s.home = kind;
    // Text and date-time cells hold only pool entries, so the column can usually go back to 4
    // bytes a cell.
    if (kind == Kind::Text || kind == Kind::DateTime) s.narrowDown();
    // A column whose cells are all null settles to Unknown.
    m_rs.columns[column].type = typeOf(kind);
}

} // namespace platform
