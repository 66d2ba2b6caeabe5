#include <platform/sheet/XlsWriter.h>

#include <platform/sheet/SpreadsheetCells.h>

#include <QHash>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::xls {

namespace {

using spreadsheet::Cell;
using spreadsheet::CellKind;

// Record types of the workbook stream.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDate1904 = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBoolErr = 0x0205,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kDefColWidth = 0x0055,
    kAutoFilterInfo = 0x009D,
    kPane = 0x0041,
    kSelection = 0x001D,
};

// A record body holds at most this many bytes; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;

// Cell styles. The first 15 entries are the style records every workbook carries, the 16th the default
// cell style; ours follow, then one for each number format of the columns' masks.
enum : quint16 { kXfDefault = 15, kXfHeader, kXfDate, kXfDateTime, kXfTime, kXfCount };
// Number formats of our own start where the built-in ones end; the columns' formats follow ours.
enum : quint16 { kFmtDate = 164, kFmtDateTime, kFmtTime, kFmtColumns };
// Font index 4 does not exist in BIFF: the fifth FONT record is font 5.
constexpr quint16 kFontBold = 5;

class Stream
{
public:
    QByteArray data;

    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v), char(v >> 8)};
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        data.append(b, 4);
    }

    // Records of known size are written whole; the others are opened and closed, which fills in the size.
    void begin(quint16 type)
    {
        m_open = data.size();
        u16(type);
        u16(0);
    }
    void end()
    {
        const qsizetype size = data.size() - m_open - 4;
        Q_ASSERT(size <= kMaxRecordData);
        data[m_open + 2] = char(size);
        data[m_open + 3] = char(size >> 8);
    }
    qsizetype openRecordSize() const { return data.size() - m_open - 4; }
    qsizetype openRecordStart() const { return m_open; }

    void empty(quint16 type)
    {
        u16(type);
        u16(0);
    }

    static bool fitsInBytes(const QString& s)
    {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    }
    // Characters, one byte each when every one fits in a byte (the compressed form), else UTF-16.
    void chars(const QString& s, bool wide, qsizetype from = 0, qsizetype count = -1)
    {
        if (count < 0) count = s.size() - from;
        const QChar* c = s.constData() + from;
        if (wide) {
            for (qsizetype i = 0; i < count; ++i)
                u16(c[i].unicode());
        } else {
            const qsizetype at = data.size();
            data.resize(at + count);
            char* out = data.data() + at;
            for (qsizetype i = 0; i < count; ++i)
                out[i] = char(c[i].unicode());
        }
    }
    // A string with an 8-bit length (font and sheet names).
    void shortString(const QString& s)
    {
        const bool wide = !fitsInBytes(s);
        u8(quint8(s.size()));
        u8(wide ? 1 : 0);
        chars(s, wide);
    }
    // A string with a 16-bit length (number formats).
    void longString(const QString& s)
    {
        const bool wide = !fitsInBytes(s);
        u16(quint16(s.size()));
        u8(wide ? 1 : 0);
        chars(s, wide);
    }

private:
    qsizetype m_open = 0;
};

void bof(Stream& s, quint16 kind)
{
    s.u16(kBof);
    s.u16(16);
    s.u16(0x0600); // BIFF8
    s.u16(kind);
    s.u16(0x0DBB); // build
    s.u16(0x07CC); // year
    s.u32(0);      // file history flags
    s.u32(0x06);   // lowest version that can read it: BIFF8
}

void font(Stream& s, bool bold)
{
    s.begin(kFont);
    s.u16(200);          // 10 points, in twentieths
    s.u16(bold ? 1 : 0); // the old bold flag, which some readers still go by; no italic, strike-out
    s.u16(0x7FFF);       // automatic colour
    s.u16(bold ? 700 : 400);
    s.u16(0); // no super- or subscript
    s.u8(0);  // no underline
    s.u8(2);  // family: swiss
    s.u8(0);  // character set: ANSI
    s.u8(0);
    s.shortString(QStringLiteral("Arial"));
    s.end();
}

void format(Stream& s, quint16 index, const QString& code)
{
    s.begin(kFormat);
    s.u16(index);
    s.longString(code);
    s.end();
}

void xf(Stream& s, quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    s.u16(kXf);
    s.u16(20);
    s.u16(font);
    s.u16(format);
    s.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell style has style 0
    s.u8(0x20);                     // bottom-aligned, horizontal alignment by type
    s.u8(0);                        // no rotation
    s.u8(0);                        // no indent
    s.u8(usedAttributes);
    s.u32(0); // no borders
    s.u32(0);
    s.u16(0x20C0); // pattern colours: system foreground and background
}

