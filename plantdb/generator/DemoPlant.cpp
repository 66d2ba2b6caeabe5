// The demo plant: a group of four meat plants with two months of production, sales, receptions,
// customer returns and quality blocks. Every value comes from one seeded random sequence and a fixed
// calendar, so a seed always gives the same rows on both backends.
//
// Labels are made one by one in production order and written in chunks; the rows a label needs
// (pallet, customer order, reception, return report, block record) are made as the label needs
// them and written in the same chunk ahead of it, so the foreign keys hold at every statement.
#include <plantdb/generator/DemoPlant.h>

#include <plantdb/lib/Plant.h>

#include <platform/core/Exception.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace plantdb {

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers, calendar and cell values

// splitmix64: small, fast, and the same sequence with every compiler and library.
class Random
{
public:
    // The seed is the whole state, so two generators built from the same seed return the same
    // sequence. DemoPlant and AgedHistory each mix the option seed with a constant of their own,
    // so their streams differ for the same seed.
    explicit Random(quint64 seed) : m_state(seed) {}

    // Each call advances the state by a fixed constant and scrambles the new state with two
    // xor-shift-multiply rounds and a final xor-shift. All arithmetic wraps modulo 2^64 on the
    // unsigned type, so the sequence does not depend on the compiler or platform.
    quint64 next()
    {
        // The state itself only ever moves by the constant. The mixing works on a copy, so the
        // output never feeds back into the state.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64((unsigned __int128)next() * quint64(n) >> 64); }
    // Inclusive at both ends: between(3, 6) draws below(4) and gives 3, 4, 5 or 6. below takes the
    // high 64 bits of the 128-bit product of a raw draw and n, which maps the draw onto 0..n-1
    // without a division. For n of 1 or less it returns 0 without consuming a draw, so hi below lo
    // yields lo, and picking from a one-element list leaves the stream untouched.
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits, the precision of a double, and scales them by 2^-53. The result lies
    // in [0, 1) and never reaches 1.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // chance(0) is never true and chance(1) always is, because unit() stays below 1. Each call
    // consumes one draw even when the outcome is forced, which matters for keeping later draws
    // unchanged.
    bool chance(double p) { return unit() < p; }
    // Returns a reference into the vector, valid only while the vector is not resized. Weighted
    // choices are made by repeating entries, as the sector, motive and company-share lists do.
    template <typename T> const T& pick(const std::vector<T>& v)
    {
        return v[size_t(below(qint64(v.size())))];
    }

private:
    quint64 m_state;
};

// Seconds since 1970-01-01 00:00 in plant time (no time zones: the plant stores local wall time).
// 0 stands for "no date".
using Time = qint64;
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

// Days since 1970-01-01 for a proleptic Gregorian date. It counts in 400-year eras of 146097 days,
// with the year starting on 1 March so that the leap day falls last. dayNumber(1970, 1, 1) moves
// to year 1969, month slot 10, day of year 306, and comes out as 0.
qint64 dayNumber(int y, int m, int d)
{
    // January and February count as months 11 and 12 of the previous year. Subtracting the boolean
    // moves them back one year.
    y -= m <= 2;
    // Rounds the era toward minus infinity for negative years, so dates before year 0 still land
    // in the right era.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the March-based year. The 153/5 term gives the days before each month counted from
    // March: June, slot 3, starts at (153*3+2)/5 = 92.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the offset from the era base to 1970-01-01, which makes the epoch day 0.
    return era * 146097 + doe - 719468;
}

// Inverse of dayNumber, using the same era arithmetic. civil(0, ...) gives 1970, 1, 1, and
// civil(dayNumber(y, m, d), ...) returns y, m, d again.
void civil(qint64 day, int& y, int& m, int& d)
{
    day += 719468;
    const qint64 era = (day >= 0 ? day : day - 146096) / 146097;
    const qint64 doe = day - era * 146097;
    // Year of the era, corrected for the leap days added every 4 years, dropped every 100 and kept
    // every 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the next civil year of the March-based year, hence the added
    // boolean.
    y = int(yoe + era * 400 + (m <= 2));
}

// Writes the last two decimal digits of v with a leading zero. v must not be negative. timeText
// calls it twice for the year: first the century, then the year within it.
void twoDigits(char* at, int v)
{
    at[0] = char('0' + v / 10 % 10);
    at[1] = char('0' + v % 10);
}

// 'YYYY-MM-DD HH:MM:SS': what both backends store and compare for a date.
QString timeText(Time t)
{
    int y, m, d;
    civil(t / kDay, y, m, d);
    // Seconds within the day. when() passes only positive times here, so the remainder runs from 0
    // to 86399.
    const int s = int(t % kDay);
    // Exactly 19 characters with no terminator, handed to fromLatin1 with an explicit length. For
    // t = 0 the text is 1970-01-01 00:00:00.
    char b[19];
    twoDigits(b, y / 100);
    twoDigits(b + 2, y % 100);
    b[4] = '-';
    twoDigits(b + 5, m);
    b[7] = '-';
    twoDigits(b + 8, d);
    b[10] = ' ';
    twoDigits(b + 11, s / 3600);
    b[13] = ':';
    twoDigits(b + 14, s / 60 % 60);
    b[16] = ':';
    twoDigits(b + 17, s % 60);
    return QString::fromLatin1(b, 19);
}

// 'DD/MM/YYYY', for descriptions.
QString dayText(qint64 day)
{
    int y, m, d;
    civil(day, y, m, d);
    // Used in production order descriptions. Day and month are padded to two digits; the year is
    // printed in full.
    return QStringLiteral("%1/%2/%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y);
}

// Traceability code as the lines print it: SIF in four digits, '-', DDMMYY ("0123-151226").
QString traceCode(const QString& sif, qint64 day)
{
    int y, m, d;
    civil(day, y, m, d);
    // The SIF text is read as an integer and padded to four digits, and only the year's last two
    // digits are kept. SIF 123 on day 5 of month 3 of a year ending in 26 gives 0123-050326. A SIF
    // that is not numeric reads as 0000.
    return QStringLiteral("%1-%2%3%4")
        .arg(sif.toInt(), 4, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(y % 100, 2, 10, QLatin1Char('0'));
}

// The same code in the year and day-of-year form ("0123-2026349").
QString traceCodeJulian(const QString& sif, qint64 day)
{
    int y, m, d;
    civil(day, y, m, d);
    // The day of the year counts from 1 January of the same year and is padded to three digits, so
    // 1 January prints 001. The year is printed in full.
    return QStringLiteral("%1-%2%3")
        .arg(sif.toInt(), 4, 10, QLatin1Char('0'))
        .arg(y)
        .arg(day - dayNumber(y, 1, 1) + 1, 3, 10, QLatin1Char('0'));
}

QVariant key(qint64 id)
{
    // The generator uses 0 for "no reference". Any id that is not above 0 becomes SQL null, so
    // key() is what turns those zeros into nulls.
    return id > 0 ? QVariant(qlonglong(id)) : QVariant();
}

QVariant num(qint64 v)
{
    return QVariant(qlonglong(v));
}

QVariant when(Time t)
{
    // Time 0 means "no date" and is written as null. Every other time becomes the 'YYYY-MM-DD
    // HH:MM:SS' text that both backends compare.
    return t > 0 ? QVariant(timeText(t)) : QVariant();
}

QVariant text(const QString& s)
{
    // Empty strings are written as null, so an optional note or cancel user never lands as ''.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant text(const char* s)
{
    // A null pointer becomes SQL null, as for the farm without a city. Other text is read as
    // UTF-8.
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

// A flag column that may hold null (legacy rows): -1 writes null.
QVariant flag(int v)
{
    // Used for the blocked and released label flags and for the sector's active column. In all
    // three, the generator keeps -1 for the null case.
    return v < 0 ? QVariant() : QVariant(qlonglong(v));
}

// Weights travel as decimal text ("23.456"), so PostgreSQL keeps three decimals exactly and SQLite
// stores the number the text reads.
QVariant kilos(qint64 grams)
{
    // 32 bytes hold the largest 64-bit quotient together with the point, three decimals and the
    // terminator.
    char b[32];
    // The gram remainder is padded to three digits: 23456 g gives 23.456, and 800 g gives 0.800.
    // The returned text uses the length snprintf reports, without the terminator.
    const int n = std::snprintf(b, sizeof b, "%lld.%03lld", static_cast<long long>(grams / 1000),
                                static_cast<long long>(grams % 1000));
    return QVariant(QString::fromLatin1(b, n));
}

// ---------------------------------------------------------------------------------------------
// Rows waiting to be written to one table

class Table
{
public:
    // Column names come from the comma-separated list with surrounding spaces trimmed. Their count
    // fixes how many values every add() must pass.
    Table(const char* name, const char* columns)
        : m_name(QString::fromLatin1(name)), m_columns(QString::fromLatin1(columns).split(QLatin1Char(',')))
    {
        for (QString& c : m_columns)
            c = c.trimmed();
    }

    // Rows are appended to one flat cell buffer, row after row in column order. The session sees
    // them only at flush().
    void add(std::initializer_list<QVariant> row)
    {
        // A row with the wrong number of values throws platform::Exception naming the table. A
        // column added to the list without a value in every add() therefore fails at the first row
        // instead of shifting cells into the wrong columns.
        if (qsizetype(row.size()) != m_columns.size())
            throw platform::Exception(QStringLiteral("Planta de demonstração: %1 recebe %2 valores, não %3.")
                                          .arg(m_name)
                                          .arg(m_columns.size())
                                          .arg(row.size()));
        m_cells.insert(m_cells.end(), row.begin(), row.end());
    }

    // The next key of a table whose key the generator draws.
    qint64 newId() { return ++m_lastId; }
    // The key last handed out, read without advancing. slaughter() uses it to know which key the
    // next slaughter record will take before drawing it.
    qint64 lastId() const { return m_lastId; }

    // An empty buffer sends nothing. The key counter is not reset, so rows added after a flush
    // continue the same key sequence.
    void flush(platform::Session& session)
    {
        if (!m_cells.empty()) session.appendRows(m_name, m_columns, m_cells);
        m_cells.clear();
    }

private:
    QString m_name;
    QStringList m_columns;
    std::vector<QVariant> m_cells;
    // The counter is incremented before use, so keys start at 1. The generator writes every key
    // itself and never asks the database for one.
    qint64 m_lastId = 0;
};

// ---------------------------------------------------------------------------------------------
// Catalogues

enum class Cut { Boneless, Frozen, BoneIn, Offal };

// One catalogue product. The weight and piece ranges feed weigh(); the cut decides store, validity
// and which fates a label can take; the family ties the product to production lines.
struct ProductDef
{
    int code;
    const char* name;
    Cut cut;
    int family; // KELDA_PCP.FAMILIA
    int minKg, maxKg, minPieces, maxPieces;
};

// Ordered by cut, with the first 17 entries boneless; cancel() draws a transformation's origin
// with below(17) and relies on that. An entry's index is the label's product, and its index plus
// one is its product key.
const ProductDef kProducts[] = {
    {10101, "PICANHA BOVINA RESFRIADA A VÁCUO", Cut::Boneless, 1, 12, 20, 8, 14},
    {10102, "CONTRA FILÉ BOVINO RESFRIADO", Cut::Boneless, 1, 18, 28, 4, 8},
    {10103, "FILÉ MIGNON BOVINO RESFRIADO", Cut::Boneless, 1, 14, 22, 6, 10},
    {10104, "MIOLO DA ALCATRA BOVINA RESFRIADO", Cut::Boneless, 1, 18, 26, 4, 7},
    {10105, "MAMINHA DA ALCATRA BOVINA RESFRIADA", Cut::Boneless, 1, 12, 20, 10, 16},
    {10106, "FRALDINHA BOVINA RESFRIADA", Cut::Boneless, 1, 12, 20, 10, 16},
    {10107, "COXÃO MOLE BOVINO RESFRIADO", Cut::Boneless, 1, 20, 30, 2, 4},
    {10108, "COXÃO DURO BOVINO RESFRIADO", Cut::Boneless, 1, 20, 30, 3, 5},
    {10109, "PATINHO BOVINO RESFRIADO", Cut::Boneless, 1, 20, 30, 3, 6},
    {10110, "LAGARTO BOVINO RESFRIADO", Cut::Boneless, 1, 18, 26, 5, 8},
    {10111, "MÚSCULO TRASEIRO BOVINO RESFRIADO", Cut::Boneless, 1, 18, 28, 6, 10},
    {10201, "ACÉM BOVINO RESFRIADO", Cut::Boneless, 2, 20, 30, 2, 4},
    {10202, "MIOLO DA PALETA BOVINA RESFRIADO", Cut::Boneless, 2, 18, 28, 4, 6},
    {10203, "PEITO BOVINO RESFRIADO", Cut::Boneless, 2, 20, 30, 2, 4},
    {10204, "CUPIM BOVINO RESFRIADO", Cut::Boneless, 2, 15, 25, 4, 8},
    {10205, "MÚSCULO DIANTEIRO BOVINO RESFRIADO", Cut::Boneless, 2, 18, 28, 6, 10},
    {10206, "PESCOÇO BOVINO RESFRIADO", Cut::Boneless, 2, 20, 30, 2, 4},
    {20101, "CARNE INDUSTRIAL BOVINA CONGELADA 90 VL", Cut::Frozen, 3, 25, 27, 1, 1},
    {20102, "RETALHO BOVINO CONGELADO", Cut::Frozen, 3, 25, 27, 1, 1},
    {20103, "ACÉM BOVINO CONGELADO", Cut::Frozen, 3, 22, 28, 2, 4},
    {20104, "PATINHO BOVINO CONGELADO", Cut::Frozen, 3, 22, 28, 3, 6},
    {20105, "CONTRA FILÉ BOVINO CONGELADO", Cut::Frozen, 3, 20, 28, 4, 8},
    {20106, "PEITO BOVINO CONGELADO", Cut::Frozen, 3, 22, 28, 2, 4},
    {30101, "QUARTO TRASEIRO BOVINO RESFRIADO", Cut::BoneIn, 4, 70, 110, 1, 1},
    {30102, "QUARTO DIANTEIRO BOVINO RESFRIADO", Cut::BoneIn, 4, 55, 90, 1, 1},
    {30103, "PONTA DE AGULHA BOVINA RESFRIADA", Cut::BoneIn, 4, 20, 35, 1, 1},
    {30104, "TRASEIRO SERROTE BOVINO RESFRIADO", Cut::BoneIn, 4, 60, 95, 1, 1},
    {30105, "COSTELA BOVINA COM OSSO RESFRIADA", Cut::BoneIn, 4, 15, 30, 1, 2},
    {40101, "FÍGADO BOVINO CONGELADO", Cut::Offal, 5, 18, 24, 3, 5},
    {40102, "CORAÇÃO BOVINO CONGELADO", Cut::Offal, 5, 18, 24, 8, 12},
    {40103, "LÍNGUA BOVINA CONGELADA", Cut::Offal, 5, 15, 20, 10, 14},
    {40104, "RABADA BOVINA CONGELADA", Cut::Offal, 5, 15, 20, 12, 16},
    {40105, "BUCHO BOVINO CONGELADO", Cut::Offal, 5, 18, 25, 4, 8},
    {40106, "RIM BOVINO CONGELADO", Cut::Offal, 5, 15, 20, 20, 30},
    {40107, "TENDÃO BOVINO CONGELADO", Cut::Offal, 5, 18, 24, 1, 1},
};
constexpr int kProductCount = int(sizeof(kProducts) / sizeof(kProducts[0]));

// Indexed by family minus one. Families 1 to 5 are the only ones that products and production
// orders use.
const char* const kFamilies[] = {"CORTES DO TRASEIRO", "CORTES DO DIANTEIRO", "CONGELADOS INDUSTRIAIS",
                                 "CARNE COM OSSO", "MIÚDOS"};

// Static description of a company. The generator's working state for it, orders, returns,
// receptions and groups, lives in Company, which points back here.
struct CompanyDef
{
    int code;
    const char* name;
    const char* shortName;
    const char* sif;
    bool slaughter; // has its own slaughter floor
    int share;      // percent of the production orders
};

// Company 1 blocks labels by customer return; company 3 prints its traceability codes as SIF-AAAAJJJ.
const CompanyDef kCompanies[] = {
    {1, "FRIGORÍFICO VALE DO ARAGUAIA S.A.", "FRIGOVALE ARAGUAÍNA", "2015", true, 45},
    {2, "FRIGORÍFICO SANTA LUZIA LTDA", "SANTA LUZIA REDENÇÃO", "123", true, 25},
    {3, "CARNES PLANALTO CENTRAL S.A.", "PLANALTO ANÁPOLIS", "3300", true, 20},
    {4, "DESOSSA RIO VERDE INDÚSTRIA DE ALIMENTOS LTDA", "RIO VERDE", "4507", false, 10},
};
constexpr int kCompanyCount = 4;

// Decides which product families a production line makes in productionOrders(), and whether its
// runs count as deboning runs.
enum class LineKind { Hindquarter, Forequarter, Quartering, Offal };

struct LineDef
{
    const char* name;
    LineKind kind;
    bool active;
};

// Lines of a company that slaughters. The inactive line can still get production orders in the
// first 30 days of the period.
const LineDef kSlaughterPlantLines[] = {
    {"DESOSSA TRASEIRO", LineKind::Hindquarter, true},
    {"DESOSSA DIANTEIRO", LineKind::Forequarter, true},
    {"QUARTEAMENTO", LineKind::Quartering, true},
    {"MIÚDOS", LineKind::Offal, true},
    {"DESOSSA EXPORTAÇÃO (DESATIVADA)", LineKind::Hindquarter, false},
};
// Lines of a company without a slaughter floor. It has no quartering or offal line, and
// slaughter() makes no lots for it.
const LineDef kDeboningPlantLines[] = {
    {"DESOSSA", LineKind::Hindquarter, true},
    {"DESOSSA DIANTEIRO", LineKind::Forequarter, true},
    {"EMBALAGEM SECUNDÁRIA (DESATIVADA)", LineKind::Forequarter, false},
};

// Stock locations of every company, code = company * 10 + index.
enum Store { Finished = 1, FrozenStore, OffalStore, Received, Returns, Shipping };
// Indexed by Store minus one. Store codes are company * 10 + Store, so company 2's returns store
// is 25.
const char* const kStoreNames[] = {"ESTOCAGEM DE PRODUTO ACABADO", "CONGELADOS",
                                   "MIÚDOS E SUBPRODUTOS",         "RECEPÇÃO DE TERCEIROS",
                                   "DEVOLUÇÕES DE CLIENTES",       "EXPEDIÇÃO"};
// Cold rooms of every company, id = code = company * 100 + number; the room each store keeps its boxes in.
const char* const kRoomNames[] = {"CÂMARA 01 - RESFRIADOS",  "CÂMARA 02 - RESFRIADOS",
                                  "TÚNEL 03 - CONGELAMENTO", "CÂMARA 04 - ESTOCAGEM DE CONGELADOS",
                                  "CÂMARA 05 - MIÚDOS",      "CÂMARA 06 - QUARENTENA E DEVOLUÇÕES"};
// The first and second room of each store. A repeated number means the store uses a single room,
// and the address loop stops there. Only the finished-goods store uses two rooms.
const int kStoreRooms[][2] = {{1, 2}, {4, 4}, {5, 5}, {1, 1}, {6, 6}, {2, 2}};
// Room number of the freezing tunnel, which no store lists. Frozen and offal boxes pass through it
// in stock() before reaching their room.
constexpr int kTunnel = 3;

struct SectorDef
{
    int id, code;
    const char* name;
    int active; // -1: null
};
// Sector 7 is inactive, and sector 8 is written with a null active flag through flag(-1).
const SectorDef kSectors[] = {
    {1, 10, "GARANTIA DA QUALIDADE", 1}, {2, 20, "SIF - SERVIÇO DE INSPEÇÃO FEDERAL", 1},
    {3, 30, "PRODUÇÃO - DESOSSA", 1},    {4, 40, "EXPEDIÇÃO", 1},
    {5, 50, "LABORATÓRIO", 1},           {6, 60, "COMERCIAL - PÓS-VENDA", 1},
    {7, 70, "MANUTENÇÃO INDUSTRIAL", 0}, {8, 80, "CONTROLE DE PRAGAS (DESATIVADO)", -1},
};
// Repeated entries weight the draw: pick() returns sector 1 in three of eight draws.
const std::vector<qint64> kBlockSectors{1, 1, 1, 2, 2, 3, 5, 7};
// Sectors that release blocks. The first entry is also the sector that return releases use.
const std::vector<qint64> kUnblockSectors{1, 1, 2, 5};
// Sector under which customer returns are blocked on arrival.
constexpr qint64 kReturnSector = 6;

struct MotiveDef
{
    int id, code;
    const char* name;
    const char* kind; // 'B' block, 'D' unblock
    int active;
};
// Ids 1 to 8 block ('B') and 9 to 14 release ('D'). Ids 8 and 14 are written as inactive.
const MotiveDef kMotives[] = {
    {1, 101, "TEMPERATURA FORA DO PADRÃO", "B", 1},
    {2, 102, "EMBALAGEM VIOLADA OU PERDA DE VÁCUO", "B", 1},
    {3, 103, "AGUARDANDO ANÁLISE LABORATORIAL", "B", 1},
    {4, 104, "SUSPEITA DE CONTAMINAÇÃO", "B", 1},
    {5, 105, "ROTULAGEM INCORRETA", "B", 1},
    {6, 106, "PESO DIVERGENTE", "B", 1},
    {7, 107, "DEVOLUÇÃO DE CLIENTE", "B", 1},
    {8, 108, "CORPO ESTRANHO (DESATIVADO)", "B", 0},
    {9, 201, "ANÁLISE LABORATORIAL APROVADA", "D", 1},
    {10, 202, "REINSPEÇÃO CONFORME", "D", 1},
    {11, 203, "LIBERADO PELO SIF", "D", 1},
    {12, 204, "PRODUTO REEMBALADO E REETIQUETADO", "D", 1},
    {13, 205, "DEVOLUÇÃO ANALISADA - PRODUTO APTO", "D", 1},
    {14, 206, "LIBERAÇÃO GERENCIAL (DESATIVADO)", "D", 0},
};
// Weighted by repetition. Motive 3 is drawn three times in eleven.
const std::vector<qint64> kBlockMotives{1, 1, 2, 2, 3, 3, 3, 4, 5, 6, 8};
const std::vector<qint64> kUnblockMotives{9, 9, 10, 11, 12, 14};
// Return blocks and their releases use these fixed motives instead of drawing from the lists
// above.
constexpr qint64 kReturnMotive = 7;
constexpr qint64 kReturnReleaseMotive = 13;

// Users who block and release. The first blocks returns and the second releases them; AgedHistory
// picks any of the three by index.
const std::vector<QString> kQualityUsers{QStringLiteral("MARIA.SILVA"), QStringLiteral("ANA.PEREIRA"),
                                         QStringLiteral("KELDA")};
// Users who move boxes: addressing, loading, requisitions, deboning weighings and reversals.
const std::vector<QString> kFloorUsers{QStringLiteral("JOAO.SOUZA"), QStringLiteral("CARLOS.LIMA"),
                                       QStringLiteral("OPERADOR")};

// Indexed by a draw below 7 in newRecord and addGroup, so the list must keep seven entries.
const char* const kBlockNotes[] = {
    "TEMPERATURA DA CAIXA ACIMA DE 7 °C NA CONFERÊNCIA DA CÂMARA",
    "EMBALAGEM PRIMÁRIA COM PERDA DE VÁCUO EM PARTE DAS CAIXAS",
    "AGUARDANDO RESULTADO DE ANÁLISE MICROBIOLÓGICA DO LOTE",
    "ETIQUETA COM DATA DE VALIDADE ILEGÍVEL",
    "PESO LÍQUIDO DIVERGENTE DO DECLARADO NA ETIQUETA",
    "SOLICITAÇÃO DO SIF PARA REINSPEÇÃO DO LOTE",
    "CAIXAS AMASSADAS NO EMPILHAMENTO DO PALLET",
};
// Indexed by a draw below 5 in newUnblock and addGroup, so the list must keep five entries.
const char* const kReleaseNotes[] = {
    "ANÁLISE MICROBIOLÓGICA DENTRO DO PADRÃO. PRODUTO LIBERADO.",
    "PRODUTO REEMBALADO E REINSPECIONADO. CONFORME.",
    "LIBERADO PELO SIF APÓS REINSPEÇÃO.",
    "TEMPERATURA RESTABELECIDA E VERIFICADA. PRODUTO APTO.",
    "PESO CONFERIDO E ETIQUETAS REIMPRESSAS.",
};

struct Place
{
    const char* city;
    const char* state;
};
// Twelve places. Customers take them by index modulo 12, and suppliers by stride 5 modulo 12.
const Place kPlaces[] = {{"ARAGUAÍNA", "TO"},       {"REDENÇÃO", "PA"},  {"CÁCERES", "MT"},
                         {"BARRA DO GARÇAS", "MT"}, {"NAVIRAÍ", "MS"},   {"PARAGOMINAS", "PA"},
                         {"GURUPI", "TO"},          {"ANÁPOLIS", "GO"},  {"JI-PARANÁ", "RO"},
                         {"MARABÁ", "PA"},          {"RIO VERDE", "GO"}, {"CAMPO GRANDE", "MS"}};
// grow() caps suppliers at 12, and each takes the entry at its own index.
const char* const kSuppliers[] = {
    "FRIGORÍFICO BOM JESUS LTDA",     "MATADOURO SÃO FRANCISCO LTDA", "FRIGOSUL ALIMENTOS S.A.",
    "CARNES DO CERRADO S.A.",         "FRIGORÍFICO RIO CLARO LTDA",   "ABATEDOURO NOVA ERA LTDA",
    "FRIGORÍFICO TRÊS MARIAS LTDA",   "CARNES BOA VISTA LTDA",        "FRIGORÍFICO SERRA AZUL S.A.",
    "AGROINDUSTRIAL VALE VERDE LTDA", "FRIGORÍFICO PORTO FELIZ LTDA", "FRIGORÍFICO ALVORADA LTDA",
};
// Customer i takes kind i % 7 and name (i / 7) % 14, so a kind and name pair repeats only after 98
// customers.
const char* const kCustomerKinds[] = {"SUPERMERCADOS", "DISTRIBUIDORA DE CARNES", "ATACADO",
                                      "AÇOUGUE",       "COMERCIAL DE ALIMENTOS",  "CHURRASCARIA",
                                      "EMPÓRIO"};
const char* const kCustomerNames[] = {
    "SÃO JORGE", "BOM PREÇO", "PARAÍSO", "NOVA ESPERANÇA", "DOIS IRMÃOS", "PRIMAVERA",   "SANTA CLARA",
    "ESTRELA",   "CENTRAL",   "SERRANO", "PANTANAL",       "TROPICAL",    "BANDEIRANTE", "ITAPUÃ"};
// Every seventh customer, from the fourth, is one of these six, taken in turn.
const char* const kExportCustomers[] = {"SHANGHAI MEAT IMPORT CO. LTD",    "HONG KONG FOOD TRADING LTD",
                                        "SANTIAGO CARNES IMPORTADORA SPA", "AL-NOOR FOODSTUFF TRADING LLC",
                                        "CAIRO FROZEN FOODS CO.",          "DALIAN OCEAN FOOD CO. LTD"};

// ---------------------------------------------------------------------------------------------
// Working state

struct Product
{
    // Product key: the catalogue index plus one.
    qint64 seq;
    const ProductDef* def;
    int store; // Store the product is kept in
    // Days from production to validity. Labels add this to their production time.
    int validityDays;
};

struct Line
{
    // Line key. Lines are created in m_lines order with consecutive keys, so the key is also the
    // line's position plus one.
    qint64 id;
    size_t company;
    LineKind kind;
    bool active;
    // Inspection number the line prints. It is the company's own, except for one line of company
    // 2.
    QString sif;
};

struct ProductionOrder
{
    qint64 id;
    size_t company;
    // A line key, not an index into m_lines.
    qint64 line;
    // Day number the order is scheduled for. Production runs at most a day apart from the
    // slaughter lots of the day before.
    qint64 day;
    std::vector<int> products; // indexes into the products
};

struct SalesOrder
{
    qint64 id;
    // Creation time. A produced label can only take a sales order created at or before its own
    // time.
    Time created;
    qint64 market;
};

struct SlaughterLot
{
    // Key of the lot's first animal in the slaughter records. The lot's animals have consecutive
    // keys from here.
    qint64 firstAnimal;
    qint64 animals;
};

struct Supplier
{
    // Entity key and supplier code.
    qint64 entity, code;
    // Inspection number the supplier's traceability rows print.
    QString sif;
};

struct Customer
{
    qint64 code, entity;
};

struct Trace
{
    qint64 id;
    QString sif;
};

struct Reception
{
    qint64 id = 0;
    // Labels the reception still takes before reception() opens a new one.
    qint64 left = 0;
    Time time = 0;
    // Points into m_suppliers, which is filled only in catalogues(). It must not grow once
    // receptions exist, or the pointer would dangle.
    const Supplier* supplier = nullptr;
    std::map<int, qint64> items; // product -> ITEM_RECEPCAO_PRODUTO
    // Traceability rows of the reception. Received labels and deboned labels draw their origin
    // from them.
    std::vector<Trace> traces;
};

// A box as it left on a customer order, remembered in case it comes back.
struct ShippedBox
{
    // Everything needed to make the box again as a returned label with the same number, weights
    // and dates.
    QString number;
    int product;
    qint64 grams, tare, pieces;
    Time produced, slaughtered, validity, shipped;
    qint64 productionOrder, line, lot;
    QString sif;
};

struct CustomerOrder
{
    qint64 id = 0;
    // Boxes the order still takes. closeOrder() runs when this reaches 0.
    qint64 left = 0;
    qint64 customer = 0;
    qint64 invoice = 0;          // KELDA_MAT.NOTA_SAIDA; 0 while not invoiced
    std::map<int, qint64> items; // product -> ITEM_PEDIDO
    // Boxes in loading order. Returns copy the first ones.
    std::vector<ShippedBox> boxes;
};

// How the analysis of a blocked return ends: Pending releases nothing, Partial releases some
// boxes, and Full releases all of them.
enum class ReturnOutcome { Pending, Partial, Full };

struct CustomerReturn
{
    qint64 order = 0, customer = 0, invoice = 0;
    // True when every box the order loaded came back, so the report reads integral rather than
    // partial.
    bool whole = false;
    ReturnOutcome outcome = ReturnOutcome::Pending;
    std::vector<ShippedBox> boxes;
    // Index of the next box to arrive as a returned label. The return leaves the queue when this
    // reaches the box count.
    size_t next = 0;
    // Latest loading time among the returned boxes. arrive() keeps the arrival after it.
    Time lastShipped = 0;
    // Set when the first box arrives.
    qint64 report = 0, lot = 0, record = 0;
    // Times of arrival, of the return block and of its release, each 0 where there is none.
    Time arrival = 0, blocked = 0, released = 0;
    QString document;
    // One return-lot item per product, made with that product's first box.
    std::map<int, qint64> lotItems; // product -> ITEM_LOTE_DEVOLUCAO
};

// Block group shapes. Open stays blocked; Closed is released; Reblocked is released and then
// partly blocked again; Overlapped leaves a third of its labels held by a second document.
// considerBlock casts a counter 0 to 3 to these, in this order.
enum class GroupKind { Open, Closed, Reblocked, Overlapped };

// Labels picked for one blocking act while they are made.
struct BlockGroup
{
    // True while eligible labels are still being collected into the group.
    bool active = false;
    // Member count at which the group is written.
    size_t size = 0;
    GroupKind kind = GroupKind::Open;
    std::vector<size_t> members; // indexes into the chunk
};

struct Inventory
{
    qint64 id, store;
    // End of counting. cancel() can cancel, at this time, labels of the same store printed before
    // it.
    Time end;
};

struct Company
{
    const CompanyDef* def;
    qint64 code;
    QString sif;
    bool returnBlocking;
    // Counter behind newNumber(). The first number a company prints uses 100001.
    qint64 nextNumber = 100000;
    QString reprint;                                     // number of a reversed label, printed again
    // Last number printed in each store, reused by the duplicated-number case.
    std::map<qint64, QString> lastNumber;                // per store
    std::map<qint64, std::pair<qint64, qint64>> pallets; // store -> (open pallet, boxes it still takes)
    // The order being loaded; id 0 means none is open.
    CustomerOrder order;
    // Orders closed so far. Each of the first three closed orders that has an invoice always
    // produces a return.
    int ordersClosed = 0;
    // Last invoiced order and its customer, used by receptions of goods whose invoice was
    // cancelled.
    qint64 lastInvoicedOrder = 0, lastInvoicedCustomer = 0;
    // Returns waiting for their boxes, oldest first. Only the front return receives boxes.
    std::deque<CustomerReturn> returns;
    // Returns created so far. It picks the first three outcomes and caps the first returns at
    // three boxes.
    int returnsMade = 0;
    // Last occurrence report, from which a reversal may remove a box.
    qint64 lastReport = 0;
    // The reception currently filling; id 0 before the first one opens.
    Reception reception;
    // Up to five closed receptions, which boneless labels may name as the origin of the quarters
    // they were cut from.
    std::vector<Reception> recentReceptions;
    std::vector<std::pair<qint64, qint64>> deboningRuns; // (day, ORDEM_PRODUCAO), by day
    std::vector<SalesOrder> salesOrders;                 // by creation
    // Filled only for companies that slaughter. quarters() looks up the day before production.
    std::map<qint64, std::vector<SlaughterLot>> lots;    // by slaughter day
    std::vector<Inventory> inventories;
    // Week number counted from day 0, as printed time divided by seven days, so all cancellations
    // of one week share one transformation.
    std::map<qint64, qint64> transformations; // week -> TRANSFORMACAO_PRODUTO
    BlockGroup group;
    // Groups started so far. The first four take each kind once.
    int groups = 0;
};

struct Label
{
    // The label table and the reversal table share this key sequence, drawn from m_lastLabelId.
    qint64 id = 0;
    QString number;
    int product = 0;
    // References are written as null when 0. store is a store code; room and address are their
    // keys.
    qint64 store = 0, address = 0, room = 0, pallet = 0, order = 0, line = 0, salesOrder = 0, lot = 0;
    qint64 receptionItem = 0, returnItem = 0, shipment = 0, requisitionItem = 0, originReception = 0,
           originTrace = 0;
    // Times, 0 meaning none. printedDay is the print time cut to midnight.
    Time produced = 0, slaughtered = 0, printed = 0, printedDay = 0, validity = 0, left = 0, cancelled = 0;
    qint64 pieces = 1, grams = 0, tare = 0;
    QString sif;
    // Destination market key, 0 for none.
    qint64 market = 0;
    int secondCopy = 0, blocked = 0, shipped = 0, cancelledFlag = 0, released = 0; // -1: null
    QString cancelUser;
    bool eligible = false; // in stock: may join a production block
};

// A block record on its blocking side. When the record is closed, the release side comes from
// m_unblock.
struct Record
{
    qint64 id;
    qint64 sector, motive;
    QString document, note, user;
    Time blocked;
};

// The release chosen by newUnblock(). The record it closes and every release row written after it
// share it.
struct Unblock
{
    qint64 sector, motive;
    QString note, user;
};

// Labels held in memory before they are written. Block groups refer to chunk positions, so they
// must be finished before each chunk is cleared.
constexpr size_t kChunk = 50000;

// ---------------------------------------------------------------------------------------------

class DemoPlant
{
public:
    // m_scale is labels per thousand: 250000 labels give 250. The period is the 60 days ending on
    // m_lastDay, and m_end is its last second, 23:59:59. m_firstDay and m_end are computed from
    // m_lastDay, which works because m_lastDay is declared before them.
    DemoPlant(platform::Session& session, const DemoOptions& options)
        : m_session(session), m_labels(options.labels), m_random(options.seed ^ 0x4B454C4441504C54ull),
          m_scale(double(std::max<qint64>(options.labels, 1)) / 1000.0), m_lastDay(dayNumber(2026, 12, 14)),
          m_firstDay(m_lastDay - 59), m_end(m_lastDay * kDay + 23 * kHour + 59 * kMinute + 59)
    {
    }

    // The order matters. catalogues() creates the companies, lines and products that
    // productionOrders() draws from; slaughter() needs the orders' days; flushAll() writes every
    // parent row before labels(), whose chunks flush again as they fill.
    void run()
    {
        settings();
        catalogues();
        productionOrders();
        slaughter();
        flushAll();
        labels();
    }

private:
    // A count that grows with the plant: perThousand for every thousand labels, within [least, most].
    qint64 grow(qint64 least, double perThousand, qint64 most) const
    {
        // Truncates perThousand * m_scale, then clamps. grow(20, 0.06, 400) gives 20 below about
        // 333 000 labels, 60 at a million, and 400 from about 6.7 million.
        return std::clamp<qint64>(qint64(perThousand * m_scale), least, most);
    }

    // Store code: company 3's frozen store is 32.
    static qint64 store(const Company& c, int s) { return c.code * 10 + s; }
    // Room key and code: company 3's tunnel is 303.
    static qint64 room(const Company& c, int r) { return c.code * 100 + r; }

    // ----- plant settings, companies and catalogues

    void settings()
    {
        // Plant settings the routines read: no clock offset, the traceability format, and company
        // 3's override with the year and day-of-year form.
        setPlantSetting(m_session, QStringLiteral("DESLOCAMENTO_RELOGIO"), QStringLiteral("0"));
        setPlantSetting(m_session, QStringLiteral("FORMATO_RASTREABILIDADE"), QStringLiteral("SIF-DDMMAA"));
        setPlantSetting(m_session, QStringLiteral("FORMATO_RASTREABILIDADE.3"),
                        QStringLiteral("SIF-AAAAJJJ"));
    }

    void catalogues()
    {
        // Writes company rows, return blocking (on only for company 1) and whether labels print
        // the company (on only for company 4). Each working Company keeps a pointer into
        // kCompanies.
        for (const CompanyDef& d : kCompanies) {
            m_empresa.add({num(d.code), text(d.name), text(d.shortName), text(d.sif)});
            m_parametros.add({num(d.code), num(d.code == 1 ? 1 : 0)});
            m_numeroEtiqueta.add({num(d.code), num(d.code == 4 ? 1 : 0)});
            Company c;
            c.def = &d;
            c.code = d.code;
            c.sif = QString::fromLatin1(d.sif);
            // Must agree with the return-blocking parameter written above. arrive() reads this
            // copy instead of the table.
            c.returnBlocking = d.code == 1;
            m_companies.push_back(std::move(c));
        }
        // KELDA and POSTGRES see every company, OPERADOR only the first.
        const std::vector<std::pair<const char*, std::vector<int>>> permissions{
            {"ANA.PEREIRA", {1, 2, 3, 4}}, {"CARLOS.LIMA", {3, 4}}, {"JOAO.SOUZA", {2, 3}},
            {"KELDA", {1, 2, 3, 4}},       {"MARIA.SILVA", {1, 2}}, {"OPERADOR", {1}},
            {"POSTGRES", {1, 2, 3, 4}}};
        for (const auto& [user, companies] : permissions)
            for (int c : companies)
                m_usuarioEmpresa.add({text(user), num(c)});

        // Country keys. The export sales orders below name them by these ids.
        const std::vector<std::tuple<int, const char*, const char*>> countries{
            {1058, "BRASIL", "BR"},         {1600, "CHINA", "CN"},         {1589, "CHILE", "CL"},
            {3514, "HONG KONG", "HK"},      {2402, "EGITO", "EG"},         {6769, "RÚSSIA", "RU"},
            {5860, "ARÁBIA SAUDITA", "SA"}, {2496, "ESTADOS UNIDOS", "US"}};
        for (const auto& [id, name, code] : countries)
            m_pais.add({num(id), text(name), text(code)});

        // Markets and habilitations; 'D' rows are destinations, the others slaughter classifications.
        const std::vector<std::tuple<int, const char*, const char*, const char*, int>> markets{
            {1, "MI", "MERCADO INTERNO", "D", 1},
            {2, "UE", "UNIÃO EUROPEIA - LISTA TRACES", "D", 1},
            {3, "CHN", "CHINA", "D", 1},
            {4, "CHL", "CHILE", "D", 1},
            {5, "HAL", "HALAL - ORIENTE MÉDIO", "D", 1},
            {6, "RUS", "RÚSSIA", "D", 0},
            {7, "EUA", "ESTADOS UNIDOS", "D", 1},
            {8, "HK", "HONG KONG", "D", 1},
            {9, "SEQ", "SEQUESTRO SANITÁRIO", "S", 1},
            {10, "GRX", "GRAXARIA", "S", 1}};
        // Destinations of kind 'D' serve as markets for sales orders, lots and labels. Kind 'S'
        // classifies animals, and slaughter() draws 9 for some of them.
        for (const auto& [id, code, name, kind, active] : markets)
            m_destinoAbate.add({num(id), text(code), text(name), text(kind), num(active)});

        const std::vector<std::pair<const char*, const char*>> downgrades{
            {"HEM", "HEMATOMA"},
            {"CON", "CONTUSÃO"},
            {"ABS", "ABSCESSO"},
            {"FRA", "FRATURA"},
            {"GOR", "EXCESSO DE GORDURA"},
            {"CIS", "CISTICERCOSE CALCIFICADA"},
            {"CTM", "CONTAMINAÇÃO GASTROINTESTINAL"},
            {"DFD", "CARNE ESCURA (PH ELEVADO)"},
            {"ART", "ARTRITE"}};
        // m_downgrades keeps the nine codes in this order. downgrade() indexes it modulo 9.
        for (const auto& [code, name] : downgrades) {
            m_motivoDesclassificacao.add({text(code), text(name)});
            m_downgrades.push_back(QString::fromLatin1(code));
        }

        // Stock locations, cold rooms (id = code) and their addresses.
        const qint64 positions = grow(3, 0.03, 12);
        for (const Company& c : m_companies) {
            for (int s = Finished; s <= Shipping; ++s)
                m_almoxarifado.add({num(store(c, s)), text(kStoreNames[s - 1]), num(c.code)});
            // Six rooms per company. Id and code are both company * 100 + number, and the
            // description ends in the company's short name.
            for (int r = 1; r <= 6; ++r)
                m_camara.add({num(room(c, r)), num(room(c, r)),
                              QVariant(QString::fromUtf8(kRoomNames[r - 1]) + QStringLiteral(" - ") +
                                       QString::fromUtf8(c.def->shortName)),
                              num(r)});
            // Addresses for each store's rooms: streets A to C with the positions above. They are
            // remembered per store in m_addresses for stock() and ship(), together with the room
            // each lies in.
            for (int s = Finished; s <= Shipping; ++s) {
                for (int k = 0; k < 2; ++k) {
                    const int r = kStoreRooms[s - 1][k];
                    // A second room equal to the first means the store has a single room, so it
                    // gets no second set of addresses.
                    if (k == 1 && r == kStoreRooms[s - 1][0]) break;
                    for (char street = 'A'; street <= 'C'; ++street) {
                        for (qint64 p = 1; p <= positions; ++p) {
                            const qint64 id = m_enderecoAlmoxarifado.newId();
                            m_enderecoAlmoxarifado.add({num(id),
                                                        QVariant(QStringLiteral("C%1 RUA %2 - POSIÇÃO %3")
                                                                     .arg(r, 2, 10, QLatin1Char('0'))
                                                                     .arg(QLatin1Char(street))
                                                                     .arg(p, 2, 10, QLatin1Char('0'))),
                                                        num(store(c, s)), num(room(c, r))});
                            m_addresses[store(c, s)].emplace_back(id, room(c, r));
                        }
                    }
                }
            }
        }

        // Materials and products; a material is kept in company 1's store for its cut.
        for (int i = 0; i < kProductCount; ++i) {
            const ProductDef& d = kProducts[i];
            Product p;
            p.seq = i + 1;
            p.def = &d;
            // Frozen cuts go to the frozen store, offal to the offal store, and the rest to
            // finished goods. Validity is 60 days for boneless, 21 for bone-in, and 540 for frozen
            // and offal.
            p.store = d.cut == Cut::Frozen ? FrozenStore : d.cut == Cut::Offal ? OffalStore : Finished;
            p.validityDays = d.cut == Cut::Boneless ? 60 : d.cut == Cut::BoneIn ? 21 : 540;
            m_products.push_back(p);
            // Material code is 700000 plus the product code. Its store is company 1's, whichever
            // company makes the product.
            const qint64 material = 700000 + d.code;
            m_material.add({num(material), text(d.name), num(store(m_companies[0], p.store))});
            // Classification: CCO for bone-in, MIU for offal, CSO for boneless and frozen.
            m_produto.add({num(p.seq), num(d.code), text(d.name), num(material),
                           text(d.cut == Cut::BoneIn  ? "CCO"
                                : d.cut == Cut::Offal ? "MIU"
                                                      : "CSO")});
        }

        for (const SectorDef& s : kSectors)
            m_setor.add({num(s.id), num(s.code), text(s.name), flag(s.active)});
        for (const MotiveDef& m : kMotives)
            m_motivo.add({num(m.id), num(m.code), text(m.name), text(m.kind), num(m.active)});
        for (int f = 0; f < 5; ++f)
            m_familia.add({num(f + 1), num((f + 1) * 10), text(kFamilies[f])});

        // Production lines; company 2's forequarter line works under a second inspection number.
        for (size_t ci = 0; ci < m_companies.size(); ++ci) {
            const Company& c = m_companies[ci];
            const bool slaughter = c.def->slaughter;
            const LineDef* defs = slaughter ? kSlaughterPlantLines : kDeboningPlantLines;
            // These counts must match the two line tables above.
            const int count = slaughter ? 5 : 3;
            for (int k = 0; k < count; ++k) {
                // Line keys are drawn in this loop's order, one per entry pushed to m_lines, which
                // keeps key equal to position plus one. Company 2's second line, its forequarter
                // line, prints a different inspection number, which its orders' traceability codes
                // then carry.
                const Line line{m_linha.newId(), ci, defs[k].kind, defs[k].active,
                                c.code == 2 && k == 1 ? QStringLiteral("4350") : c.sif};
                m_linha.add({num(line.id), text(defs[k].name), num(c.code), QVariant(line.sif),
                             num(line.active ? 1 : 0)});
                m_lines.push_back(line);
            }
        }

        // Twelve production lot parameters. Labels draw their lot with between(1, 12), so these
        // keys must stay 1 to 12.
        for (int i = 1; i <= 12; ++i)
            m_parametroLote.add({num(i), QVariant(QStringLiteral("L%1/2026").arg(i, 3, 10, QLatin1Char('0'))),
                                 QVariant(QStringLiteral("LOTE DE PRODUÇÃO %1 - TURNO %2")
                                              .arg(i)
                                              .arg(QLatin1Char(i % 2 ? 'A' : 'B')))});

        // Barcode layouts by code length: the plain label number, the number after a factory code,
        // and the long export code.
        struct Field
        {
            const char* column;
            int position, digits;
        };
        // Each layout is keyed by the code length it reads, and lists its fields with start
        // position and digit count.
        const std::vector<std::tuple<int, const char*, std::vector<Field>>> layouts{
            {10, "ETIQUETA INTERNA - NÚMERO DA CAIXA", {{"NUMERO_CAIXA", 1, 10}}},
            {13, "ETIQUETA COM CÓDIGO DA FÁBRICA", {{"CODIGO_FABRICA", 1, 3}, {"NUMERO_CAIXA", 4, 10}}},
            {44,
             "GS1-128 EXPORTAÇÃO",
             {{"CODIGO_PRODUTO", 3, 14},
              {"PESO", 21, 6},
              {"DATA_PRODUCAO", 29, 6},
              {"NUMERO_CAIXA", 35, 10}}}};
        for (const auto& [length, name, fields] : layouts) {
            const qint64 id = m_parametroCodigoBarras.newId();
            m_parametroCodigoBarras.add({num(id), num(length), text(name)});
            for (const Field& f : fields)
                m_itemCodigoBarras.add({num(m_itemCodigoBarras.newId()), num(id), text(f.column),
                                        num(f.position), num(f.digits)});
        }

        // Reversal motives 1 to 4, the range reverseLabel() draws from.
        const char* const reversals[] = {"ERRO DE PESAGEM", "PRODUTO LANÇADO NA ORDEM ERRADA",
                                         "ETIQUETA DANIFICADA", "CAIXA DESMONTADA PARA REPROCESSO"};
        for (int i = 0; i < 4; ++i)
            m_motivoEstorno.add({num(i + 1), text(reversals[i])});

        // Business entities: suppliers, then customers (same code as in KELDA_FIN.CLIENTE).
        const qint64 suppliers = grow(8, 0.2, 12);
        for (qint64 i = 0; i < suppliers; ++i) {
            // Places spread with stride 5 modulo 12, starting at index 3.
            const Place& p = kPlaces[(i * 5 + 3) % 12];
            const qint64 entity = m_entidade.newId();
            m_entidade.add({num(entity), num(2001 + i), text(kSuppliers[i]), text(kSuppliers[i]),
                            text(p.city), text(p.state)});
            // Supplier code 301 + i. Received labels print it modulo 1000.
            m_fornecedor.add({num(301 + i), text(kSuppliers[i]), num(entity)});
            // The supplier's inspection number: 1000, 1037, 1074 and so on.
            m_suppliers.push_back({entity, 301 + i, QString::number(1000 + 37 * i)});
        }
        const qint64 customers = grow(20, 0.06, 400);
        for (qint64 i = 0; i < customers; ++i) {
            const qint64 code = 10001 + i;
            QString name, fantasy;
            // Every seventh customer from the fourth is an export customer. Its short name is the
            // first two words of its name.
            if (i % 7 == 3) {
                name = QString::fromUtf8(kExportCustomers[(i / 7) % 6]);
                fantasy = name.section(QLatin1Char(' '), 0, 1);
            } else {
                fantasy = QString::fromUtf8(kCustomerKinds[i % 7]) + QLatin1Char(' ') +
                          QString::fromUtf8(kCustomerNames[(i / 7) % 14]);
                // Odd customers end in LTDA and even ones in EIRELI.
                name = fantasy + (i % 2 ? QStringLiteral(" LTDA") : QStringLiteral(" EIRELI"));
            }
            m_cliente.add({num(code), QVariant(name), QVariant(fantasy)});
            const Place& p = kPlaces[i % 12];
            const qint64 entity = m_entidade.newId();
            m_entidade.add(
                {num(entity), num(code), QVariant(fantasy), QVariant(name), text(p.city), text(p.state)});
            // Customer code is also the entity code. Entity keys continue after the suppliers'.
            m_customers.push_back({code, entity});
        }

        const char* const entryCategories[] = {"COMPRA DE MATÉRIA-PRIMA", "DEVOLUÇÃO DE VENDA",
                                               "RETORNO DE ARMAZENAGEM", "TRANSFERÊNCIA ENTRE FILIAIS"};
        const char* const orderCategories[] = {"VENDA MERCADO INTERNO", "EXPORTAÇÃO",
                                               "TRANSFERÊNCIA ENTRE FILIAIS", "BONIFICAÇÃO"};
        for (int i = 0; i < 4; ++i) {
            m_categoriaEntrada.add({num(i + 1), text(entryCategories[i])});
            m_categoriaPedido.add({num(i + 1), text(orderCategories[i])});
        }

        // Sales orders for production, oldest first, for export markets.
        const std::vector<std::tuple<qint64, qint64, const char*>> exports{
            {2, 2402, "UNIÃO EUROPEIA"}, {3, 1600, "CHINA"},          {4, 1589, "CHILE"},
            {5, 5860, "ORIENTE MÉDIO"},  {7, 2496, "ESTADOS UNIDOS"}, {8, 3514, "HONG KONG"}};
        // Export sales orders per company, from 4 to 200.
        const qint64 perCompany = grow(4, 0.25, 200);
        for (Company& c : m_companies) {
            for (qint64 k = 0; k < perCompany; ++k) {
                // Spread from ten days before the period to its end. With 4 orders, k * 70 / 4
                // puts them on days first-10, first+7, first+25 and first+42.
                const qint64 day = m_firstDay - 10 + (k * 70) / perCompany;
                const auto& [market, country, name] = exports[size_t(m_random.below(6))];
                // Each order names a destination market with its country, and is created between
                // 09:00 and 17:00 of its day.
                const SalesOrder o{m_ordemVenda.newId(), day * kDay + 9 * kHour + m_random.below(8 * kHour),
                                   market};
                m_ordemVenda.add({num(o.id),
                                  QVariant(QStringLiteral("OV %1/2026 - %2 - CORTES BOVINOS")
                                               .arg(o.id, 4, 10, QLatin1Char('0'))
                                               .arg(QString::fromUtf8(name))),
                                  num(c.code), num(country), num(market), when(o.created)});
                c.salesOrders.push_back(o);
            }
        }

        // Stock counts of the finished-goods and frozen stores, twice in the period.
        for (Company& c : m_companies) {
            // Two counts per store, on days 19 and 44 of the period, each running from 07:00 to
            // 17:00.
            for (int s : {int(Finished), int(FrozenStore)}) {
                for (qint64 day : {m_firstDay + 19, m_firstDay + 44}) {
                    const Inventory inv{m_inventario.newId(), store(c, s), day * kDay + 17 * kHour};
                    m_inventario.add(
                        {num(inv.id), num(inv.store), when(day * kDay + 7 * kHour), when(inv.end)});
                    c.inventories.push_back(inv);
                }
            }
        }
    }

    // ----- slaughter: two lots a day per slaughter plant, with their animals and carcass weighings, on
    // the days its quarters come from (the day before production) and its offal is packed (the day itself)

    void slaughter()
    {
        // Markets for a day's second lot, weighted by repetition. The first lot is always market
        // 1.
        static const std::vector<qint64> lotMarkets{1, 2, 3, 3, 5, 7};
        // Animals per lot: 2 to 80.
        const qint64 animals = grow(2, 0.08, 80);
        // The farms the cattle are bought from; each purchase order names one by turns, and every seventh
        // names none (its lots read as the order itself in a label's traceability).
        static const char* const farms[][3] = {
            {"FAZENDA BOA VISTA", "CAMPO GRANDE", "MS"}, {"FAZENDA SANTA LUZIA", "ARAGUAÍNA", "TO"},
            {"SÍTIO TRÊS IRMÃOS", "BARRETOS", "SP"},     {"FAZENDA RIO VERDE", "RIO VERDE", "GO"},
            {"ESTÂNCIA SÃO JOÃO", "ALEGRETE", "RS"},     {"FAZENDA ÁGUA LIMPA", "CÁCERES", "MT"},
            {"FAZENDA PARAÍSO", nullptr, nullptr},
        };
        // Farm keys in the order above. Purchase orders pick one by purchase key modulo the list
        // size.
        std::vector<qint64> properties;
        for (const auto& farm : farms) {
            properties.push_back(m_propriedadeRural.newId());
            m_propriedadeRural.add({num(properties.back()), QVariant(QString::fromUtf8(farm[0])),
                                    farm[1] ? QVariant(QString::fromUtf8(farm[1])) : QVariant(),
                                    farm[2] ? QVariant(QString::fromUtf8(farm[2])) : QVariant()});
        }
        // Each company's production days and the days before them, once each, sorted by company
        // and then day. Companies without slaughter are skipped below.
        std::set<std::pair<size_t, qint64>> days;
        for (const ProductionOrder& o : m_orders) {
            days.emplace(o.company, o.day - 1);
            days.emplace(o.company, o.day);
        }
        for (const auto& [ci, day] : days) {
            Company& c = m_companies[ci];
            if (!c.def->slaughter) continue;
            {
                // One cattle purchase per slaughter day, dated three days earlier. Purchase keys
                // divisible by 7 name no farm.
                const qint64 purchase = m_ordemCompra.newId();
                m_ordemCompra.add(
                    {num(purchase), num(c.code), when((day - 3) * kDay),
                     purchase % 7 == 0 ? QVariant() : num(properties[size_t(purchase) % properties.size()])});
                // Two lots per day, with sequence 1 and 2.
                for (int seq = 1; seq <= 2; ++seq) {
                    const qint64 lot = m_loteAbate.newId();
                    const qint64 market = seq == 1 ? 1 : m_random.pick(lotMarkets);
                    m_loteAbate.add({num(lot), when(day * kDay), num(seq), num(purchase), num(market)});
                    // Recorded before the animals draw their keys: the lot's first animal is the
                    // next key after the last handed out. quarters() can then draw an animal as
                    // firstAnimal plus an offset below the animal count.
                    c.lots[day].push_back({m_registroAbate.lastId() + 1, animals});
                    for (qint64 a = 0; a < animals; ++a) {
                        // First origin: market 1 for 12% of animals, then 9 for 1% of the rest,
                        // otherwise the lot's market.
                        const qint64 first = m_random.chance(0.12) ? 1 : m_random.chance(0.01) ? 9 : market;
                        // Second origin: none for 30% (written null through key(0)), then 1 for
                        // 10% of the rest, otherwise equal to the first.
                        const qint64 second = m_random.chance(0.3) ? 0 : m_random.chance(0.1) ? 1 : first;
                        m_registroAbate.add(
                            {num(m_registroAbate.newId()), num(lot), num(first), key(second)});
                        // One carcass weighing per animal, 230 to 340 kg, two minutes apart from
                        // 06:00.
                        m_carcacaPesagem.add({num(m_carcacaPesagem.newId()), num(lot),
                                              kilos(m_random.between(230000, 340000)),
                                              when(day * kDay + 6 * kHour + a * 2 * kMinute)});
                    }
                }
            }
        }
    }

    // ----- production orders (planning tables) over the period, by company share

    void productionOrders()
    {
        // At least 48 orders; above 12 000 labels, one per 250 labels.
        const qint64 count = std::max<qint64>(48, m_labels / 250);
        // One entry per percent of share, 100 entries in all, so pick() chooses a company in
        // proportion to its share.
        std::vector<size_t> shares;
        for (size_t ci = 0; ci < m_companies.size(); ++ci)
            shares.insert(shares.end(), size_t(kCompanies[ci].share), ci);
        for (qint64 k = 0; k < count; ++k) {
            // Days spread evenly over the 60 days and never decreasing with k. This keeps each
            // company's deboning runs sorted by day for consume().
            const qint64 day = m_firstDay + (k * 60) / count;
            const size_t ci = m_random.pick(shares);
            Company& c = m_companies[ci];
            // Deboning lines make most boxes; lines deactivated during the period worked only in its
            // first half.
            std::vector<const Line*> lines;
            // Deboning lines enter three times and the others once. Inactive lines take part only
            // before day 30 of the period.
            for (const Line& l : m_lines)
                if (l.company == ci && (l.active || day < m_firstDay + 30))
                    lines.insert(lines.end(),
                                 l.kind == LineKind::Hindquarter || l.kind == LineKind::Forequarter ? 3 : 1,
                                 &l);
            // Every company has at least one active line in its table, so the list is never empty.
            const Line& line = *m_random.pick(lines);
            std::vector<int> families;
            // Hindquarter lines make hindquarter cuts and industrial frozen; forequarter lines
            // make forequarter cuts and industrial frozen; quartering makes bone-in; offal makes
            // offal.
            switch (line.kind) {
            case LineKind::Hindquarter:
                families = {1, 3};
                break;
            case LineKind::Forequarter:
                families = {2, 3};
                break;
            case LineKind::Quartering:
                families = {4};
                break;
            case LineKind::Offal:
                families = {5};
                break;
            }
            std::vector<int> candidates;
            for (int i = 0; i < kProductCount; ++i)
                if (std::find(families.begin(), families.end(), kProducts[i].family) != families.end())
                    candidates.push_back(i);
            ProductionOrder o{m_tabelaPcp.newId(), ci, line.id, day, {}};
            // Three to six distinct products, fewer only when the families hold fewer.
            const qint64 items = std::min<qint64>(qint64(candidates.size()), m_random.between(3, 6));
            // Drawn without replacement by erasing each pick from the candidates.
            for (qint64 n = 0; n < items; ++n) {
                const qint64 at = m_random.below(qint64(candidates.size()));
                o.products.push_back(candidates[size_t(at)]);
                candidates.erase(candidates.begin() + at);
            }
            // Sorted, so the order's family is that of its lowest product.
            std::sort(o.products.begin(), o.products.end());
            const int family = kProducts[o.products.front()].family;
            m_tabelaPcp.add({num(o.id),
                             QVariant(QStringLiteral("OP %1 - %2 - %3")
                                          .arg(o.id, 5, 10, QLatin1Char('0'))
                                          .arg(QString::fromUtf8(kFamilies[family - 1]), dayText(day))),
                             when(day * kDay), num(c.code), num(line.id), num(family)});
            for (int p : o.products) {
                // The stored traceability code: usually the one printed on the labels (slaughter day,
                // DDMMYY; a few in the day-of-year form), else blank or empty.
                QVariant trace;
                // The code is DDMMYY for 40% of products and day-of-year for 5%. A single space is
                // stored for 7%, and null for the remaining 48%. The code uses the day before, the
                // slaughter day.
                const double r = m_random.unit();
                if (r < 0.40)
                    trace = traceCode(line.sif, day - 1);
                else if (r < 0.45)
                    trace = traceCodeJulian(line.sif, day - 1);
                else if (r < 0.52)
                    trace = QStringLiteral(" ");
                m_itemTabelaPcp.add({num(o.id), num(m_products[size_t(p)].seq), trace, when(day * kDay)});
            }
            // One or two production runs, each for one of the order's products. Runs on deboning
            // lines are remembered per company for consume() and lastEvening().
            const qint64 runs = m_random.between(1, 2);
            for (qint64 r = 0; r < runs; ++r) {
                const qint64 run = m_ordemProducao.newId();
                m_ordemProducao.add(
                    {num(run), num(o.id), num(m_products[size_t(m_random.pick(o.products))].seq)});
                if (line.kind == LineKind::Hindquarter || line.kind == LineKind::Forequarter)
                    c.deboningRuns.emplace_back(day, run);
            }
            m_orders.push_back(std::move(o));
        }
    }

    // ----- labels

    void labels()
    {
        const qint64 orders = qint64(m_orders.size());
        // The chunk never holds more than kChunk labels. A smaller plant reserves only its own
        // label count.
        m_chunk.reserve(size_t(std::min<qint64>(m_labels, qint64(kChunk))));
        for (qint64 i = 0; i < m_labels; ++i) {
            // Label i belongs to order i * orders / labels. Each order gets an even share, and
            // labels advance through the days in production order.
            makeLabel(m_orders[size_t(i * orders / m_labels)]);
            // The last chunk waits for the end of the run, which finishes the plant's last evening.
            if (m_chunk.size() >= kChunk && i + 1 < m_labels) endChunk();
        }
        // The final chunk finishes open groups and writes the last evening before flushing.
        endChunk(true);
        // Runs after everything is written, because it queries the database.
        rareHistoryEvents();
    }

    void makeLabel(const ProductionOrder& o)
    {
        Company& c = m_companies[o.company];
        // A time between 06:00 and 22:00 of the order's day.
        const Time t = o.day * kDay + 6 * kHour + m_random.below(16 * kHour);
        // A reversal takes its key before this label takes its own, so both tables draw from one
        // sequence without clashing.
        if (m_random.chance(0.004)) reverseLabel(c, o, t);

        Label l;
        l.id = ++m_lastLabelId;
        // 1% of labels start with a null blocked flag. Block groups and returns may overwrite it
        // later.
        l.blocked = m_random.chance(0.01) ? -1 : 0;
        // Released is null for 1% and set for about 3%, otherwise 0. ship() overwrites it.
        l.released = m_random.chance(0.01) ? -1 : m_random.chance(0.03) ? 1 : 0;
        const double r = m_random.unit();
        // 6% are received from a third party, 3.5% are returned from a customer when a return is
        // waiting, and the rest are produced. Without a waiting return, the 3.5% band is produced
        // too.
        if (r < 0.06)
            receivedLabel(l, c, t);
        else if (r < 0.095 && !c.returns.empty())
            returnedLabel(l, c, t);
        else
            producedLabel(l, c, o, t);
        m_chunk.push_back(std::move(l));
        // Only labels that ended in stock may join a block group, and they join by their position
        // in the chunk.
        if (m_chunk.back().eligible) considerBlock(c, m_chunk.size() - 1);
    }

    QString newNumber(Company& c)
    {
        // Company code followed by a nine-digit counter: company 3's first number is 3000100001.
        return QStringLiteral("%1%2").arg(c.code).arg(++c.nextNumber, 9, 10, QLatin1Char('0'));
    }

    void weigh(Label& l)
    {
        // Weight, pieces and tare are drawn within the product's ranges. Bone-in tare is 200 to
        // 400 g; all others take 600 to 1200 g.
        const ProductDef& d = *m_products[size_t(l.product)].def;
        l.grams = m_random.between(d.minKg * 1000, d.maxKg * 1000);
        l.pieces = m_random.between(d.minPieces, d.maxPieces);
        l.tare = d.cut == Cut::BoneIn ? m_random.between(200, 400) : m_random.between(600, 1200);
    }

    void producedLabel(Label& l, Company& c, const ProductionOrder& o, Time t)
    {
        // Line keys are positions plus one; see catalogues().
        const Line& line = m_lines[size_t(o.line - 1)];
        l.product = m_random.pick(o.products);
        const Product& p = m_products[size_t(l.product)];
        l.store = store(c, p.store);
        // A number left by a reversal goes on the company's next produced label, marked as second
        // copy. Otherwise 0.15% of labels repeat the store's last number, giving two boxes with
        // one number.
        if (!c.reprint.isEmpty()) {
            l.number = c.reprint;
            l.secondCopy = 1;
            c.reprint.clear();
        } else if (m_random.chance(0.0015) && !c.lastNumber[l.store].isEmpty()) {
            l.number = c.lastNumber[l.store]; // the same number printed on two boxes
        } else {
            l.number = newNumber(c);
        }
        // Whatever number was used becomes the store's last number.
        c.lastNumber[l.store] = l.number;
        l.order = o.id;
        // 3% of labels name no line.
        l.line = m_random.chance(0.03) ? 0 : line.id;
        // Lot keys 1 to 12 of the production lot parameters.
        l.lot = m_random.between(1, 12);
        l.produced = t;
        l.printed = t;
        // The day the label was printed for: midnight of the order's day.
        l.printedDay = o.day * kDay;
        // Slaughtered the day before, except at the company without slaughter and for 4% of
        // labels, which get no slaughter date.
        l.slaughtered = c.def->slaughter && !m_random.chance(0.04) ? (o.day - 1) * kDay : 0;
        l.validity = t + p.validityDays * kDay;
        weigh(l);
        // 30% print the line's inspection number; the rest leave it null.
        if (m_random.chance(0.3)) l.sif = line.sif;
        if (p.def->cut != Cut::BoneIn && m_random.chance(0.35)) {
            // Made for one of the last export orders opened.
            const auto& orders = c.salesOrders;
            // Binary search for the first sales order created after t. The n orders before it were
            // opened, and one of the latest four of them is chosen.
            const auto opened = std::upper_bound(orders.begin(), orders.end(), t,
                                                 [](Time v, const SalesOrder& s) { return v < s.created; });
            const qint64 n = qint64(opened - orders.begin());
            if (n > 0) {
                const SalesOrder& so = orders[size_t(n - 1 - m_random.below(std::min<qint64>(n, 4)))];
                l.salesOrder = so.id;
                l.market = so.market;
            }
        }
        // Labels without a sales order are market 1 in 80% of cases and null otherwise.
        if (!l.market && m_random.chance(0.8)) l.market = 1;
        // 8% of boneless labels name a recent third-party reception, and one of its traceability
        // rows, as their origin.
        if (p.def->cut == Cut::Boneless && m_random.chance(0.08) && !c.recentReceptions.empty()) {
            // Deboned from quarters received from a third party.
            const Reception& rec = m_random.pick(c.recentReceptions);
            l.originReception = rec.id;
            l.originTrace = m_random.pick(rec.traces).id;
        }
        // 70% of labels that are not bone-in go on a pallet.
        if (p.def->cut != Cut::BoneIn && m_random.chance(0.7)) palletize(l, c);
        // Quarters get carcass parts, may be downgraded, and in 30% of cases are tried for
        // consumption by deboning. A consumed quarter is finished here and never stocked.
        if (p.def->cut == Cut::BoneIn) {
            quarters(l, c, o);
            if (m_random.chance(0.04)) downgrade(l);
            if (m_random.chance(0.3) && consume(l, c, o.day)) return;
        }
        // 18% are shipped, 1% requisitioned and 2.5% cancelled. A shipment or requisition that
        // would fall outside the period returns false and leaves the label in stock.
        const double f = m_random.unit();
        if (f < 0.18) {
            if (ship(l, c)) return;
        } else if (f < 0.19) {
            if (requisition(l)) return;
        } else if (f < 0.215) {
            // A cancelled label is not stocked and cannot join a block group.
            cancel(l, c);
            return;
        }
        stock(l);
        l.eligible = true;
    }

    void receivedLabel(Label& l, Company& c, Time t)
    {
        // Opens or continues the company's reception. Each received label takes one place in it.
        Reception& rec = reception(c, t);
        // 60% are quarters; the rest are boneless cuts.
        const bool quarter = m_random.chance(0.6);
        std::vector<int> candidates;
        for (int i = 0; i < kProductCount; ++i)
            if (kProducts[i].cut == (quarter ? Cut::BoneIn : Cut::Boneless)) candidates.push_back(i);
        l.product = m_random.pick(candidates);
        const Product& p = m_products[size_t(l.product)];
        auto item = rec.items.find(l.product);
        // One reception item per product and reception: 10 to 60 boxes, weighed at 25 kg each.
        if (item == rec.items.end()) {
            const qint64 id = m_itemRecepcao.newId();
            const qint64 n = m_random.between(10, 60);
            m_itemRecepcao.add({num(id), num(rec.id), num(p.seq), num(n), kilos(n * 25000)});
            item = rec.items.emplace(l.product, id).first;
        }
        // The supplier's own label number.
        l.number = QStringLiteral("9%1%2")
                       .arg(rec.supplier->code % 1000, 3, 10, QLatin1Char('0'))
                       .arg(++m_supplierBoxes % 1000000, 6, 10, QLatin1Char('0'));
        // The number above is 9, the supplier code modulo 1000 and a six-digit box counter:
        // supplier 301's first box reads 9301000001. Received labels stay in the received store.
        l.store = store(c, Received);
        l.receptionItem = item->second;
        l.originReception = rec.id;
        const Trace& trace = m_random.pick(rec.traces);
        l.originTrace = trace.id;
        // The label prints the inspection number of the traceability row it comes from.
        l.sif = trace.sif;
        // Made two to six days before reception; the next line puts slaughter the day before that.
        l.produced = rec.time - m_random.between(2, 6) * kDay;
        l.slaughtered = (l.produced / kDay - 1) * kDay;
        l.printed = rec.time;
        l.printedDay = rec.time / kDay * kDay;
        l.validity = l.produced + p.validityDays * kDay;
        l.market = 1;
        weigh(l);
        // 35% of received quarters are consumed from the reception day. Then 5% are requisitioned.
        if (quarter && m_random.chance(0.35) && consume(l, c, rec.time / kDay)) return;
        if (m_random.chance(0.05) && requisition(l)) return;
        stock(l);
        l.eligible = true;
    }

    void returnedLabel(Label& l, Company& c, Time t)
    {
        // Only the oldest return receives boxes. makeLabel calls this only when the queue is not
        // empty.
        CustomerReturn& ret = c.returns.front();
        // The first box makes the return arrive: report, return lot and, where the company blocks
        // returns, the block record.
        if (!ret.report) arrive(c, ret, t);
        // Boxes come back in the order they were loaded.
        const ShippedBox& box = ret.boxes[ret.next++];
        l.product = box.product;
        const Product& p = m_products[size_t(l.product)];
        // Most boxes come back under their own label; a few are relabelled at the dock.
        l.number = m_random.chance(0.9) ? box.number : newNumber(c);
        // 90% of boxes keep their original number; the rest got a new company number above.
        // Returned boxes go to the returns store.
        l.store = store(c, Returns);
        l.order = box.productionOrder;
        l.line = box.line;
        l.lot = box.lot;
        l.produced = box.produced;
        l.slaughtered = box.slaughtered;
        l.validity = box.validity;
        l.printed = ret.arrival;
        l.printedDay = ret.arrival / kDay * kDay;
        l.grams = box.grams;
        l.tare = box.tare;
        l.pieces = box.pieces;
        l.sif = box.sif;
        l.market = 1;
        // The report item and the return-lot item are made with a product's first box. They count
        // every box of that product in the return and weigh them at this box's weight.
        auto item = ret.lotItems.find(l.product);
        if (item == ret.lotItems.end()) {
            const qint64 boxes =
                qint64(std::count_if(ret.boxes.begin(), ret.boxes.end(),
                                     [&](const ShippedBox& b) { return b.product == box.product; }));
            const qint64 reportItem = m_boItem.newId();
            m_boItem.add(
                {num(reportItem), num(ret.report), num(p.seq), num(boxes), kilos(boxes * box.grams)});
            const qint64 id = m_itemLoteDevolucao.newId();
            m_itemLoteDevolucao.add(
                {num(id), num(ret.lot), num(reportItem), num(p.seq), num(boxes), kilos(boxes * box.grams)});
            item = ret.lotItems.emplace(l.product, id).first;
        }
        l.returnItem = item->second;
        stock(l);
        // Only companies that block returns have a record, and their returned labels never become
        // eligible for production blocks.
        if (ret.record) {
            // Held on arrival under the return's block record; the analysis releases all or part.
            history(l.id, kReturnSector, kReturnMotive, 1, ret.blocked, kQualityUsers[0], ret.record,
                    ret.document, QStringLiteral("BLOQUEIO NA RECEPÇÃO DA DEVOLUÇÃO"));
            // Full releases every box and Pending none. Partial releases the first box, holds the
            // second, and then half of the rest, so a partial return always shows both states.
            bool release = ret.outcome == ReturnOutcome::Full;
            if (ret.outcome == ReturnOutcome::Partial)
                release = ret.next == 1 || (ret.next > 2 && m_random.chance(0.5));
            if (release)
                history(l.id, kUnblockSectors[0], kReturnReleaseMotive, 0, ret.released, kQualityUsers[1],
                        ret.record, ret.document, QStringLiteral("CAIXA ÍNTEGRA, RETORNA AO ESTOQUE."));
            // The flag follows the last history row just written.
            l.blocked = release ? 0 : 1;
        } else {
            l.eligible = true;
        }
        // The return leaves the queue after its last box, letting the next one start.
        if (ret.next >= ret.boxes.size()) c.returns.pop_front();
    }

    // A label reversed right after printing: it lives on only in the reversal table, and its
    // number is often printed again on the next box.
    void reverseLabel(Company& c, const ProductionOrder& o, Time t)
    {
        // The reversal takes the next label key, so that key never appears in the label table.
        const qint64 id = ++m_lastLabelId;
        const Product& p = m_products[size_t(m_random.pick(o.products))];
        const QString number = newNumber(c);
        // Motive 1 to 4 for an ordinary reversal.
        qint64 reception = 0, report = 0, motive = m_random.between(1, 4);
        const double r = m_random.unit();
        // 15% of reversals are removed from the open reception and 15% from the last return
        // report, when these exist.
        if (r < 0.15 && c.reception.id)
            reception = c.reception.id; // removed from a reception
        else if (r < 0.3 && c.lastReport)
            report = c.lastReport; // removed from a physical return
        // Reversals from a reception or report carry neither motive nor production order. 60% of
        // ordinary reversals leave their number for the company's next produced label.
        if (reception || report)
            motive = 0;
        else if (m_random.chance(0.6))
            c.reprint = number;
        // Values follow the reversal table's columns. Address, room, pallet, requisition item,
        // cancel user and time stay null, and the cancelled flag is 0. Tare is fixed at 0.8 kg,
        // and the reversal happens 5 minutes to 3 hours after printing.
        m_loteEntradaEstorno.add({num(id),
                                  QVariant(number),
                                  num(p.seq),
                                  num(store(c, p.store)),
                                  QVariant(),
                                  QVariant(),
                                  QVariant(),
                                  key(motive ? o.id : 0),
                                  num(m_random.between(1, 12)),
                                  QVariant(),
                                  QVariant(),
                                  key(reception),
                                  key(report),
                                  when(t),
                                  when(c.def->slaughter ? (o.day - 1) * kDay : 0),
                                  when(t),
                                  when(t + p.validityDays * kDay),
                                  num(m_random.between(p.def->minPieces, p.def->maxPieces)),
                                  kilos(m_random.between(p.def->minKg * 1000, p.def->maxKg * 1000)),
                                  kilos(800),
                                  QVariant(c.sif),
                                  num(0),
                                  QVariant(),
                                  QVariant(),
                                  when(t + m_random.between(5 * kMinute, 3 * kHour)),
                                  QVariant(m_random.pick(kFloorUsers)),
                                  key(motive)});
    }

    // Every kind of event of a label's history, whatever the size of the plant: the rarest ones (a box
    // excluded from a physical return or from a reception, a reception of a cancelled invoice, a reversal
    // recorded without its time) are written once here when the chances above made none. Reads what the
    // plant already holds and draws no random number, so the rest of the plant stays as it was.
    void rareHistoryEvents()
    {
        // Counts with a query. Everything is flushed when this runs, so the counts see every row
        // written.
        auto none = [&](const char* sql) {
            return m_session.execute(QString::fromLatin1(sql), {}).at(0, 0).toLongLong() == 0;
        };
        // The first company with an open reception, a report, an invoiced order and a printed
        // number. Without such a company nothing is added.
        Company* found = nullptr;
        for (Company& c : m_companies)
            if (c.reception.id && c.reception.supplier && c.lastReport && c.lastInvoicedOrder &&
                !c.lastNumber.empty()) {
                found = &c;
                break;
            }
        if (!found) return;
        Company& c = *found;
        // Product index 0, a boneless cut, for every row made here.
        const int product = 0;
        const Product& p = m_products[size_t(product)];
        const Time t = m_end - 8 * kHour;
        // Rows in the received store with fixed values: 20 pieces, 24.5 kg and 0.9 kg tare. An at
        // of 0 writes a null reversal time.
        auto reversal = [&](const QString& number, qint64 reception, qint64 report, Time at, qint64 motive) {
            m_loteEntradaEstorno.add({num(++m_lastLabelId),
                                      QVariant(number),
                                      num(p.seq),
                                      num(store(c, Received)),
                                      QVariant(),
                                      QVariant(),
                                      QVariant(),
                                      QVariant(),
                                      QVariant(),
                                      QVariant(),
                                      QVariant(),
                                      key(reception),
                                      key(report),
                                      when(t - 3 * kDay),
                                      when(t - 4 * kDay),
                                      when(t - kDay),
                                      when(t + p.validityDays * kDay),
                                      num(20),
                                      kilos(24500),
                                      kilos(900),
                                      QVariant(c.sif),
                                      num(0),
                                      QVariant(),
                                      QVariant(),
                                      when(at),
                                      QVariant(kQualityUsers[1]),
                                      key(motive)});
        };
        // A box excluded from a physical return, when the random stream made none.
        if (none("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA_ESTORNO WHERE ID_BOLETIM_OCORRENCIA_DEV IS NOT "
                 "NULL"))
            reversal(newNumber(c), 0, c.lastReport, t, 0);
        // A box excluded from a reception, an hour later.
        if (none("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA_ESTORNO WHERE ID_RECEPCAO_PRODUTO IS NOT NULL"))
            reversal(newNumber(c), c.reception.id, 0, t + kHour, 0);
        // A reversal without time that reuses a number already printed. It is made only when no
        // label lacks a print date and no reversal lacks its time.
        if (none("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA WHERE DATA_ETIQUETA IS NULL") &&
            none("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA_ESTORNO WHERE DATA_ESTORNO IS NULL"))
            reversal(c.lastNumber.begin()->second, 0, 0, 0, 1); // a number in use again
        // Made only when no reception refers to an outgoing invoice. The label joins no block
        // group.
        if (none("SELECT COUNT(*) FROM KELDA_VEN.RECEPCAO_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA IS NOT NULL")) {
            // Goods back from a sale whose invoice was cancelled, with one box received. The invoice names
            // no order, so that no shipped box gains a second invoicing.
            const qint64 outgoing = m_notaSaida.newId();
            m_notaSaida.add({num(outgoing), num(100000 + outgoing), text("1"), text("NFE"), QVariant(),
                             num(c.lastInvoicedCustomer), num(1), QVariant(), when(t - 2 * kDay),
                             when(t - kDay)});
            // Falls back to the supplier's entity if the customer is not in the list.
            qint64 entity = c.reception.supplier->entity;
            for (const Customer& customer : m_customers)
                if (customer.code == c.lastInvoicedCustomer) entity = customer.entity;
            const qint64 rec = m_recepcao.newId();
            m_recepcao.add(
                {num(rec), num(c.code), num(entity), when(t), QVariant(), QVariant(), num(outgoing)});
            const qint64 item = m_itemRecepcao.newId();
            m_itemRecepcao.add({num(item), num(rec), num(p.seq), num(1), kilos(25000)});
            Label l;
            l.id = ++m_lastLabelId;
            l.number = newNumber(c);
            l.product = product;
            l.store = store(c, Received);
            l.receptionItem = item;
            l.originReception = rec;
            l.produced = t - 3 * kDay;
            l.printed = t;
            l.printedDay = t / kDay * kDay;
            l.validity = l.produced + p.validityDays * kDay;
            l.market = 1;
            l.grams = 25000;
            l.tare = 900;
            l.pieces = 20;
            l.sif = c.sif;
            m_chunk.push_back(std::move(l));
        }
        // Writes the label and flushes. No group is active here, since the last endChunk finished
        // them, so no draw is made.
        endChunk();
    }

    // ----- what happens to a label

    void palletize(Label& l, Company& c)
    {
        // The open pallet of this company's store for the label. Its row is written once, with the
        // production time of its first box.
        auto& [pallet, left] = c.pallets[l.store];
        if (left <= 0) {
            pallet = m_pallet.newId();
            // A new pallet takes 30 to 60 boxes.
            left = m_random.between(30, 60);
            const double r = m_random.unit();
            m_pallet.add({num(pallet), when(l.produced),
                          text(r < 0.6   ? "E"
                               : r < 0.9 ? "C"
                                         : "I"),
                          num(l.store)});
        }
        l.pallet = pallet;
        --left;
    }

    // Put away in a cold room, mostly at an address, with the addressing history of some boxes.
    void stock(Label& l)
    {
        // 12% of labels get no room or address.
        if (!m_random.chance(0.88)) return;
        // A random address of the label's store, with the room it lies in.
        const auto& [address, room] = m_random.pick(m_addresses[l.store]);
        l.room = room;
        l.address = m_random.chance(0.92) ? address : 0;
        // 55% of placed labels get an addressing history.
        if (!m_random.chance(0.55)) return;
        Time in = l.printed + m_random.between(10 * kMinute, 2 * kHour);
        const Cut cut = m_products[size_t(l.product)].def->cut;
        // Half of the produced frozen or offal labels, those with a production order, spend 20 to
        // 36 hours in their company's tunnel first. The tunnel's key keeps the room's company part
        // and swaps in the tunnel number.
        if ((cut == Cut::Frozen || cut == Cut::Offal) && l.order && m_random.chance(0.5)) {
            // Frozen in the tunnel first.
            const Time out = in + m_random.between(20 * kHour, 36 * kHour);
            m_enderecamento.add({num(m_enderecamento.newId()), num(l.id), num(room / 100 * 100 + kTunnel),
                                 QVariant(), when(in), when(out), QVariant(m_random.pick(kFloorUsers))});
            in = out;
        }
        // The current position, open-ended, at the address 90% of the time. The entry time is
        // capped at the end of the period.
        m_enderecamento.add({num(m_enderecamento.newId()), num(l.id), num(l.room),
                             key(m_random.chance(0.9) ? l.address : 0), when(std::min(in, m_end)), QVariant(),
                             QVariant(m_random.pick(kFloorUsers))});
    }

    bool ship(Label& l, Company& c)
    {
        // Loaded one to seven days after production.
        const Time at = l.produced + m_random.between(kDay, 7 * kDay);
        // Boxes that would load within the last day of the period stay in stock.
        if (at > m_end - kDay) return false;
        CustomerOrder& order = c.order;
        if (!order.id) openOrder(c, at);
        auto item = order.items.find(l.product);
        // One order item per product: 5 to 120 boxes, weighed at 22 kg each.
        if (item == order.items.end()) {
            const qint64 id = m_itemPedido.newId();
            const qint64 n = m_random.between(5, 120);
            m_itemPedido.add(
                {num(id), num(order.id), num(m_products[size_t(l.product)].seq), num(n), kilos(n * 22000)});
            item = order.items.emplace(l.product, id).first;
        }
        l.shipment = m_itemPedidoLote.newId();
        m_itemPedidoLote.add(
            {num(l.shipment), num(item->second), when(at), QVariant(m_random.pick(kFloorUsers))});
        l.shipped = 1;
        // Released for leaving only when the order has an invoice.
        l.released = order.invoice ? 1 : 0;
        l.left = at;
        // 30% get a closed addressing row that ends at the loading time.
        if (m_random.chance(0.3)) {
            const auto& [address, room] = m_random.pick(m_addresses[l.store]);
            m_enderecamento.add({num(m_enderecamento.newId()), num(l.id), num(room), num(address),
                                 when(l.printed + kHour), when(at), QVariant(m_random.pick(kFloorUsers))});
        }
        order.boxes.push_back({l.number, l.product, l.grams, l.tare, l.pieces, l.produced, l.slaughtered,
                               l.validity, at, l.order, l.line, l.lot, l.sif});
        // The order closes when its box count runs out, and the next shipment opens a new one.
        if (--order.left <= 0) closeOrder(c);
        return true;
    }

    void openOrder(Company& c, Time firstLoad)
    {
        CustomerOrder& order = c.order;
        order.id = m_pedido.newId();
        // With 100 000 labels, grow gives 10, so an order takes 5 to 15 boxes.
        order.left = m_random.between(5, 5 + grow(10, 0.1, 100));
        order.customer = m_random.pick(m_customers).code;
        // Category 1 for 70% of orders, then 2 for 80% of the rest, otherwise 3 or 4.
        const qint64 category = m_random.chance(0.7) ? 1 : m_random.chance(0.8) ? 2 : m_random.between(3, 4);
        const Time issued = firstLoad - m_random.between(kDay, 3 * kDay);
        Time billed = 0;
        // Orders whose first load is more than three days before the end are invoiced in 85% of
        // cases, 2 hours to a day after that load. Others get no invoice rows at all.
        if (firstLoad < m_end - 3 * kDay && m_random.chance(0.85))
            billed = firstLoad + m_random.between(2 * kHour, kDay);
        m_pedido.add(
            {num(order.id), num(c.code), num(order.customer), num(category), when(issued), when(billed)});
        if (!billed) return;
        const qint64 nfe = m_notaFiscal.newId();
        // The access key is built from fixed digits, the company code repeated and padded to 14
        // digits (company 2 gives 02222222222222), the invoice key, and nine random digits.
        m_notaFiscal.add({num(nfe),
                          QVariant(QStringLiteral("17%1%2550010%3%4")
                                       .arg(2612)
                                       .arg(c.code * 1111111111111LL, 14, 10, QLatin1Char('0'))
                                       .arg(nfe, 9, 10, QLatin1Char('0'))
                                       .arg(m_random.below(1000000000LL), 9, 10, QLatin1Char('0'))),
                          when(billed)});
        order.invoice = m_notaSaida.newId();
        m_notaSaida.add({num(order.invoice), num(100000 + order.invoice), text("1"), text("NFE"),
                         num(order.id), num(order.customer), num(category), num(nfe), when(billed),
                         QVariant()});
        // Kept for receptions of goods whose invoice was cancelled.
        c.lastInvoicedOrder = order.id;
        c.lastInvoicedCustomer = order.customer;
    }

    // An order fully loaded: now and then the customer sends part or all of it back.
    void closeOrder(Company& c)
    {
        CustomerOrder& order = c.order;
        // The company's first three closed orders always come back when invoiced. Later invoiced
        // orders return in 25% of cases, and 5% of the others are settled on paper.
        const bool early = c.ordersClosed++ < 3;
        if (order.invoice && (early || m_random.chance(0.25))) {
            CustomerReturn ret;
            ret.order = order.id;
            ret.customer = order.customer;
            ret.invoice = order.invoice;
            const int made = c.returnsMade++;
            // At most 3 boxes for a company's first three returns, later 2 + grow(4, 0.02, 30),
            // but never more than the order loaded. At least 2 when the order has them.
            const qint64 most =
                std::min<qint64>(qint64(order.boxes.size()), made < 3 ? 3 : 2 + grow(4, 0.02, 30));
            const qint64 n = m_random.between(std::min<qint64>(2, most), most);
            ret.whole = n == qint64(order.boxes.size());
            for (qint64 k = 0; k < n; ++k) {
                // The first n boxes, in loading order.
                ret.boxes.push_back(order.boxes[size_t(k)]);
                ret.lastShipped = std::max(ret.lastShipped, order.boxes[size_t(k)].shipped);
            }
            // Every company's first returns show each outcome once; then by chance.
            static const ReturnOutcome firsts[] = {ReturnOutcome::Partial, ReturnOutcome::Full,
                                                   ReturnOutcome::Pending};
            // The first three returns take Partial, Full and Pending in turn; later outcomes are
            // drawn evenly.
            ret.outcome = made < 3 ? firsts[made] : ReturnOutcome(m_random.below(3));
            c.returns.push_back(std::move(ret));
        } else if (order.invoice && m_random.chance(0.05)) {
            // A return settled on paper: no goods came back.
            m_bo.add({num(m_bo.newId()), num(c.code), when(order.boxes.back().shipped + 2 * kDay),
                      num(order.customer), num(order.id), QVariant(), num(order.invoice), QVariant(),
                      QVariant(), text("P"), num(0)});
        }
        // Resetting sets id to 0, so the next shipment opens a new order.
        order = CustomerOrder();
    }

    // The first box of a return arrives: occurrence report, return invoice, return lot and, where the
    // company blocks returns, the block record its boxes are held under.
    void arrive(Company& c, CustomerReturn& ret, Time t)
    {
        // Arrival is at least one to five days after the latest shipment and no earlier than t,
        // capped at three hours before the end. The next line still keeps it at least an hour
        // after the latest shipment.
        const Time arrival =
            std::min(std::max(t, ret.lastShipped + m_random.between(kDay, 5 * kDay)), m_end - 3 * kHour);
        ret.arrival = std::max(arrival, ret.lastShipped + kHour);
        // Return entry invoice, category 2, dated six hours before arrival.
        const qint64 entry = m_notaEntrada.newId();
        m_notaEntrada.add({num(entry), num(500000 + entry), text("1"), text("NFE"),
                           when(ret.arrival - 6 * kHour), num(c.code), QVariant(), num(ret.customer),
                           num(2)});
        ret.report = m_bo.newId();
        // 20% of reports name an export warehouse and a storage remittance.
        const bool warehouse = m_random.chance(0.2);
        m_bo.add(
            {num(ret.report), num(c.code), when(ret.arrival - 12 * kHour), num(ret.customer), num(ret.order),
             num(entry), num(ret.invoice), warehouse ? num(m_random.between(1, 9)) : QVariant(),
             warehouse ? num(m_random.between(100, 999)) : QVariant(), text(ret.whole ? "I" : "P"), num(1)});
        ret.lot = m_loteDevolucao.newId();
        m_loteDevolucao.add({num(ret.lot), num(ret.report), when(ret.arrival)});
        // A later reversal may remove a box from this report.
        c.lastReport = ret.report;
        // Companies without return blocking stop here, and their returned labels are plain stock.
        if (!c.returnBlocking) return;
        ret.record = m_bloqueio.newId();
        ret.blocked = std::min(ret.arrival + m_random.between(10 * kMinute, 2 * kHour), m_end - kHour);
        // The report key in five digits: report 12 gives BO 00012/2026.
        ret.document = QStringLiteral("BO %1/2026").arg(ret.report, 5, 10, QLatin1Char('0'));
        if (ret.outcome != ReturnOutcome::Pending) {
            ret.released = ret.blocked + m_random.between(6 * kHour, 3 * kDay);
            // A release that would fall after the period turns the return into Pending.
            if (ret.released > m_end) ret.outcome = ReturnOutcome::Pending;
        }
        // Releasing labels of a return block closes the record, also when some labels stay blocked.
        const bool closed = ret.outcome != ReturnOutcome::Pending;
        // A closed record carries the release sector and motive in place of the blocking ones, the
        // same shape writeRecord() gives.
        m_bloqueio.add({num(ret.record), num(c.code), num(closed ? kUnblockSectors[0] : kReturnSector),
                        num(closed ? kReturnReleaseMotive : kReturnMotive), QVariant(ret.document),
                        QVariant(QStringLiteral("DEVOLUÇÃO %1 DO PEDIDO %2")
                                     .arg(ret.whole ? QStringLiteral("INTEGRAL") : QStringLiteral("PARCIAL"))
                                     .arg(ret.order)),
                        QVariant(kQualityUsers[0]), when(ret.blocked),
                        closed
                            ? text("DEVOLUÇÃO ANALISADA PELA QUALIDADE. CAIXAS ÍNTEGRAS RETORNAM AO ESTOQUE.")
                            : QVariant(),
                        closed ? QVariant(kQualityUsers[1]) : QVariant(), when(closed ? ret.released : 0),
                        num(ret.report)});
    }

    // The company's open reception, or a new one when it is full.
    Reception& reception(Company& c, Time t)
    {
        Reception& rec = c.reception;
        // The open reception keeps taking labels while it has room.
        if (rec.id && rec.left > 0) {
            --rec.left;
            return rec;
        }
        if (rec.id) {
            // Closed receptions become origins for deboned labels; only the last five are kept.
            c.recentReceptions.push_back(rec);
            if (c.recentReceptions.size() > 5) c.recentReceptions.erase(c.recentReceptions.begin());
        }
        rec = Reception();
        rec.id = m_recepcao.newId();
        // Size 10 to 10 + grow(10, 0.15, 150), less one for the label that opens it.
        rec.left = m_random.between(10, 10 + grow(10, 0.15, 150)) - 1;
        rec.time = t;
        // The pointer stays valid because m_suppliers no longer grows.
        rec.supplier = &m_random.pick(m_suppliers);
        // Entry invoice number: 10000 plus 7 per reception key.
        const qint64 invoiceNumber = 10000 + rec.id * 7;
        qint64 entity = rec.supplier->entity, outgoing = 0;
        QString sif = rec.supplier->sif;
        // In 4% of cases, when the company has invoiced a sale, the goods come back from that
        // sale. A cancelled outgoing invoice is written, the entity becomes the customer, and the
        // traceability prints the company's own inspection number. Otherwise 75% get a supplier
        // entry invoice.
        if (m_random.chance(0.04) && c.lastInvoicedOrder) {
            // Goods back from a sale whose invoice was cancelled.
            outgoing = m_notaSaida.newId();
            m_notaSaida.add({num(outgoing), num(100000 + outgoing), text("1"), text("NFE"),
                             num(c.lastInvoicedOrder), num(c.lastInvoicedCustomer), num(1), QVariant(),
                             when(t - 2 * kDay), when(t - kDay)});
            for (const Customer& customer : m_customers)
                if (customer.code == c.lastInvoicedCustomer) entity = customer.entity;
            sif = c.sif;
        } else if (m_random.chance(0.75)) {
            // The reception below names the invoice number whether or not this entry row was
            // written.
            m_notaEntrada.add({num(m_notaEntrada.newId()), num(invoiceNumber), text("1"), text("NFE"),
                               when(t - 4 * kHour), num(c.code), num(rec.supplier->code), QVariant(),
                               num(1)});
        }
        // A reception of a cancelled sale has no entry number or series, only the outgoing
        // invoice.
        m_recepcao.add({num(rec.id), num(c.code), num(entity), when(t),
                        outgoing ? QVariant() : num(invoiceNumber), outgoing ? QVariant() : text("1"),
                        key(outgoing)});
        // One to three traceability rows. The second names a transit document, and the third
        // prints the inspection number plus 11.
        const qint64 traces = m_random.between(1, 3);
        for (qint64 k = 0; k < traces; ++k) {
            const Trace trace{m_rastreado.newId(), k == 2 ? QString::number(sif.toInt() + 11) : sif};
            int y, m, d;
            // The lot date is three days before reception and one more day back per row, giving
            // lots ending in -01, -02 and -03.
            civil(t / kDay - 3 - k, y, m, d);
            m_rastreado.add(
                {num(trace.id), num(rec.id),
                 QVariant(k == 1 ? QStringLiteral("GTA %1").arg(400000 + trace.id * 13)
                                 : QStringLiteral("NF %1").arg(invoiceNumber, 9, 10, QLatin1Char('0'))),
                 QVariant(QStringLiteral("L%1%2-%3")
                              .arg(d, 2, 10, QLatin1Char('0'))
                              .arg(m, 2, 10, QLatin1Char('0'))
                              .arg(k + 1, 2, 10, QLatin1Char('0'))),
                 QVariant(trace.sif)});
            rec.traces.push_back(trace);
        }
        return rec;
    }

    // Carcass quarters of a bone-in label: animals of the lots slaughtered the day before.
    void quarters(const Label& l, Company& c, const ProductionOrder& o)
    {
        // Lots of the day before production. The company without slaughter has none, so its
        // quarters get no parts.
        const auto day = c.lots.find(o.day - 1);
        if (day == c.lots.end()) return;
        // One or two parts share the label's weight. Each comes from a random animal of a random
        // lot that day, on side 1 or 2; 2% of parts are reversed an hour after production.
        const qint64 parts = m_random.between(1, 2);
        for (qint64 k = 0; k < parts; ++k) {
            const SlaughterLot& lot = m_random.pick(day->second);
            m_quarteio.add({num(m_quarteio.newId()), num(l.id), num(o.id),
                            num(lot.firstAnimal + m_random.below(lot.animals)), num(m_random.between(1, 2)),
                            kilos(l.grams / parts), when(m_random.chance(0.02) ? l.produced + kHour : 0)});
        }
    }

    void downgrade(const Label& l)
    {
        // The first downgraded quarter collects eight motives, more than a history panel shows.
        const qint64 n = m_downgraded++ == 0 ? 8 : m_random.between(1, 3);
        // m_downgraded is incremented before the rows, so the first quarter's eight motives take
        // codes 1 to 8 of the nine, each once.
        for (qint64 k = 0; k < n; ++k)
            m_anomalia.add(
                {num(m_anomalia.newId()), num(l.id), QVariant(m_downgrades[size_t(k + m_downgraded) % 9]),
                 when(l.produced + (k + 1) * 10 * kMinute), QVariant(kQualityUsers[size_t(k % 2)])});
    }

    // The quarter goes into a deboning run of the next days: weighed there, and out of stock.
    bool consume(Label& l, Company& c, qint64 fromDay)
    {
        const auto& runs = c.deboningRuns;
        // deboningRuns is sorted by day, so lower_bound finds the first run after fromDay. Only
        // runs within the four following days count.
        const auto it = std::lower_bound(runs.begin(), runs.end(), std::make_pair(fromDay + 1, qint64(0)));
        if (it == runs.end() || it->first > fromDay + 4) return false;
        // Weighed between 06:00 and 16:00 of the run's day.
        const Time at = it->first * kDay + 6 * kHour + m_random.below(10 * kHour);
        // The deboning weight is the label's weight less up to 299 g.
        m_pesagemDesossa.add({num(m_pesagemDesossa.newId()), num(l.id), num(it->second),
                              kilos(l.grams - m_random.below(300)), when(at),
                              QVariant(m_random.pick(kFloorUsers))});
        // The quarter is cancelled at the weighing and leaves stock at that time.
        l.cancelledFlag = 1;
        l.cancelled = at;
        l.left = at;
        l.cancelUser = m_random.pick(kFloorUsers);
        return true;
    }

    bool requisition(Label& l)
    {
        // Moved out one to three days after printing, and never after the last day of the period.
        const qint64 day = (l.printed + m_random.between(kDay, 3 * kDay)) / kDay;
        if (day > m_lastDay) return false;
        // One requisition per store and day, at 14:00, shared by every label moved that day.
        qint64& req = m_requisitions[std::make_pair(l.store, day)];
        const Time at = day * kDay + 14 * kHour;
        if (!req) {
            req = m_requisicao.newId();
            m_requisicao.add({num(req), num(l.store), when(at)});
        }
        l.requisitionItem = m_requisicaoItem.newId();
        m_requisicaoItem.add({num(l.requisitionItem), num(req), num(m_products[size_t(l.product)].seq),
                              QVariant(m_random.pick(kFloorUsers))});
        // Marked as shipped, since the requisition takes the box out.
        l.shipped = 1;
        l.left = at;
        return true;
    }

    // Cancelled as stock: missing in a stock count, taken into a reclassification, or by hand.
    void cancel(Label& l, Company& c)
    {
        l.cancelledFlag = 1;
        l.cancelUser = m_random.pick(kQualityUsers);
        const double r = m_random.unit();
        // 40% are tried against stock counts: the first count of the same store whose end comes
        // after the label was printed.
        if (r < 0.4) {
            for (const Inventory& inv : c.inventories) {
                if (inv.store == l.store && inv.end > l.printed) {
                    // One inventory product row per count and product.
                    qint64& counted = m_inventoryProducts[std::make_pair(inv.id, l.product)];
                    if (!counted) {
                        counted = m_inventarioProduto.newId();
                        m_inventarioProduto.add(
                            {num(counted), num(inv.id), num(m_products[size_t(l.product)].seq)});
                    }
                    m_inventarioCanceladas.add({num(counted), num(l.id)});
                    l.cancelled = inv.end;
                    return;
                }
            }
        }
        // Labels not cancelled by a count are cancelled one hour to two days after printing,
        // capped at the end of the period.
        l.cancelled = std::min(l.printed + m_random.between(kHour, 2 * kDay), m_end);
        // 25% go into the company's transformation of that week. Its origin is drawn among the
        // first 17 products, the boneless ones, and 80% close a day later. Labels from the 40%
        // band that matched no count are cancelled by hand.
        if (r >= 0.4 && r < 0.65) {
            qint64& id = c.transformations[l.printed / (7 * kDay)];
            if (!id) {
                id = m_transformacao.newId();
                m_transformacao.add({num(id), num(m_products[size_t(m_random.below(17))].seq),
                                     num(store(c, FrozenStore)), when(l.cancelled),
                                     when(m_random.chance(0.8) ? std::min(l.cancelled + kDay, m_end) : 0)});
            }
            m_transformacaoItem.add({num(m_transformacaoItem.newId()), num(id), num(l.id), num(l.pieces)});
        }
    }

    // ----- production blocks

    void considerBlock(Company& c, size_t index)
    {
        BlockGroup& g = c.group;
        // While a group collects, 75% of eligible labels join it. The group is written once it is
        // full.
        if (g.active) {
            if (m_random.chance(0.75)) {
                g.members.push_back(index);
                if (g.members.size() >= g.size) finishGroup(c);
            }
            return;
        }
        const qint64 most = grow(4, 0.05, 40);
        // Start chance 0.12 / (1 + most / 2): 4% when most is 4, about 0.57% when most is 40.
        // Larger groups start less often.
        if (!m_random.chance(0.12 / (1.0 + double(most) / 2.0))) return;
        g.active = true;
        g.size = size_t(m_random.between(1, most));
        // Every company's first groups show each kind once; then by chance.
        const int n = c.groups++;
        const double r = m_random.unit();
        // The first four groups take Open, Closed, Reblocked and Overlapped in enum order. Later
        // groups are 50% Open, 30% Closed, 12% Reblocked and 8% Overlapped.
        g.kind = n < 4      ? GroupKind(n)
                 : r < 0.5  ? GroupKind::Open
                 : r < 0.8  ? GroupKind::Closed
                 : r < 0.92 ? GroupKind::Reblocked
                            : GroupKind::Overlapped;
        g.members = {index};
        // A group of size 1 is written at once.
        if (g.members.size() >= g.size) finishGroup(c);
    }

    Record newRecord(Time at)
    {
        static const char* const formats[] = {"RNC %1/2026", "LAUDO LAB %1", "MEMO SIF %1/2026", "NC-%1",
                                              "OS %1"};
        Record r;
        r.id = m_bloqueio.newId();
        r.sector = m_random.pick(kBlockSectors);
        r.motive = m_random.pick(kBlockMotives);
        // Format by key modulo 5, number key * 7 + 100: key 3 gives MEMO SIF 00121/2026.
        r.document = QString::fromLatin1(formats[r.id % 5]).arg(r.id * 7 + 100, 5, 10, QLatin1Char('0'));
        r.note = m_random.chance(0.8) ? QString::fromUtf8(kBlockNotes[m_random.below(7)]) : QString();
        r.user = m_random.pick(kQualityUsers);
        r.blocked = at;
        return r;
    }

    // Closing a record puts the unblocking sector and motive in place of the blocking ones.
    void writeRecord(const Company& c, const Record& r, Time closed = 0)
    {
        // Column order of the record table. A closed record takes m_unblock's sector, motive,
        // opinion and user, so newUnblock() must run first.
        m_bloqueio.add({num(r.id), num(c.code), num(closed ? m_unblock.sector : r.sector),
                        num(closed ? m_unblock.motive : r.motive), QVariant(r.document), text(r.note),
                        QVariant(r.user), when(r.blocked), closed ? QVariant(m_unblock.note) : QVariant(),
                        closed ? QVariant(m_unblock.user) : QVariant(), when(closed), QVariant()});
    }

    void newUnblock()
    {
        // Replaces the shared release. Rows written afterwards use it until the next call.
        m_unblock = {m_random.pick(kUnblockSectors), m_random.pick(kUnblockMotives),
                     QString::fromUtf8(kReleaseNotes[m_random.below(5)]), m_random.pick(kQualityUsers)};
    }

    void blockRow(const Label& l, const Record& r, Time at)
    {
        history(l.id, r.sector, r.motive, 1, at, r.user, r.id, r.document, r.note);
    }

    void unblockRow(const Label& l, const Record& r, Time at)
    {
        history(l.id, m_unblock.sector, m_unblock.motive, 0, at, m_unblock.user, r.id, r.document,
                m_unblock.note);
    }

    void history(qint64 label, qint64 sector, qint64 motive, int blocked, Time at, const QString& user,
                 qint64 record, const QString& document, const QString& note)
    {
        // key() writes sector, motive and record as null when 0, as for a release without a
        // record.
        m_hist.add({num(m_hist.newId()), num(label), key(sector), key(motive), num(blocked), when(at),
                    QVariant(user), key(record), text(document), text(note)});
    }

    // Writes the block records of a group and the history of its labels. A label's flag always ends
    // equal to its latest history row (greatest date, then greatest id).
    void finishGroup(Company& c)
    {
        BlockGroup& g = c.group;
        g.active = false;
        Time last = 0;
        // Blocks come after the latest print in the group.
        for (size_t i : g.members)
            last = std::max(last, m_chunk[i].printed);
        // Blocked 30 minutes to 3 days after the last print, no later than two hours before the
        // end, but always at least a minute after the last print.
        const Time t0 = std::min(last + m_random.between(30 * kMinute, 3 * kDay),
                                 std::max(last + kMinute, m_end - 2 * kHour));
        GroupKind kind = g.kind;
        // Release comes 1 to 6 days later for Overlapped, leaving room for a second block between,
        // and 2 hours to 6 days otherwise. A reblock follows the release by 1 hour to 3 days.
        const Time t1 = t0 + (kind == GroupKind::Overlapped ? m_random.between(kDay, 6 * kDay)
                                                            : m_random.between(2 * kHour, 6 * kDay));
        const Time t2 = t1 + m_random.between(kHour, 3 * kDay);
        // A release past the end of the period makes the group Open, and a reblock past it makes
        // the group Closed.
        if (kind != GroupKind::Open && t1 > m_end) kind = GroupKind::Open;
        if (kind == GroupKind::Reblocked && t2 > m_end) kind = GroupKind::Closed;

        const Record a = newRecord(t0);
        switch (kind) {
        case GroupKind::Open: {
            // The first open group always shows the same-second cases on its first two labels.
            const bool showcase = m_openGroups == 0;
            // Every twentieth open group, from the second onward, has all its labels cancelled.
            const bool allCancelled = m_openGroups++ % 20 == 1;
            writeRecord(c, a);
            for (size_t k = 0; k < g.members.size(); ++k) {
                Label& l = m_chunk[g.members[k]];
                blockRow(l, a, t0);
                l.blocked = 1;
                // A duplicate block row in the same second; the flag is already 1.
                if ((showcase && k == 0) || m_random.chance(0.02)) {
                    blockRow(l, a, t0); // the same block sent twice within one second
                } else if ((showcase && k == 1) || m_random.chance(0.02)) {
                    // Released alone on the labels tab, without a record; sometimes within the same second.
                    const Time at = showcase || m_random.chance(0.5)
                                        ? t0
                                        : std::min(t0 + m_random.between(kHour, kDay), m_end);
                    // This release has no record or document, so only this label is released.
                    newUnblock();
                    history(l.id, m_unblock.sector, m_unblock.motive, 0, at, m_unblock.user, 0, QString(),
                            m_unblock.note);
                    l.blocked = 0;
                }
                if (allCancelled || m_random.chance(0.03)) {
                    l.cancelledFlag = 1;
                    l.cancelled = std::min(t0 + m_random.between(kHour, 2 * kDay), m_end);
                    l.cancelUser = m_random.pick(kQualityUsers);
                }
            }
            break;
        }
        case GroupKind::Closed:
        case GroupKind::Reblocked:
            // One release shared by the record and every label's release row.
            newUnblock();
            writeRecord(c, a, t1);
            for (size_t i : g.members) {
                blockRow(m_chunk[i], a, t0);
                unblockRow(m_chunk[i], a, t1);
                m_chunk[i].blocked = 0;
            }
            if (kind == GroupKind::Reblocked) {
                // Every other label blocked again under a new document.
                const Record b = newRecord(t2);
                writeRecord(c, b);
                // Labels at even positions are blocked again. Record b stays open.
                for (size_t k = 0; k < g.members.size(); k += 2) {
                    blockRow(m_chunk[g.members[k]], b, t2);
                    m_chunk[g.members[k]].blocked = 1;
                }
            }
            break;
        case GroupKind::Overlapped: {
            // A third of the labels blocked under a second document before the first one was
            // closed: closing the first leaves them blocked by the second.
            const Time tb = t0 + (t1 - t0) / 2;
            // The second block falls halfway between the first block and its release.
            const Record b = newRecord(tb);
            newUnblock();
            writeRecord(c, a, t1);
            // b stays open; a is closed at t1.
            writeRecord(c, b);
            for (size_t k = 0; k < g.members.size(); ++k) {
                Label& l = m_chunk[g.members[k]];
                blockRow(l, a, t0);
                // Positions 1, 4, 7 and so on stay under b. Their last row is b's block at tb, and
                // they get no release row from a.
                if (k % 3 == 1) {
                    blockRow(l, b, tb);
                    l.blocked = 1;
                } else {
                    unblockRow(l, a, t1);
                    l.blocked = 0;
                }
            }
            break;
        }
        }
        g.members.clear();
    }

    // ----- the last evening

    // What the flags do not tell yet on the last evening: on each company's dock a truck is being loaded
    // for a customer (the boxes are on the order, but the dispatch that sets their flag is not confirmed),
    // the first company's order already invoiced; and one quarter went into the day's deboning before its
    // flag was set. These labels still read in stock, and a hold over the last days meets them. Chosen
    // without drawing from the random stream, so that the rest of the plant stays as it was.
    void lastEvening()
    {
        size_t truck = 0;
        // Loading starts three hours before the end.
        const Time loading = m_end - 3 * kHour;
        for (Company& c : m_companies) {
            // Counts as in stock here: the company's own stocked label, unblocked, not shipped,
            // cancelled, received, returned or requisitioned, and printed before loading.
            auto inStock = [&](const Label& l) {
                return l.store / 10 == c.code && l.eligible && l.blocked == 0 && !l.shipment && !l.shipped &&
                       !l.cancelledFlag && !l.receptionItem && !l.returnItem && !l.requisitionItem &&
                       l.printed < loading;
            };
            std::vector<Label*> boxes;
            Label* quarter = nullptr;
            // Newest labels of the final chunk first: up to six boxes and one quarter.
            for (auto it = m_chunk.rbegin(); it != m_chunk.rend(); ++it) {
                if (!inStock(*it)) continue;
                if (m_products[size_t(it->product)].def->cut == Cut::BoneIn) {
                    if (!quarter) quarter = &*it;
                } else if (boxes.size() < 6) {
                    boxes.push_back(&*it);
                }
                if (quarter && boxes.size() >= 6) break;
            }
            if (!boxes.empty() && !m_customers.empty()) {
                // Customers are taken by a fixed stride, not drawn.
                const qint64 customer = m_customers[(truck * 7 + 3) % m_customers.size()].code;
                // Only the first company that has boxes gets an invoiced order.
                const bool invoiced = truck++ == 0;
                const qint64 order = m_pedido.newId();
                m_pedido.add({num(order), num(c.code), num(customer), num(1), when(loading - kDay),
                              when(invoiced ? loading - kHour : 0)});
                if (invoiced) {
                    const qint64 nfe = m_notaFiscal.newId();
                    // This invoice has no access key.
                    m_notaFiscal.add({num(nfe), QVariant(), when(loading - kHour)});
                    const qint64 invoice = m_notaSaida.newId();
                    m_notaSaida.add({num(invoice), num(100000 + invoice), text("1"), text("NFE"), num(order),
                                     num(customer), num(1), num(nfe), when(loading - kHour), QVariant()});
                }
                std::map<int, qint64> items;
                for (size_t k = 0; k < boxes.size(); ++k) {
                    Label& l = *boxes[k];
                    auto item = items.find(l.product);
                    if (item == items.end()) {
                        const qint64 id = m_itemPedido.newId();
                        // Order items of 10 boxes per product.
                        m_itemPedido.add({num(id), num(order), num(m_products[size_t(l.product)].seq),
                                          num(10), kilos(10 * l.grams)});
                        item = items.emplace(l.product, id).first;
                    }
                    // The shipment row links the box to the order, but the shipped flag and
                    // leaving time stay unset, so the label still reads in stock.
                    l.shipment = m_itemPedidoLote.newId();
                    m_itemPedidoLote.add({num(l.shipment), num(item->second),
                                          when(loading + qint64(k) * kMinute),
                                          QVariant(kFloorUsers[k % kFloorUsers.size()])});
                }
            }
            // Weighed in the company's last deboning run, when that run came after the quarter was made.
            if (quarter && !c.deboningRuns.empty()) {
                // The company's last run by day. The weighing is kept only when it comes after the
                // quarter was printed.
                const auto& [day, run] = c.deboningRuns.back();
                const Time at = std::min(day * kDay + 10 * kHour, loading);
                if (at > quarter->printed)
                    m_pesagemDesossa.add({num(m_pesagemDesossa.newId()), num(quarter->id), num(run),
                                          kilos(quarter->grams), when(at), QVariant(kFloorUsers[0])});
            }
        }
    }

    // ----- writing

    void endChunk(bool last = false)
    {
        // Open groups point at chunk positions, so they are written before the chunk is cleared.
        for (Company& c : m_companies)
            if (c.group.active) finishGroup(c);
        // The last evening reads and changes labels of the final chunk, so it must run before they
        // are written.
        if (last) lastEvening();
        for (const Label& l : m_chunk)
            m_loteEntrada.add(
                {num(l.id), QVariant(l.number), num(m_products[size_t(l.product)].seq), num(l.store),
                 key(l.address), key(l.room), key(l.pallet), key(l.order), key(l.line), key(l.salesOrder),
                 key(l.lot), key(l.receptionItem), key(l.returnItem), key(l.shipment), key(l.requisitionItem),
                 key(l.originReception), key(l.originTrace),
                 // The production date is a day, as the date filters compare it; the
                 // label's print time carries the hour.
                 when(l.produced / kDay * kDay), when(l.slaughtered), when(l.printed), when(l.printedDay),
                 when(l.validity), when(l.left), num(l.pieces), kilos(l.grams), kilos(l.tare), text(l.sif),
                 key(l.market), num(l.secondCopy), flag(l.blocked), num(l.shipped), num(l.cancelledFlag),
                 flag(l.released), text(l.cancelUser), when(l.cancelled)});
        m_chunk.clear();
        // Parent rows made for these labels, such as orders, receptions and records, flush in the
        // same pass, parents first.
        flushAll();
    }

    // Tables are written parents first, so every row's references exist when it arrives.
    void flushAll()
    {
        // Companies and catalogues come first, then planning, slaughter, pallets, sales,
        // receptions, returns and block records. Labels follow, and last come the rows that
        // reference labels.
        for (Table* t : {&m_empresa,
                         &m_pais,
                         &m_cliente,
                         &m_usuarioEmpresa,
                         &m_parametros,
                         &m_numeroEtiqueta,
                         &m_almoxarifado,
                         &m_camara,
                         &m_enderecoAlmoxarifado,
                         &m_material,
                         &m_produto,
                         &m_entidade,
                         &m_fornecedor,
                         &m_categoriaEntrada,
                         &m_categoriaPedido,
                         &m_destinoAbate,
                         &m_motivoDesclassificacao,
                         &m_setor,
                         &m_motivo,
                         &m_familia,
                         &m_linha,
                         &m_parametroLote,
                         &m_parametroCodigoBarras,
                         &m_itemCodigoBarras,
                         &m_motivoEstorno,
                         &m_ordemVenda,
                         &m_tabelaPcp,
                         &m_itemTabelaPcp,
                         &m_ordemProducao,
                         &m_propriedadeRural,
                         &m_ordemCompra,
                         &m_loteAbate,
                         &m_registroAbate,
                         &m_carcacaPesagem,
                         &m_inventario,
                         &m_pallet,
                         &m_pedido,
                         &m_itemPedido,
                         &m_itemPedidoLote,
                         &m_notaFiscal,
                         &m_notaSaida,
                         &m_notaEntrada,
                         &m_recepcao,
                         &m_itemRecepcao,
                         &m_rastreado,
                         &m_bo,
                         &m_boItem,
                         &m_loteDevolucao,
                         &m_itemLoteDevolucao,
                         &m_requisicao,
                         &m_requisicaoItem,
                         &m_transformacao,
                         &m_inventarioProduto,
                         &m_bloqueio,
                         &m_loteEntrada,
                         &m_loteEntradaEstorno,
                         &m_hist,
                         &m_quarteio,
                         &m_enderecamento,
                         &m_anomalia,
                         &m_pesagemDesossa,
                         &m_inventarioCanceladas,
                         &m_transformacaoItem})
            t->flush(m_session);
    }

    platform::Session& m_session;
    // Requested label count. Reversal rows are kept apart, and rareHistoryEvents may add one
    // label.
    const qint64 m_labels;
    Random m_random;
    const double m_scale;
    const qint64 m_lastDay, m_firstDay;
    const Time m_end; // the last second of the period

    std::vector<Company> m_companies;
    std::vector<Product> m_products;
    std::vector<Line> m_lines;
    std::vector<ProductionOrder> m_orders;
    std::vector<Supplier> m_suppliers;
    std::vector<Customer> m_customers;
    std::vector<QString> m_downgrades;
    std::map<qint64, std::vector<std::pair<qint64, qint64>>> m_addresses; // store -> (address, room)
    std::map<std::pair<qint64, qint64>, qint64> m_requisitions;           // (store, day) -> requisition
    std::map<std::pair<qint64, int>, qint64> m_inventoryProducts;         // (stock count, product) -> row
    std::vector<Label> m_chunk;
    // Last key of both the label and the reversal table.
    qint64 m_lastLabelId = 0;
    // Counter behind received labels' box numbers.
    qint64 m_supplierBoxes = 0;
    // Downgraded quarters so far; downgrade() offsets its motives by it.
    qint64 m_downgraded = 0;
    // Open groups so far. The first is the showcase, and every twentieth from the second is
    // cancelled.
    int m_openGroups = 0;
    Unblock m_unblock;

    // Each Table lists its columns in the order its add() calls pass values, so the two must
    // change together.
    Table m_empresa{"KELDA_FIS.EMPRESA", "CODIGO_EMPRESA,RAZAO_SOCIAL,NOME_FANTASIA,SIF"};
    Table m_pais{"KELDA_FIS.PAIS", "ID_PAIS,NOME,SIGLA"};
    Table m_cliente{"KELDA_FIN.CLIENTE", "CODIGO_CLIENTE,RAZAO_SOCIAL,NOME_FANTAZIA"};
    Table m_usuarioEmpresa{"KELDA.USUARIO_EMPRESA", "USUARIO,CODIGO_EMPRESA"};
    Table m_parametros{"KELDA_VEN.PARAMETROS", "CODIGO_EMPRESA,ATIVA_BLOQUEIO_DEVOLUCAO"};
    Table m_numeroEtiqueta{"KELDA_PCP.PARAMETRO_NUMERO_ETIQUETA", "CODIGO_EMPRESA,IMPRIME_EMPRESA"};
    Table m_almoxarifado{"KELDA_MAT.ALMOXARIFADO", "CODIGO_ALMOXARIFADO,NOME,CODIGO_EMPRESA"};
    Table m_camara{"KELDA_MAT.CAMARA", "ID_CAMARA,CODIGO_CAMARA,DESCRICAO,NUMERO_CAMARA"};
    Table m_enderecoAlmoxarifado{"KELDA_MAT.ENDERECO_ALMOXARIFADO",
                                 "ID_ENDERECO_ALMOXARIFADO,DESCRICAO,CODIGO_ALMOXARIFADO,ID_CAMARA"};
    Table m_material{"KELDA_MAT.MATERIAL", "CODIGO_MATERIAL,DESCRICAO,CODIGO_ALMOXARIFADO"};
    Table m_produto{"KELDA_VEN.PRODUTO",
                    "SEQUENCIAL_PRODUTO,CODIGO_PRODUTO,DESCRICAO,CODIGO_MATERIAL,TIPO_CLASSIFICACAO"};
    Table m_entidade{"KELDA_VEN.ENTIDADE", "ID_ENTIDADE,CODIGO_ENTIDADE,NOME,RAZAO_SOCIAL,CIDADE,UF"};
    Table m_fornecedor{"KELDA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR,RAZAO_SOCIAL,ID_ENTIDADE"};
    Table m_categoriaEntrada{"KELDA_MAT.CATEGORIA_NOTA_ENTRADA", "SEQUENCIAL_CATEGORIA_ENTRADA,DESCRICAO"};
    Table m_categoriaPedido{"KELDA_VEN.CATEGORIA_PEDIDO", "SEQUENCIAL_CATEGORIA_PEDIDO,DESCRICAO"};
    Table m_destinoAbate{"KELDA_PEC.DESTINO_ABATE", "ID_DESTINO_ABATE,SIGLA,DESCRICAO,TIPO_DESTINO,ATIVO"};
    Table m_motivoDesclassificacao{"KELDA_PEC.MOTIVO_DESCLASSIFICACAO", "SIGLA,DESCRICAO"};
    Table m_setor{"KELDA_PCP.SETOR_INDUSTRIA", "ID_SETOR_INDUSTRIA,CODIGO_SETOR,DESCRICAO,ATIVO"};
    Table m_motivo{"KELDA_PCP.MOTIVO_BLOQUEIO",
                   "ID_MOTIVO_BLOQUEIO,CODIGO_MOTIVO_BLOQUEIO,DESCRICAO,TIPO,ATIVO"};
    Table m_familia{"KELDA_PCP.FAMILIA", "ID_FAMILIA,CODIGO_FAMILIA,DESCRICAO"};
    Table m_linha{"KELDA_PCP.LINHA_PRODUCAO", "ID_LINHA_PRODUCAO,DESCRICAO,CODIGO_EMPRESA,SIF,ATIVA"};
    Table m_parametroLote{"KELDA_PCP.PARAMETRO_LOTE", "ID_PARAMETRO_LOTE,NUMERO_LOTE,DESCRICAO"};
    Table m_parametroCodigoBarras{"KELDA_PCP.PARAMETRO_CODIGO_BARRAS",
                                  "ID_PARAMETRO_CODIGO_BARRAS,CAMPO_CHAVE,DESCRICAO"};
    Table m_itemCodigoBarras{
        "KELDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS",
        "ID_ITEM_PARAMETRO_CODIGO_BARRAS,ID_PARAMETRO_CODIGO_BARRAS,COLUNA_RELACIONADA,POSICAO,"
        "QTD_DIGITOS"};
    Table m_motivoEstorno{"KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO", "ID_MOTIVO_ESTORNO,DESCRICAO"};
    Table m_ordemVenda{"KELDA_VEN.ORDEM_VENDA",
                       "ID_ORDEM_VENDA,DESCRICAO,CODIGO_EMPRESA,PAIS_DESTINO,ID_DESTINO_ABATE,DATA_CRIACAO"};
    Table m_tabelaPcp{"KELDA_PCP.TABELA_PCP",
                      "ID_TABELA_PCP,DESCRICAO,DATA_PROGRAMACAO,CODIGO_EMPRESA,ID_LINHA_PRODUCAO,ID_FAMILIA"};
    Table m_itemTabelaPcp{"KELDA_PCP.ITEM_TABELA_PCP",
                          "ID_TABELA_PCP,SEQUENCIAL_PRODUTO,RASTREABILIDADE,DATA_ETIQUETA"};
    Table m_ordemProducao{"KELDA_PCP.ORDEM_PRODUCAO", "ID_ORDEM_PRODUCAO,ID_TABELA_PCP,SEQUENCIAL_PRODUTO"};
    Table m_propriedadeRural{"KELDA_PEC.PROPRIEDADE_RURAL", "ID_PROPRIEDADE_RURAL,NOME,CIDADE,UF"};
    Table m_ordemCompra{"KELDA_PEC.ORDEM_COMPRA_GADO",
                        "ID_ORDEM_COMPRA_GADO,CODIGO_EMPRESA,DATA,ID_PROPRIEDADE_RURAL"};
    Table m_loteAbate{"KELDA_PEC.LOTE_ABATE",
                      "ID_LOTE_ABATE,DATA,SEQUENCIA,ID_ORDEM_COMPRA_GADO,ID_DESTINO_ABATE"};
    Table m_registroAbate{"KELDA_PEC.REGISTRO_ABATE",
                          "ID_REGISTRO_ABATE,ID_LOTE_ABATE,PROCEDENCIA_FINAL,PROCEDENCIA_FINAL_B"};
    Table m_carcacaPesagem{"KELDA_PEC.CARCACA_PESAGEM", "ID_CARCACA_PESAGEM,ID_LOTE_ABATE,PESO,DATA_PESAGEM"};
    Table m_inventario{"KELDA_PCP.INVENTARIO",
                       "ID_INVENTARIO,CODIGO_ALMOXARIFADO,DATA_INICIO_CONTAGEM,DATA_FIM_CONTAGEM"};
    Table m_pallet{"KELDA_PCP.PALLET", "ID_PALLET,DATA_ABERTURA,SITUACAO,CODIGO_ALMOXARIFADO"};
    Table m_pedido{"KELDA_VEN.PEDIDO",
                   "SEQUENCIAL_PEDIDO,CODIGO_EMPRESA,CODIGO_CLIENTE,SEQUENCIAL_CATEGORIA_PEDIDO,"
                   "DATA_EMISSAO,DATA_FATURAMENTO"};
    Table m_itemPedido{"KELDA_VEN.ITEM_PEDIDO",
                       "SEQUENCIAL_ITEM_PEDIDO,SEQUENCIAL_PEDIDO,SEQUENCIAL_PRODUTO,QUANTIDADE,PESO"};
    Table m_itemPedidoLote{"KELDA_VEN.ITEM_PEDIDO_LOTE",
                           "ID_ITEM_PEDIDO_LOTE,SEQUENCIAL_ITEM_PEDIDO,DATA_MOVIMENTACAO,USUARIO_CRIACAO"};
    Table m_notaFiscal{"KELDA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL,CHAVE_ACESSO,DATA_CRIACAO"};
    Table m_notaSaida{"KELDA_MAT.NOTA_SAIDA",
                      "SEQUENCIAL_NOTA_SAIDA,NOTA_SAIDA,SERIE,ESPECIE,SEQUENCIAL_PEDIDO,"
                      "CODIGO_CLIENTE,SEQUENCIAL_CATEGORIA_PEDIDO,ID_NOTA_FISCAL,DATA_EMISSAO,"
                      "DATA_CANCELAMENTO"};
    Table m_notaEntrada{"KELDA_MAT.NOTA_ENTRADA",
                        "SEQUENCIAL_NOTA_ENTRADA,NOTA_ENTRADA,SERIE,ESPECIE,DATA_ENTRADA,"
                        "CODIGO_EMPRESA,CODIGO_FORNECEDOR,CODIGO_CLIENTE,"
                        "SEQUENCIAL_CATEGORIA_ENTRADA"};
    Table m_recepcao{"KELDA_VEN.RECEPCAO_PRODUTO",
                     "ID_RECEPCAO_PRODUTO,CODIGO_EMPRESA,ID_ENTIDADE,DATA_RECEPCAO,"
                     "NUMERO_NOTA_ENTRADA,SERIE,SEQUENCIAL_NOTA_SAIDA"};
    Table m_itemRecepcao{"KELDA_VEN.ITEM_RECEPCAO_PRODUTO",
                         "ID_ITEM_RECEPCAO_PRODUTO,ID_RECEPCAO_PRODUTO,SEQUENCIAL_PRODUTO,QUANTIDADE,PESO"};
    Table m_rastreado{"KELDA_PCP.RECEPCAO_ITEM_RASTREADO",
                      "ID_RECEPCAO_ITEM_RASTREADO,ID_RECEPCAO_PRODUTO,DOCUMENTO,LOTE,SIF"};
    Table m_bo{
        "KELDA_VEN.BOLETIM_OCORRENCIA_DEV",
        "ID_BOLETIM_OCORRENCIA_DEV,CODIGO_EMPRESA,DATA,CODIGO_CLIENTE,SEQUENCIAL_PEDIDO,SEQUENCIAL_NOTA_"
        "ENTRADA,"
        "SEQUENCIAL_NOTA_SAIDA,ID_ARMAZEM_EXPORTACAO,ID_REMESSA_ARMAZENAGEM,OPERACAO,GERA_RECEPCAO_FISICA"};
    Table m_boItem{
        "KELDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM",
        "ID_BOLETIM_OCORRENCIA_DEV_ITEM,ID_BOLETIM_OCORRENCIA_DEV,SEQUENCIAL_PRODUTO,QUANTIDADE,PESO"};
    Table m_loteDevolucao{"KELDA_VEN.LOTE_DEVOLUCAO", "ID_LOTE_DEVOLUCAO,ID_BOLETIM_OCORRENCIA_DEV,DATA"};
    Table m_itemLoteDevolucao{"KELDA_VEN.ITEM_LOTE_DEVOLUCAO",
                              "ID_ITEM_LOTE_DEVOLUCAO,ID_LOTE_DEVOLUCAO,ID_BOLETIM_OCORRENCIA_DEV_ITEM,"
                              "SEQUENCIAL_PRODUTO,QUANTIDADE,PESO"};
    Table m_requisicao{"KELDA_VEN.REQUISICAO_PRODUTO",
                       "ID_REQUISICAO_PRODUTO,CODIGO_ALMOXARIFADO,DATA_MOVIMENTO"};
    Table m_requisicaoItem{"KELDA_VEN.REQUISICAO_PRODUTO_ITEM",
                           "ID_REQUISICAO_PRODUTO_ITEM,ID_REQUISICAO_PRODUTO,SEQUENCIAL_PRODUTO,USUARIO"};
    Table m_transformacao{
        "KELDA_PCP.TRANSFORMACAO_PRODUTO",
        "ID_TRANSFORMACAO_PRODUTO,PRODUTO_ORIGEM,ALMOXARIFADO_DESTINO,DATA,DATA_FECHAMENTO"};
    Table m_inventarioProduto{"KELDA_PCP.INVENTARIO_PRODUTO",
                              "ID_INVENTARIO_PRODUTO,ID_INVENTARIO,SEQUENCIAL_PRODUTO"};
    Table m_bloqueio{
        "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA",
        "ID_BLOQUEIO_LOTE_ENTRADA,CODIGO_EMPRESA,ID_SETOR_INDUSTRIA,ID_MOTIVO_BLOQUEIO,NUMERO_DOCUMENTO,"
        "OBSERVACAO,USUARIO_BLOQUEIO,DATA_BLOQUEIO,PARECER_DESBLOQUEIO,USUARIO_DESBLOQUEIO,"
        "DATA_DESBLOQUEIO,ID_BOLETIM_OCORRENCIA_DEV"};
    // Thirty-five columns. endChunk writes the print time as DATA_ETIQUETA and the print day as
    // DATA_IMPRESSA.
    Table m_loteEntrada{
        "KELDA_PCP.LOTE_ENTRADA",
        "ID_LOTE_ENTRADA,NUMERO_CAIXA,SEQUENCIAL_PRODUTO,CODIGO_ALMOXARIFADO,ID_ENDERECO_ALMOXARIFADO,"
        "ID_CAMARA,ID_PALLET,ID_TABELA_PCP,ID_LINHA_PRODUCAO,ID_ORDEM_VENDA,ID_PARAMETRO_LOTE,"
        "ID_ITEM_RECEPCAO_PRODUTO,ID_ITEM_LOTE_DEVOLUCAO,ID_ITEM_PEDIDO_LOTE,"
        "ID_REQUISICAO_PRODUTO_ITEM,ID_RECEPCAO_ORIGEM,ID_RASTREIO_ORIGEM,DATA_PRODUCAO,DATA_ABATE,"
        "DATA_ETIQUETA,DATA_IMPRESSA,DATA_VALIDADE,DATA_MOVIMENTACAO_SAIDA,QUANTIDADE,PESO,"
        "TARA_TOTAL,CODIGO_SIF,PROCEDENCIA,SEGUNDA_VIA,BLOQUEADO,EXPEDIDO,CANCELADO,LIBERADO_SAIDA,"
        "USUARIO_CANCELAMENTO,DATA_CANCELAMENTO"};
    // Reversed labels share the label key sequence, so a key appears either here or in the label
    // table, not both.
    Table m_loteEntradaEstorno{
        "KELDA_PCP.LOTE_ENTRADA_ESTORNO",
        "ID_LOTE_ENTRADA,NUMERO_CAIXA,SEQUENCIAL_PRODUTO,CODIGO_ALMOXARIFADO,"
        "ID_ENDERECO_ALMOXARIFADO,ID_CAMARA,ID_PALLET,ID_TABELA_PCP,ID_PARAMETRO_LOTE,"
        "ID_ITEM_RECEPCAO_PRODUTO,ID_REQUISICAO_PRODUTO_ITEM,ID_RECEPCAO_PRODUTO,"
        "ID_BOLETIM_OCORRENCIA_DEV,DATA_PRODUCAO,DATA_ABATE,DATA_ETIQUETA,DATA_VALIDADE,"
        "QUANTIDADE,PESO,TARA_TOTAL,CODIGO_SIF,SEGUNDA_VIA,USUARIO_CANCELAMENTO,"
        "DATA_CANCELAMENTO,DATA_ESTORNO,USUARIO_ESTORNO,ID_MOTIVO_ESTORNO"};
    // AgedHistory renumbers these keys when it writes aged history.
    Table m_hist{
        "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA",
        "ID_HIST_BLOQUEIO_LOTE_ENTRADA,ID_LOTE_ENTRADA,ID_SETOR_INDUSTRIA,ID_MOTIVO_BLOQUEIO,BLOQUEADO,"
        "DATA_OPERACAO,USUARIO,ID_BLOQUEIO_LOTE_ENTRADA,NUMERO_DOCUMENTO,OBSERVACAO_PARECER"};
    Table m_quarteio{"KELDA_PCP.QUARTEIO",
                     "ID_QUARTEIO,ID_LOTE_ENTRADA,ID_TABELA_PCP,ID_REGISTRO_ABATE,BANDA,PESO,DATA_ESTORNO"};
    Table m_enderecamento{
        "KELDA_PCP.ENDERECAMENTO_CAIXA",
        "ID_ENDERECAMENTO_CAIXA,ID_LOTE_ENTRADA,ID_CAMARA,ID_ENDERECO_ALMOXARIFADO,DATA,DATA_SAIDA,"
        "USUARIO"};
    Table m_anomalia{"KELDA_PCP.HISTORICO_ANOMALIA_QUARTOS",
                     "ID_HISTORICO_ANOMALIA_QUARTOS,ID_LOTE_ENTRADA,MOTIVO_DESCLASSIFICACAO,DATA_"
                     "DESCLASSIFICACAO,USUARIO"};
    Table m_pesagemDesossa{
        "KELDA_PEC.PESAGEM_DESOSSA",
        "ID_PESAGEM_DESOSSA,ID_LOTE_ENTRADA,ID_ORDEM_PRODUCAO,PESO,DATA_MOVIMENTO,USUARIO"};
    Table m_inventarioCanceladas{"KELDA_PCP.INVENTARIO_CANCELADAS", "ID_INVENTARIO_PRODUTO,ID_LOTE_ENTRADA"};
    Table m_transformacaoItem{"KELDA_PCP.TRANSFORMACAO_PRODUTO_ITEM",
                              "ID_TRANSFORMACAO_PRODUTO_ITEM,ID_TRANSFORMACAO_PRODUTO,ID_LOTE_ENTRADA,"
                              "QUANTIDADE_CONFERIDA"};
};

// ---------------------------------------------------------------------------------------------
// An aged plant: years of blocks and releases behind a share of the labels

// Adds, after the two months of the demo, the block history a busy plant has gathered: the chosen labels,
// in groups of the same company as a document holds them, blocked under a record and released through it
// round after round over the three years before the two months. Every aged sequence ends in a release
// before the demo's own operations, so each label's latest history row, its flag and its open blocks stay
// what the fresh plant has. Rows are those the block dialog and the release of a document write: the record
// opened by the block and closed by the release (the release's sector, motive, opinion, user and time in
// place of the block's), a block row and a release row per label and round pointing at the record and its
// document. History keys follow time as the server's sequence gives them: the aged rows take the first keys
// and the demo's rows move after them.
class AgedHistory
{
public:
    // Draws its own stream, so the demo's rows do not depend on whether aged history is made.
    AgedHistory(platform::Session& session, const DemoOptions& options)
        : m_session(session), m_random(options.seed ^ 0x454E56454C484543ull), m_share(options.agedShare),
          m_rounds(options.agedRounds)
    {
    }

    // Runs after the demo plant is written: it reads the labels and keys its records after the
    // demo's.
    void run()
    {
        chooseLabels();
        if (m_rows.empty()) return;
        writeRecords();
        writeHistory();
    }

    // Two rows per chosen label and round.
    qint64 historyRows() const { return qint64(m_rows.size()); }

private:
    static constexpr Time kSpan = 1095 * kDay; // three years
    // The first day of the demo's two months (60 days ending 2026-12-14): the aged rows lie before it.
    const Time m_periodStart = (dayNumber(2026, 12, 14) - 59) * kDay;

    struct Group
    {
        qint64 company = 0;
        std::vector<qint64> labels;
    };
    struct Record
    {
        Time blocked, released;
        qint64 company;
        qint64 id = 0;
        // Block and release sector and motive. The record row carries the release pair.
        qint64 sector, motive, releaseSector, releaseMotive;
        // Indexes into kBlockNotes (-1 for none), kReleaseNotes and kQualityUsers.
        int note, opinion, user, releaseUser;
    };
    struct Row
    {
        Time at;
        qint64 label;
        // Index into m_records, whose keys are assigned only in writeRecords().
        size_t record;
        bool blocked;
    };

    void chooseLabels()
    {
        // Every label with its company, by key, so groups gather labels made close together.
        const platform::ResultSet rs = m_session.execute(
            QStringLiteral(
                "SELECT LE.ID_LOTE_ENTRADA, AL.CODIGO_EMPRESA FROM KELDA_PCP.LOTE_ENTRADA LE "
                "JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO "
                "ORDER BY LE.ID_LOTE_ENTRADA"),
            {});
        Group g;
        size_t size = 0;
        for (int r = 0; r < rs.rowCount(); ++r) {
            // Each label is chosen with probability agedShare. The draw happens for every label,
            // chosen or not.
            if (!m_random.chance(m_share)) continue;
            const qint64 company = rs.at(r, 1).toLongLong();
            // A group closes when the company changes or the group reaches its size; a new size of
            // 1 to 30 is then drawn.
            if (!g.labels.empty() && (company != g.company || g.labels.size() >= size)) {
                addGroup(g);
                g = Group();
            }
            if (g.labels.empty()) {
                g.company = company;
                size = size_t(m_random.between(1, 30));
            }
            g.labels.push_back(rs.at(r, 0).toLongLong());
        }
        if (!g.labels.empty()) addGroup(g);
    }

    // The group's rounds, each in its own slice of the three years: blocked within the first half of the
    // slice, released a few hours to a few days later, before the next slice begins.
    void addGroup(const Group& g)
    {
        // Rounds vary by a quarter around agedRounds, so 8 gives 6 to 10. A value that gives no
        // round adds nothing.
        const int rounds = int(m_random.between(m_rounds - m_rounds / 4, m_rounds + m_rounds / 4));
        if (rounds < 1) return;
        // The three years are split into equal slices, one per round: 10 rounds give slices of
        // 109.5 days.
        const Time slice = kSpan / rounds;
        const Time start = m_periodStart - kSpan;
        for (int k = 0; k < rounds; ++k) {
            Record r;
            // Blocked within the first half of its slice.
            r.blocked = start + k * slice + m_random.below(slice / 2);
            // Released between min(2 hours, slice/4) and min(6 days, slice/3) later, with an upper
            // bound of at least one second. Since block plus release stays within 5/6 of the
            // slice, every round ends before the next, and the last before the demo period.
            r.released = r.blocked + m_random.between(std::min<Time>(2 * kHour, slice / 4),
                                                      std::max<Time>(1, std::min<Time>(6 * kDay, slice / 3)));
            r.company = g.company;
            r.sector = m_random.pick(kBlockSectors);
            r.motive = m_random.pick(kBlockMotives);
            r.releaseSector = m_random.pick(kUnblockSectors);
            r.releaseMotive = m_random.pick(kUnblockMotives);
            r.note = m_random.chance(0.8) ? int(m_random.below(7)) : -1;
            r.opinion = int(m_random.below(5));
            r.user = int(m_random.below(qint64(kQualityUsers.size())));
            r.releaseUser = int(m_random.below(qint64(kQualityUsers.size())));
            m_records.push_back(r);
            for (qint64 label : g.labels) {
                // A block row and a release row per label, pointing at the record by index.
                m_rows.push_back({r.blocked, label, m_records.size() - 1, true});
                m_rows.push_back({r.released, label, m_records.size() - 1, false});
            }
        }
    }

    static QString document(const Record& r)
    {
        static const char* const formats[] = {"RNC %1/%2", "LAUDO LAB %1/%2", "MEMO SIF %1/%2", "NC-%1/%2",
                                              "OS %1/%2"};
        int y, m, d;
        civil(r.blocked / kDay, y, m, d);
        // The year is the block's year. Format and numbering follow newRecord(), with key * 7 +
        // 100.
        return QString::fromLatin1(formats[r.id % 5]).arg(r.id * 7 + 100, 5, 10, QLatin1Char('0')).arg(y);
    }

    // Records take the keys after the demo's, in the order they were opened.
    void writeRecords()
    {
        // Sorted by block time, ties by creation order, so record keys grow with time.
        std::vector<size_t> order(m_records.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return m_records[a].blocked != m_records[b].blocked ? m_records[a].blocked < m_records[b].blocked
                                                                : a < b;
        });
        // Keys continue after the largest record key the demo wrote.
        qint64 next = m_session
                          .execute(QStringLiteral("SELECT COALESCE(MAX(ID_BLOQUEIO_LOTE_ENTRADA), 0) FROM "
                                                  "KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"),
                                   {})
                          .at(0, 0)
                          .toLongLong();
        Table records{"KELDA_PCP.BLOQUEIO_LOTE_ENTRADA",
                      "ID_BLOQUEIO_LOTE_ENTRADA,CODIGO_EMPRESA,ID_SETOR_INDUSTRIA,ID_MOTIVO_BLOQUEIO,"
                      "NUMERO_DOCUMENTO,OBSERVACAO,USUARIO_BLOQUEIO,DATA_BLOQUEIO,PARECER_DESBLOQUEIO,"
                      "USUARIO_DESBLOQUEIO,DATA_DESBLOQUEIO,ID_BOLETIM_OCORRENCIA_DEV"};
        int pending = 0;
        for (size_t i : order) {
            Record& r = m_records[i];
            r.id = ++next;
            // Each record is written already closed: release sector and motive in place of the
            // block's, with the release opinion, user and time.
            records.add({num(r.id), num(r.company), num(r.releaseSector), num(r.releaseMotive),
                         QVariant(document(r)), r.note < 0 ? QVariant() : text(kBlockNotes[r.note]),
                         QVariant(kQualityUsers[size_t(r.user)]), when(r.blocked),
                         text(kReleaseNotes[r.opinion]), QVariant(kQualityUsers[size_t(r.releaseUser)]),
                         when(r.released), QVariant()});
            // Rows go out in batches of kBatch to bound memory.
            if (++pending == kBatch) {
                records.flush(m_session);
                pending = 0;
            }
        }
        records.flush(m_session);
    }

    // The demo's history rows move after the aged ones (through negative keys, so that no key is ever
    // taken twice within the statement), and the aged rows take the first keys in the order of time.
    void writeHistory()
    {
        // Time order, ties by label, so history keys follow time.
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const Row& a, const Row& b) { return a.at != b.at ? a.at < b.at : a.label < b.label; });
        const qint64 n = qint64(m_rows.size());
        // Negating every demo key first moves them out of the positive range. The next statement
        // sets each to n plus its old key, so demo key 5 becomes n + 5. A direct addition could
        // meet a key not yet moved.
        m_session.execute(
            QStringLiteral("UPDATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                           "SET ID_HIST_BLOQUEIO_LOTE_ENTRADA = -ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
            {});
        m_session.execute(
            QStringLiteral("UPDATE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                           "SET ID_HIST_BLOQUEIO_LOTE_ENTRADA = %1 - ID_HIST_BLOQUEIO_LOTE_ENTRADA")
                .arg(n),
            {});
        Table history{"KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA",
                      "ID_HIST_BLOQUEIO_LOTE_ENTRADA,ID_LOTE_ENTRADA,ID_SETOR_INDUSTRIA,ID_MOTIVO_BLOQUEIO,"
                      "BLOQUEADO,DATA_OPERACAO,USUARIO,ID_BLOQUEIO_LOTE_ENTRADA,NUMERO_DOCUMENTO,"
                      "OBSERVACAO_PARECER"};
        std::vector<QString> documents(m_records.size());
        for (size_t i = 0; i < m_records.size(); ++i)
            documents[i] = document(m_records[i]);
        // Aged rows take keys 1 to n, the keys the demo rows left free.
        qint64 id = 0;
        int pending = 0;
        for (const Row& row : m_rows) {
            const Record& r = m_records[row.record];
            // A block row carries the record's block sector, motive, user and note; a release row
            // carries its release sector, motive, user and opinion.
            if (row.blocked)
                history.add({num(++id), num(row.label), num(r.sector), num(r.motive), num(1), when(row.at),
                             QVariant(kQualityUsers[size_t(r.user)]), num(r.id),
                             QVariant(documents[row.record]),
                             r.note < 0 ? QVariant() : text(kBlockNotes[r.note])});
            else
                history.add({num(++id), num(row.label), num(r.releaseSector), num(r.releaseMotive), num(0),
                             when(row.at), QVariant(kQualityUsers[size_t(r.releaseUser)]), num(r.id),
                             QVariant(documents[row.record]), text(kReleaseNotes[r.opinion])});
            if (++pending == kBatch) {
                history.flush(m_session);
                pending = 0;
            }
        }
        history.flush(m_session);
    }

    static constexpr int kBatch = 50000;

    platform::Session& m_session;
    Random m_random;
    const double m_share;
    const int m_rounds;
    std::vector<Record> m_records;
    std::vector<Row> m_rows;
};

// SQLite: no journal and no syncing while the plant is loaded; the plant ends in rollback-journal
// mode, the only one in which a commit spans every attached file atomically.
void sqliteLoadingMode(platform::Session& session, bool loading)
{
    QString script;
    QStringList names = schemas();
    names.prepend(QStringLiteral("main"));
    for (const QString& s : names)
        script += loading ? QStringLiteral("PRAGMA %1.journal_mode = OFF; PRAGMA %1.synchronous = OFF; "
                                           "PRAGMA %1.cache_size = -65536;")
                                .arg(s)
                          : QStringLiteral("PRAGMA %1.journal_mode = DELETE; PRAGMA %1.synchronous = FULL; "
                                           "PRAGMA %1.cache_size = -2000;")
                                .arg(s);
    // One script for all schemas.
    session.executeScript(script);
}

// PostgreSQL checks a foreign key row by row while rows are copied in, which costs more than the
// load itself. The plant's keys are dropped for the load and put back as they were (same names and
// definitions) in the same transaction: adding a key checks all rows at once.
class ForeignKeysSetAside
{
public:
    explicit ForeignKeysSetAside(platform::Session& session) : m_session(session)
    {
        // Foreign keys of the plant's schemas, matched by the LIKE pattern. Each comes with its
        // table, name and definition as PostgreSQL prints them, ordered by constraint oid.
        const platform::ResultSet rs = session.execute(
            QStringLiteral(
                "SELECT CAST(CAST(c.conrelid AS regclass) AS TEXT), c.conname, pg_get_constraintdef(c.oid) "
                "FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                "WHERE c.contype = 'f' AND n.nspname LIKE 'kelda%' ORDER BY c.oid"),
            {});
        QString drop;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString table = rs.at(r, 0).toString();
            // Names are quoted, doubling any inner quote, so they survive in the statements.
            const QString name = QLatin1Char('"') +
                                 rs.at(r, 1).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                 QLatin1Char('"');
            drop += QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;\n").arg(table, name);
            // The restore script adds each key back with its name and printed definition, in the
            // same order.
            m_restore += QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3;\n")
                             .arg(table, name, rs.at(r, 2).toString());
        }
        // Dropped within the open transaction, so a rollback brings the keys back.
        if (!drop.isEmpty()) session.executeScript(drop);
    }

    void restore()
    {
        // Adding the keys checks every loaded row at once. Clearing makes a second call do
        // nothing.
        if (!m_restore.isEmpty()) m_session.executeScript(m_restore);
        m_restore.clear();
    }

private:
    platform::Session& m_session;
    QString m_restore;
};

} // namespace

void generateDemoPlant(platform::Session& session, const DemoOptions& options)
{
    // At least one label is required, because labels() divides by the label count when assigning
    // labels to orders.
    if (options.labels < 1)
        throw platform::Exception(
            QStringLiteral("Planta de demonstração: o número de etiquetas deve ser positivo."));
    const bool sqlite = session.kind() == platform::Session::Kind::SQLite;
    if (sqlite) sqliteLoadingMode(session, true);
    try {
        session.begin();
        if (sqlite) {
            // SQLite needs no key handling here.
            DemoPlant(session, options).run();
            if (options.aged) AgedHistory(session, options).run();
        } else {
            // Keys are dropped inside the transaction and restored before commit, so a failure
            // rolls back the data and the drop together.
            ForeignKeysSetAside keys(session);
            DemoPlant(session, options).run();
            if (options.aged) AgedHistory(session, options).run();
            keys.restore();
            // Keys were written explicitly: the sequences go on after them.
            session.executeScript(QStringLiteral(
                "SELECT setval('kelda_pcp.sq_bloqueio_lote_entrada', "
                "COALESCE(MAX(id_bloqueio_lote_entrada), 0) + 1, false) FROM kelda_pcp.bloqueio_lote_entrada;"
                "SELECT setval('kelda_pcp.sq_hist_bloqueio_lote_entrada', "
                "COALESCE(MAX(id_hist_bloqueio_lote_entrada), 0) + 1, false) FROM "
                "kelda_pcp.hist_bloqueio_lote_entrada;"));
        }
        // Commits the plant, the aged history and the restored keys at once.
        session.commit();
    } catch (...) {
        try {
            session.rollback();
            if (sqlite) sqliteLoadingMode(session, false);
        } catch (...) {
        }
        throw;
    }
    if (sqlite) sqliteLoadingMode(session, false);
    // Gathers planner statistics over the loaded tables on both backends.
    session.executeScript(QStringLiteral("ANALYZE"));
}

} // namespace plantdb