// The shared-string table: each distinct text once, in order of first use, split over CONTINUE records
// where it outgrows a record. A string's header never splits; its characters may, and the part in the
// next record starts with its own encoding byte. Every `bucket`-th string is noted for EXTSST.
void sharedStrings(Stream& s, const QStringList& strings, quint32 total, quint16 bucket,
                   std::vector<std::pair<quint32, quint16>>& marks)
{
    s.begin(kSst);
    s.u32(total);
    s.u32(quint32(strings.size()));
    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString& str = strings[i];
        const bool wide = !Stream::fitsInBytes(str);
        const int charSize = wide ? 2 : 1;
        if (s.openRecordSize() + 3 + (str.isEmpty() ? 0 : charSize) > kMaxRecordData) {
            s.end();
            s.begin(kContinue);
        }
        if (i % bucket == 0)
            marks.emplace_back(quint32(s.data.size()), quint16(s.data.size() - s.openRecordStart()));
        s.u16(quint16(str.size()));
        s.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < str.size()) {
            const qsizetype room = (kMaxRecordData - s.openRecordSize()) / charSize;
            if (room == 0) {
                s.end();
                s.begin(kContinue);
                s.u8(wide ? 1 : 0);
                continue;
            }
            const qsizetype n = std::min(room, str.size() - done);
            s.chars(str, wide, done, n);
            done += n;
        }
    }
    s.end();
}

void extSst(Stream& s, quint16 bucket, const std::vector<std::pair<quint32, quint16>>& marks)
{
    s.begin(kExtSst);
    s.u16(bucket);
    for (const auto& [position, offset] : marks) {
        s.u32(position);
        s.u16(offset);
        s.u16(0);
    }
    s.end();
}

// Cell records of fixed size, written in one go: they are most of the stream.
void labelSst(Stream& s, quint16 row, quint16 col, quint16 xf, quint32 sst)
{
    const char b[14] = {char(kLabelSst & 0xFF),
                        char(kLabelSst >> 8),
                        10,
                        0,
                        char(row),
                        char(row >> 8),
                        char(col),
                        char(col >> 8),
                        char(xf),
                        char(xf >> 8),
                        char(sst),
                        char(sst >> 8),
                        char(sst >> 16),
                        char(sst >> 24)};
    s.data.append(b, sizeof b);
}

// The compact form of a number: a 30-bit integer, or a 30-bit integer of hundredths (prices, weights to
// two places). Only values that read back exactly qualify. Most cells of a grid, and every date, fit.
bool rkValue(double value, quint32& rk)
{
    constexpr double kLimit = 536870912.0; // 2^29
    if (!(std::fabs(value) < kLimit * 100)) return false;
    for (const bool hundredths : {false, true}) {
        const double scaled = hundredths ? std::nearbyint(value * 100) : value;
        if (scaled < -kLimit || scaled >= kLimit) continue;
        const qint32 n = qint32(scaled);
        const double back = hundredths ? double(n) / 100 : double(n);
        if (back == value && !(value == 0 && std::signbit(value))) {
            rk = (quint32(n) << 2) | 2u | (hundredths ? 1u : 0u);
            return true;
        }
    }
    return false;
}

void number(Stream& s, quint16 row, quint16 col, quint16 xf, double value)
{
    quint32 rk;
    if (rkValue(value, rk)) {
        const char b[14] = {char(kRk & 0xFF), char(kRk >> 8), 10,        0,
                            char(row),        char(row >> 8), char(col), char(col >> 8),
                            char(xf),         char(xf >> 8),  char(rk),  char(rk >> 8),
                            char(rk >> 16),   char(rk >> 24)};
        s.data.append(b, sizeof b);
        return;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char b[18] = {
        char(kNumber & 0xFF), char(kNumber >> 8), 14,           0, char(row), char(row >> 8), char(col),
        char(col >> 8),       char(xf),           char(xf >> 8)};
    for (int i = 0; i < 8; ++i)
        b[10 + i] = char(bits >> (8 * i));
    s.data.append(b, sizeof b);
}

void boolean(Stream& s, quint16 row, quint16 col, bool value)
{
    const char b[12] = {char(kBoolErr & 0xFF),
                        char(kBoolErr >> 8),
                        8,
                        0,
                        char(row),
                        char(row >> 8),
                        char(col),
                        char(col >> 8),
                        char(kXfDefault),
                        0,
                        char(value ? 1 : 0),
                        0};
    s.data.append(b, sizeof b);
}

class StringTable
{
public:
    quint32 index(const QString& s)
    {
        ++m_total;
        auto it = m_index.constFind(s);
        if (it != m_index.constEnd()) return *it;
        const quint32 i = quint32(m_strings.size());
        m_index.insert(s, i);
        m_strings << s;
        return i;
    }
    const QStringList& strings() const { return m_strings; }
    quint32 total() const { return m_total; }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_total = 0;
};

// The columns' number formats: each distinct format once, and the cell style each column's numbers take.
struct ColumnFormats
{
    QStringList codes;             // format kFmtColumns + i, cell style kXfCount + i
    std::vector<quint16> numberXf; // per column
};

ColumnFormats columnFormats(const SheetContent& content)
{
    ColumnFormats f;
    f.numberXf.assign(size_t(content.captions.size()), kXfDefault);
    for (qsizetype c = 0; c < content.captions.size() && c < content.masks.size(); ++c) {
        const QString code = spreadsheet::numberFormat(content.masks[c]);
        if (code.isEmpty()) continue;
        qsizetype i = f.codes.indexOf(code);
        if (i < 0) {
            i = f.codes.size();
            f.codes << code;
        }
        f.numberXf[size_t(c)] = quint16(kXfCount + i);
    }
    return f;
}

bool sheetStream(const SheetContent& content, const ColumnFormats& formats, StringTable& strings,
                 const WriteProgress& progress, QByteArray& out)
{
    const QStringList& captions = content.captions;
    const QList<QList<QVariant>>& rows = content.rows;
    const int columns = int(captions.size());
    Stream s;
    s.data.reserve(256 + qsizetype(rows.size() + 1) * columns * 16);
    bof(s, 0x0010);

    s.u16(kDefColWidth);
    s.u16(2);
    s.u16(8);
    const QList<double> widths = spreadsheet::columnWidths(captions, rows);
    for (int c = 0; c < columns; ++c) {
        s.u16(kColInfo);
        s.u16(12);
        s.u16(quint16(c));
        s.u16(quint16(c));
        s.u16(quint16(widths[c] * 256));
        s.u16(kXfDefault);
        s.u16(0);
        s.u16(0);
    }
    // The filter's range is the workbook's hidden name; here stands how many columns carry a filter button.
    if (columns > 0) {
        s.u16(kAutoFilterInfo);
        s.u16(2);
        s.u16(quint16(columns));
    }

    s.u16(kDimensions);
    s.u16(14);
    s.u32(0);
    s.u32(columns > 0 ? quint32(rows.size() + 1) : 0);
    s.u16(0);
    s.u16(quint16(columns));
    s.u16(0);

    for (int c = 0; c < columns; ++c) {
        if (!captions[c].isEmpty())
            labelSst(s, 0, quint16(c), kXfHeader,
                     strings.index(captions[c].left(spreadsheet::kMaxTextLength)));
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (progress && r > 0 && r % kProgressBatch == 0 && !progress(r)) return false;
        const quint16 row = quint16(r + 1);
        const QList<QVariant>& values = rows[r];
        const int n = int(std::min<qsizetype>(values.size(), columns));
        for (int c = 0; c < n; ++c) {
            const Cell cell = spreadsheet::classify(values[c]);
            switch (cell.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
                number(s, row, quint16(c), formats.numberXf[size_t(c)], cell.number);
                break;
            case CellKind::Date:
                number(s, row, quint16(c), kXfDate, cell.number);
                break;
            case CellKind::DateTime:
                number(s, row, quint16(c), kXfDateTime, cell.number);
                break;
            case CellKind::Time:
                number(s, row, quint16(c), kXfTime, cell.number);
                break;
            case CellKind::Boolean:
                boolean(s, row, quint16(c), cell.number != 0);
                break;
            case CellKind::Text:
                labelSst(s, row, quint16(c), kXfDefault, strings.index(cell.text));
                break;
            }
        }
    }

    s.u16(kWindow2);
    s.u16(18);
    s.u16(0x07BE); // grid lines, headings, zeros, outline symbols; the selected, active sheet; panes frozen
    s.u16(0);      // first row shown
    s.u16(0);      // first column shown
    s.u32(0x40);   // automatic grid-line colour
    s.u16(0);
    s.u16(0);
    s.u32(0);
    // The header row frozen above the rest: the lower pane scrolls and is the active one.
    s.u16(kPane);
    s.u16(10);
    s.u16(0); // no columns frozen
    s.u16(1); // one row frozen
    s.u16(1); // first row of the lower pane
    s.u16(0);
    s.u16(2); // active: the lower-left pane
    s.u16(kSelection);
    s.u16(15);
    s.u8(2);  // the lower-left pane
    s.u16(1); // the cell under the header is the current one
    s.u16(0);
    s.u16(0);
    s.u16(1);
    s.u16(1);
    s.u16(1);
    s.u8(0);
    s.u8(0);
    s.empty(kEof);
    if (progress && !progress(rows.size())) return false;
    out = std::move(s.data);
    return true;
}

} // namespace

bool workbookStream(const SheetContent& content, QByteArray& out, const WriteProgress& progress)
{
    out.clear();
    StringTable strings;
    const ColumnFormats formats = columnFormats(content);
    QByteArray sheet;
    if (!sheetStream(content, formats, strings, progress, sheet)) return false;
    const int columns = int(content.captions.size());

    Stream s;
    s.data.reserve(4096 + sheet.size());
    bof(s, 0x0005);
    s.u16(kCodePage);
    s.u16(2);
    s.u16(1200); // UTF-16
    s.u16(kWindow1);
    s.u16(18);
    s.u16(0); // window position and size, in twips
    s.u16(0);
    s.u16(0x3A5C);
    s.u16(0x2328);
    s.u16(0x0038); // scroll bars and sheet tabs shown
    s.u16(0);      // active sheet
    s.u16(0);      // first tab shown
    s.u16(1);      // selected sheets
    s.u16(0x0258); // tab bar width ratio
    s.u16(kDate1904);
    s.u16(2);
    s.u16(0); // 1900 date system

    for (int i = 0; i < 4; ++i)
        font(s, false);
    font(s, true); // font 5

    format(s, kFmtDate, QStringLiteral("dd/mm/yyyy"));
    format(s, kFmtDateTime, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    format(s, kFmtTime, QStringLiteral("hh:mm:ss"));
    for (qsizetype i = 0; i < formats.codes.size(); ++i)
        format(s, quint16(kFmtColumns + i), formats.codes[i]);

    xf(s, 0, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(s, 0, 0, true, 0xF4);
    xf(s, 0, 0, false, 0x00);            // kXfDefault
    xf(s, kFontBold, 0, false, 0x08);    // kXfHeader: font differs from the style
    xf(s, 0, kFmtDate, false, 0x04);     // kXfDate: number format differs
    xf(s, 0, kFmtDateTime, false, 0x04); // kXfDateTime
    xf(s, 0, kFmtTime, false, 0x04);     // kXfTime
    static_assert(kXfCount == 20);
    for (qsizetype i = 0; i < formats.codes.size(); ++i)
        xf(s, 0, quint16(kFmtColumns + i), false, 0x04);

    s.u16(kStyle);
    s.u16(4);
    s.u16(0x8000); // built-in style on XF 0
    s.u8(0);       // "Normal"
    s.u8(0xFF);

    s.begin(kBoundSheet);
    const qsizetype sheetOffsetAt = s.data.size();
    s.u32(0); // stream position of the sheet's BOF, filled in below
    s.u8(0);  // visible
    s.u8(0);  // worksheet
    s.shortString(spreadsheet::sheetName(content.name));
    s.end();

    if (columns > 0) {
        // The autofilter's range is the sheet's hidden built-in name _FilterDatabase, a 3-D reference
        // through the workbook's own reference table.
        s.u16(kSupBook);
        s.u16(4);
        s.u16(1);      // sheets in this workbook
        s.u16(0x0401); // this workbook itself
        s.u16(kExternSheet);
        s.u16(8);
        s.u16(1); // one reference: sheet 0 of this workbook
        s.u16(0);
        s.u16(0);
        s.u16(0);
        s.u16(kName);
        s.u16(27);
        s.u16(0x0021); // hidden, built-in
        s.u8(0);       // no shortcut key
        s.u8(1);       // a built-in name is one character
        s.u16(11);     // formula size
        s.u16(0);
        s.u16(1); // belongs to sheet 1 (counted from 1)
        s.u32(0); // no menu, description, help or status texts
        s.u8(0);
        s.u8(0x0D); // _FilterDatabase
        s.u8(0x3B); // area of another sheet, by reference
        s.u16(0);   // reference 0
        s.u16(0);   // header row
        s.u16(quint16(content.rows.size()));
        s.u16(0);
        s.u16(quint16(columns - 1));
    }

    const quint16 bucket = quint16(std::max<qsizetype>(8, (strings.strings().size() + 127) / 128));
    std::vector<std::pair<quint32, quint16>> marks;
    sharedStrings(s, strings.strings(), strings.total(), bucket, marks);
    extSst(s, bucket, marks);
    s.empty(kEof);

    const quint32 sheetOffset = quint32(s.data.size());
    for (int i = 0; i < 4; ++i)
        s.data[sheetOffsetAt + i] = char(sheetOffset >> (8 * i));
    s.data.append(sheet);
    out = std::move(s.data);
    return true;
}

// The compound file: a 512-byte header, then 512-byte sectors: the workbook stream, one directory sector,
// the allocation table (FAT) and, for large files, the sectors that list FAT sectors beyond the 109 the
// header holds (DIFAT). A stream under 4,096 bytes would have to live in the mini-stream; ours is padded
// to that size instead, which readers take as trailing bytes after the final EOF record.
bool writeCompoundFile(QIODevice& out, const QByteArray& workbook)
{
    constexpr quint32 kSector = 512;
    constexpr quint32 kPerSector = kSector / 4;
    constexpr quint32 kHeaderFatEntries = 109;
    constexpr quint32 kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD,
                      kDifatSector = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
    constexpr quint32 kMiniStreamCutoff = 4096;

    const quint32 streamSize = std::max<quint32>(quint32(workbook.size()), kMiniStreamCutoff);
    const quint32 streamSectors = (streamSize + kSector - 1) / kSector;
    const quint32 dirSector = streamSectors;
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = (total + kPerSector - 1) / kPerSector;
        const quint32 difat =
            fat > kHeaderFatEntries ? (fat - kHeaderFatEntries + kPerSector - 2) / (kPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors) break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    Stream bytes;
    auto put = [&](const QByteArray& b) { return out.write(b) == b.size(); };

    // Header
    bytes.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.data.append(16, '\0'); // class id
    bytes.u16(0x003E);           // minor version
    bytes.u16(0x0003);           // major version 3: 512-byte sectors
    bytes.u16(0xFFFE);           // little-endian
    bytes.u16(9);                // sector size 2^9
    bytes.u16(6);                // mini sector size 2^6
    bytes.data.append(6, '\0');
    bytes.u32(0); // directory sectors (always 0 in version 3)
    bytes.u32(fatSectors);
    bytes.u32(dirSector);
    bytes.u32(0); // transactions
    bytes.u32(kMiniStreamCutoff);
    bytes.u32(kEndOfChain); // no mini FAT
    bytes.u32(0);
    bytes.u32(difatSectors ? firstDifat : kEndOfChain);
    bytes.u32(difatSectors);
    for (quint32 i = 0; i < kHeaderFatEntries; ++i)
        bytes.u32(i < fatSectors ? firstFat + i : kFree);
    Q_ASSERT(bytes.data.size() == kSector);
    if (!put(bytes.data)) return false;

    // The workbook stream, padded to whole sectors
    if (out.write(workbook) != workbook.size()) return false;
    if (!put(QByteArray(qsizetype(streamSectors) * kSector - workbook.size(), '\0'))) return false;

    // Directory: the root storage and the Workbook stream, then two unused entries
    bytes.data.clear();
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const qsizetype at = bytes.data.size();
        bytes.chars(name, true);
        bytes.u16(0);
        bytes.data.append(64 - (bytes.data.size() - at), '\0');
        bytes.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        bytes.u8(type);
        bytes.u8(type ? 1 : 0); // black
        bytes.u32(kNoStream);   // left sibling
        bytes.u32(kNoStream);   // right sibling
        bytes.u32(child);
        bytes.data.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and modification times
        bytes.u32(start);
        bytes.u32(size);
        bytes.u32(0);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize);
    entry({}, 0, kNoStream, 0, 0);
    entry({}, 0, kNoStream, 0, 0);
    Q_ASSERT(bytes.data.size() == kSector);
    if (!put(bytes.data)) return false;

    // FAT
    bytes.data.clear();
    bytes.data.reserve(qsizetype(fatSectors) * kSector);
    for (quint32 i = 0; i + 1 < streamSectors; ++i)
        bytes.u32(i + 1);
    bytes.u32(kEndOfChain);
    bytes.u32(kEndOfChain); // directory
    for (quint32 i = 0; i < fatSectors; ++i)
        bytes.u32(kFatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        bytes.u32(kDifatSector);
    while (bytes.data.size() < qsizetype(fatSectors) * kSector)
        bytes.u32(kFree);
    if (!put(bytes.data)) return false;

    // DIFAT: 127 FAT sector numbers per sector, then the next DIFAT sector
    bytes.data.clear();
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < kPerSector - 1; ++i) {
            const quint32 fat = kHeaderFatEntries + d * (kPerSector - 1) + i;
            bytes.u32(fat < fatSectors ? firstFat + fat : kFree);
        }
        bytes.u32(d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return put(bytes.data);
}

} // namespace platform::xls
