// Legacy Excel workbooks (BIFF8 of Excel 97 to 2003, BIFF5/7 of Excel 5 and 95): the
// "Workbook" (or "Book") stream of the compound file, read record by record. Every length
// is checked against the bytes before it is used, so damage ends in a message; what the
// grid cannot hold (a password, a macro sheet with cells) is refused, never dropped.

#include "basics/compound_file.h"
#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace workbook {

namespace {

// Files above 256 MiB are refused before they are read into memory.
constexpr qint64 max_file_bytes = qint64(256) << 20;
// As many cells as the largest BIFF8 sheet holds, for the whole book.
constexpr qint64 max_book_cells = qint64(65536) * 256;
// Formula tokens decoded in all (a shared formula's once per cell), far beyond real books.
constexpr qint64 max_decoded_tokens = qint64(256) << 20;

// The BIFF record types this reader acts on; every other record, in the globals or in a sheet, is
// passed over.
enum : std::uint16_t {
    rt_formula = 0x0006,
    rt_eof = 0x000A,
    rt_externsheet = 0x0017,
    rt_datemode = 0x0022,
    rt_filepass = 0x002F,
    rt_continue = 0x003C,
    rt_window1 = 0x003D,
    rt_codepage = 0x0042,
    rt_boundsheet = 0x0085,
    rt_mulrk = 0x00BD,
    rt_mulblank = 0x00BE,
    rt_rstring = 0x00D6,
    rt_sst = 0x00FC,
    rt_labelsst = 0x00FD,
    rt_supbook = 0x01AE,
    rt_blank = 0x0201,
    rt_number = 0x0203,
    rt_label = 0x0204,
    rt_boolerr = 0x0205,
    rt_string = 0x0207,
    rt_array = 0x0221,
    rt_rk = 0x027E,
    rt_format = 0x041E,
    rt_xf = 0x00E0,
    rt_shrfmla = 0x04BC,
    rt_bof = 0x0809,
};

// A message that ends the reading; the callers add the sheet and cell.
struct refusal {
    QString text;
};

// Every refusal travels as an exception up to read_xls_bytes, which turns it into the "Cannot read
// ... as Excel workbook" message; sheet_reader::read first puts the sheet's name in front.
[[noreturn]] void refuse(const QString& text) { throw refusal{text}; }

const QString& damaged_record()
{
    static const QString t = QStringLiteral("a record ends before its contents (the file is damaged).");
    return t;
}

// Little-endian readers over raw bytes; they do no bounds checks, so callers check the length
// first.
std::uint16_t u16(const char* p) { return std::uint16_t(quint8(p[0]) | (quint8(p[1]) << 8)); }
std::uint32_t u32(const char* p) { return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16); }
// Eight little-endian bytes reinterpreted as an IEEE double, whatever this machine's byte order.
double f64(const char* p)
{
    std::uint64_t bits = std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

// Bijective base 26 from a 0-based column: 0 gives A, 25 gives Z, 26 gives AA (c=27 puts A, then
// c=1 puts another A), 701 gives ZZ.
QString column_letters(int column)  // from 0
{
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// Cell error codes to their names; an unknown code gives an empty text, which callers treat as a
// refusal or as no result.
QString error_text(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return {};
    }
}

// An RK packs a number into 32 bits: bit 1 marks a signed 30-bit integer in the upper bits,
// otherwise those bits are the high half of a double whose low half is zero; bit 0 divides by 100.
// 0x193 has both bits set: 403 >> 2 = 100, and 100 / 100 = 1.0.
double rk_value(std::uint32_t rk)
{
    double v = (rk & 2) ? double(std::int32_t(rk) >> 2) : std::bit_cast<double>(std::uint64_t(rk & 0xFFFFFFFCu) << 32);
    return (rk & 1) ? v / 100 : v;
}

// A record's data and that of the CONTINUE records after it, read as one: a text's
// characters that run on into the next piece start there with a fresh flags byte.
class pieces {
public:
    // The views point into the stream, which must outlive this object; any read past the last
    // piece refuses with the damaged-record message.
    explicit pieces(std::vector<QByteArrayView> parts) : parts_(std::move(parts)) {}

    // settle() skips used-up and empty pieces, so at_end is true only when no byte is left in any
    // piece.
    bool at_end()
    {
        settle();
        return part_ >= parts_.size();
    }
    std::uint8_t u8()
    {
        settle();
        if (part_ >= parts_.size()) refuse(damaged_record());
        return quint8(parts_[part_][at_++]);
    }
    // Numbers are built from single bytes, so one split across a CONTINUE boundary still reads
    // correctly; unlike texts, it gets no flags byte in the new piece.
    std::uint16_t u16v()
    {
        const std::uint16_t low = u8();
        return std::uint16_t(low | (u8() << 8));
    }
    std::uint32_t u32v()
    {
        const std::uint32_t low = u16v();
        return low | (std::uint32_t(u16v()) << 16);
    }
    // Skips across pieces without reading them; the 64-bit count keeps runs * 4 from wrapping, and
    // a size larger than the data refuses at its end.
    void skip(std::uint64_t n)
    {
        while (n > 0) {
            settle();
            if (part_ >= parts_.size()) refuse(damaged_record());
            const std::uint64_t k = std::min<std::uint64_t>(n, std::uint64_t(parts_[part_].size() - at_));
            at_ += qsizetype(k);
            n -= k;
        }
    }
    // `count` characters, 16-bit when `wide`; a new piece restates the width.
    QString chars(std::uint32_t count, bool wide)
    {
        QString out;
        out.reserve(qsizetype(count));
        while (count > 0) {
            // A piece used up mid-text means the next piece starts with a flags byte whose bit 0
            // sets the width of the characters that follow; a missing or empty next piece is
            // damage.
            if (part_ < parts_.size() && at_ >= parts_[part_].size()) {
                ++part_;
                at_ = 0;
                if (part_ >= parts_.size() || parts_[part_].isEmpty()) refuse(damaged_record());
                wide = quint8(parts_[part_][at_++]) & 1;
            } else if (part_ >= parts_.size()) {
                refuse(damaged_record());
            }
            const QByteArrayView p = parts_[part_];
            // Whole characters only: with 3 bytes left and wide characters, avail is 1 and the odd
            // byte remains.
            const qsizetype avail = (p.size() - at_) / (wide ? 2 : 1);
            const std::uint32_t k = std::uint32_t(std::min<qint64>(count, avail));
            // k is 0 either at the exact end of a piece, where the next pass moves on to the
            // following piece, or when only half of a wide character is left, which cannot be
            // completed.
            if (k == 0) {
                if (p.size() > at_) refuse(damaged_record());  // half a character
                continue;
            }
            const char* d = p.data() + at_;
            for (std::uint32_t i = 0; i < k; ++i)
                out.append(wide ? QChar(::workbook::u16(d + 2 * i)) : QChar(quint8(d[i])));
            at_ += qsizetype(k) * (wide ? 2 : 1);
            count -= k;
        }
        return out;
    }
    // BIFF8's text with its header: count (16 or 8 bits), flags, the counts of rich-text
    // runs and phonetic bytes (skipped after the characters).
    QString unicode_string(bool short_count = false)
    {
        // short_count reads the 8-bit count that BOUNDSHEET names use; flags bit 0 sets the width,
        // bit 3 adds a 16-bit run count and bit 2 a 32-bit phonetic size. Runs take 4 bytes each,
        // so 3 runs skip 12 bytes after the characters.
        const std::uint32_t count = short_count ? u8() : u16v();
        const std::uint8_t flags = u8();
        const std::uint32_t runs = (flags & 0x08) ? u16v() : 0;
        const std::uint32_t phonetic = (flags & 0x04) ? u32v() : 0;
        QString s = chars(count, flags & 1);
        skip(std::uint64_t(runs) * 4);
        skip(phonetic);
        return s;
    }
    // Bytes not yet read in all pieces together, used to bound counts taken from the data.
    qint64 left() const
    {
        qint64 n = 0;
        for (std::size_t i = part_; i < parts_.size(); ++i) n += parts_[i].size() - (i == part_ ? at_ : 0);
        return n;
    }

private:
    void settle()
    {
        while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
    }
    std::vector<QByteArrayView> parts_;
    std::size_t part_ = 0;
    qsizetype at_ = 0;
};

// A record as found in the stream: a 4-byte header of type and size, then at most 65535 bytes of
// data, held as a view into the stream.
struct record {
    std::uint16_t type = 0;
    QByteArrayView data;
    qsizetype next = 0;  // where the next record starts
};

// The record at `at`, checked against the stream.
record record_at(const QByteArray& stream, qsizetype at)
{
    // The header and then the declared size are checked against the end of the stream before the
    // view is made, so a record never reaches past it.
    if (stream.size() - at < 4) refuse(QStringLiteral("the workbook stream ends inside a record (the file is truncated)."));
    record r;
    r.type = u16(stream.constData() + at);
    const qsizetype size = u16(stream.constData() + at + 2);
    if (stream.size() - at - 4 < size) refuse(QStringLiteral("the workbook stream ends inside a record (the file is truncated)."));
    r.data = QByteArrayView(stream.constData() + at + 4, size);
    r.next = at + 4 + size;
    return r;
}

// The record's data with the CONTINUE records that follow it; `at` moves past them.
std::vector<QByteArrayView> with_continues(const QByteArray& stream, const record& first, qsizetype& at)
{
    // Only CONTINUE records directly after the first record join it; the first other record ends
    // the list and is left for the caller to read next.
    std::vector<QByteArrayView> parts{first.data};
    at = first.next;
    while (at < stream.size()) {
        const record r = record_at(stream, at);
        if (r.type != rt_continue) break;
        parts.push_back(r.data);
        at = r.next;
    }
    return parts;
}

struct sheet_entry {
    QString name;
    // The stream offset of the sheet's BOF record, taken from BOUNDSHEET and checked by
    // sheet_reader::read before use.
    std::uint32_t offset = 0;
    std::uint8_t kind = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 VBA module
};

// What the workbook part before the sheets tells: filled once by read_globals, then read by every
// sheet_reader and formula_decoder without being changed.
struct globals {
    // False for BIFF5/7, whose texts are 8-bit in the book's code page and whose formulas are
    // never decoded.
    bool biff8 = true;
    QByteArray codec = "windows-1252";  // of BIFF5 texts
    // Shared texts by index, as LABELSST records name them; only BIFF8 books have them.
    std::vector<QString> sst;
    std::vector<sheet_entry> sheets;
    // Index among all BOUNDSHEET entries, including ones not kept as sheets; read_xls_bytes maps
    // it onto the kept sheets.
    int active = 0;
    // EXTERNSHEET entries: the sheet a 3-D reference names, when in this book.
    std::vector<std::optional<int>> extern_sheets;
    bool password = false;
    // A book of the 1904 date system (old Mac Excel): its dates are moved to the 1900
    // system's serial numbers, which the workbook and .xlsx use.
    bool date1904 = false;
    std::vector<bool> date_xf;  // by XF index: its number format shows a date or time
};

constexpr double days_1900_to_1904 = 1462;

// Whether a number format shows a date or time: the built-in ones by number, the file's
// own by their code (d, m, y, h or s outside quoted texts, escapes and colours).
bool is_date_format(int index, const QString& code)
{
    // The built-in date and time formats go by index alone, so such a format counts even when the
    // file never writes its code.
    if ((index >= 14 && index <= 22) || (index >= 27 && index <= 36) || (index >= 45 && index <= 47) || (index >= 50 && index <= 58))
        return true;
    // Skips quoted text, escaped characters (\, _ and * take the next one literally) and bracketed
    // sections such as [Red]; inside brackets only h or s counts, so [h]:mm is a time. "0.00"
    // gives false, "dd/mm" true, "\"m\"0" false.
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
            if (c == u'h' || c == u's') return true;  // elapsed time, [h]:mm
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character stands for itself
        } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

// Decodes BIFF5 bytes with the book's codec; when no decoder can be built, each byte becomes the
// character of the same number (Latin-1).
QString biff5_text(const globals& g, QByteArrayView bytes)
{
    QStringDecoder d(g.codec.constData());
    if (!d.isValid()) {
        QString s;
        for (char c : bytes) s.append(QChar(quint8(c)));
        return s;
    }
    return d.decode(bytes);
}

// The codec of a BIFF5 code page; Latin-1 for a book that names none it knows of.
QByteArray codec_for(int codepage)
{
    // The name must also be one QStringDecoder knows, or the book is refused instead of being
    // shown with wrong characters; 1200 returns before that check.
    QByteArray name;
    switch (codepage) {
    case 367:
    case 20127: name = "US-ASCII"; break;
    case 437: name = "IBM437"; break;
    case 850: name = "IBM850"; break;
    case 874: name = "windows-874"; break;
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000: name = "macintosh"; break;
    case 1200: return "UTF-16LE";
    case 32769:
    case 1252: name = "windows-1252"; break;
    default:
        // Any other Windows code page from 1250 to 1258 is named by its number: 1251 gives
        // windows-1251.
        if (codepage >= 1250 && codepage <= 1258) name = "windows-" + QByteArray::number(codepage);
        else refuse(QStringLiteral("its texts are in code page %1, which cannot be read here.").arg(codepage));
    }
    if (!QStringDecoder(name.constData()).isValid())
        refuse(QStringLiteral("its texts are in code page %1, which cannot be read here.").arg(codepage));
    return name;
}

// ---- formulas ------------------------------------------------------------------------

struct function_def {
    std::uint16_t number;
    const char* name;
    std::int8_t args;  // for the fixed-count form; -1 when the count varies
};

// Excel's function numbers for the functions the workbook calculates.
constexpr function_def functions[] = {
    {0, "COUNT", -1},     {1, "IF", -1},        {2, "ISNA", 1},        {3, "ISERROR", 1},   {4, "SUM", -1},
    {5, "AVERAGE", -1},   {6, "MIN", -1},       {7, "MAX", -1},        {8, "ROW", -1},      {9, "COLUMN", -1},
    {10, "NA", 0},        {12, "STDEV", -1},    {15, "SIN", 1},        {16, "COS", 1},      {17, "TAN", 1},
    {18, "ATAN", 1},      {19, "PI", 0},        {20, "SQRT", 1},       {21, "EXP", 1},      {22, "LN", 1},
    {23, "LOG10", 1},     {24, "ABS", 1},       {25, "INT", 1},        {26, "SIGN", 1},     {27, "ROUND", 2},
    {29, "INDEX", -1},    {31, "MID", 3},       {32, "LEN", 1},        {33, "VALUE", 1},    {34, "TRUE", 0},
    {35, "FALSE", 0},     {36, "AND", -1},      {37, "OR", -1},        {38, "NOT", 1},      {39, "MOD", 2},
    {46, "VAR", -1},      {48, "TEXT", 2},      {49, "LINEST", -1},    {63, "RAND", 0},     {64, "MATCH", -1},
    {76, "ROWS", 1},      {77, "COLUMNS", 1},   {97, "ATAN2", 2},      {98, "ASIN", 1},     {99, "ACOS", 1},
    {101, "HLOOKUP", -1}, {102, "VLOOKUP", -1}, {109, "LOG", -1},      {112, "LOWER", 1},   {113, "UPPER", 1},
    {115, "LEFT", -1},    {116, "RIGHT", -1},   {118, "TRIM", 1},      {127, "ISTEXT", 1},  {128, "ISNUMBER", 1},
    {129, "ISBLANK", 1},  {169, "COUNTA", -1},  {183, "PRODUCT", -1},  {184, "FACT", 1},    {193, "STDEVP", -1},
    {194, "VARP", -1},    {197, "TRUNC", -1},   {212, "ROUNDUP", 2},   {213, "ROUNDDOWN", 2}, {227, "MEDIAN", -1},
    {228, "SUMPRODUCT", -1}, {229, "SINH", 1},  {230, "COSH", 1},      {231, "TANH", 1},    {232, "ASINH", 1},
    {233, "ACOSH", 1},    {234, "ATANH", 1},    {285, "FLOOR", 2},     {288, "CEILING", 2}, {307, "CORREL", 2},
    {309, "FORECAST", 3}, {311, "INTERCEPT", 2}, {313, "RSQ", 2},      {315, "SLOPE", 2},   {321, "SUMSQ", -1},
    {325, "LARGE", 2},    {326, "SMALL", 2},    {336, "CONCATENATE", -1}, {337, "POWER", 2}, {342, "RADIANS", 1},
    {343, "DEGREES", 1},  {345, "SUMIF", -1},   {346, "COUNTIF", 2},   {347, "COUNTBLANK", 1},
};

// Others the workbook does not calculate: a formula of these keeps its cached value, or
// (without one) is shown as its text.
constexpr function_def shown_functions[] = {
    {65, "DATE", 3}, {66, "TIME", 3}, {67, "DAY", 1}, {68, "MONTH", 1}, {69, "YEAR", 1}, {70, "WEEKDAY", -1},
    {71, "HOUR", 1}, {72, "MINUTE", 1}, {73, "SECOND", 1}, {74, "NOW", 0}, {221, "TODAY", 0}, {100, "CHOOSE", -1},
    {28, "LOOKUP", -1}, {30, "REPT", 2}, {111, "CHAR", 1}, {121, "CODE", 1}, {124, "FIND", -1}, {82, "SEARCH", -1},
    {120, "SUBSTITUTE", -1}, {117, "EXACT", 2}, {126, "ISERR", 1}, {198, "ISLOGICAL", 1}, {190, "ISNONTEXT", 1},
    {131, "N", 1}, {130, "T", 1}, {219, "ADDRESS", -1}, {78, "OFFSET", -1}, {148, "INDIRECT", -1},
    {83, "TRANSPOSE", 1}, {165, "MMULT", 2}, {164, "MINVERSE", 1}, {163, "MDETERM", 1}, {216, "RANK", -1},
    {328, "PERCENTILE", 2}, {327, "QUARTILE", 2}, {330, "MODE", -1}, {308, "COVAR", 2}, {312, "PEARSON", 2},
    {319, "GEOMEAN", -1}, {320, "HARMEAN", -1}, {318, "DEVSQ", -1}, {269, "AVEDEV", -1}, {293, "NORMDIST", 4},
    {295, "NORMINV", 3}, {294, "NORMSDIST", 1}, {301, "TDIST", 3}, {332, "TINV", 2}, {274, "CHIDIST", 2},
    {281, "FDIST", 3}, {280, "EXPONDIST", 3}, {273, "BINOMDIST", 4}, {300, "POISSON", 3}, {297, "STANDARDIZE", 3},
    {299, "PERMUT", 2}, {276, "COMBIN", 2}, {279, "EVEN", 1}, {298, "ODD", 1}, {14, "FIXED", -1},
    {13, "DOLLAR", -1}, {11, "NPV", -1}, {56, "PV", -1}, {57, "FV", -1}, {59, "PMT", -1}, {58, "NPER", -1},
    {60, "RATE", -1}, {62, "IRR", -1}, {140, "DATEVALUE", 1}, {141, "TIMEVALUE", 1}, {114, "PROPER", 1},
    {354, "ROMAN", -1}, {162, "CLEAN", 1}, {344, "SUBTOTAL", -1}, {362, "MAXA", -1}, {363, "MINA", -1},
    {361, "AVERAGEA", -1}, {366, "STDEVA", -1}, {367, "VARA", -1}, {220, "DAYS360", -1}, {105, "ISREF", 1},
    {86, "TYPE", 1}, {261, "ERROR.TYPE", 1},
};

// The function of that number; *calculated says whether the workbook calculates it.
const function_def* function_of(std::uint16_t number, bool* calculated)
{
    // Looks in the calculated table first, then in the shown one; a number in neither gives
    // nullptr and the formula is not decoded.
    for (const function_def& f : functions)
        if (f.number == number) return *calculated = true, &f;
    for (const function_def& f : shown_functions)
        if (f.number == number) return *calculated = false, &f;
    return nullptr;
}

// An operand of the formula being rebuilt, with how tightly it binds.
struct term {
    QString text;
    int precedence;  // 9 for an atom
};

constexpr int atom = 9;

// Rebuilds a formula's text from its BIFF8 tokens, which are in reverse Polish order, using a
// stack of terms: operands are pushed, and operators and functions pop their arguments and push
// the combined text. An unknown token, or a stack not left with exactly one term, gives no text.
class formula_decoder {
public:
    // `shared`: the tokens of a shared formula, whose relative references are offsets.
    formula_decoder(const globals& g, QByteArrayView tokens, int row, int column, bool shared = false)
        : g_(g), tokens_(tokens), row_(row), column_(column), shared_(shared) {}

    // After decode(): the text calls functions the workbook does not calculate.
    bool uncalculated() const { return uncalculated_; }

    // The formula's text ("=..."), or nothing when a token is beyond this decoder.
    std::optional<QString> decode()
    {
        // BIFF5 formulas are never decoded; their cells keep the cached value.
        if (!g_.biff8) return std::nullopt;
        qsizetype at = 0;
        // Every operand checks that its bytes remain before it is read, so a short token list ends
        // the decoding instead of reading past it.
        const auto need = [&](qsizetype n) { return tokens_.size() - at >= n; };
        const char* d = tokens_.data();
        while (at < tokens_.size()) {
            const quint8 ptg = quint8(d[at++]);
            // Tokens from 0x20 up come in three classes (0x24, 0x44 and 0x64 are one reference);
            // keeping the low five bits and setting 0x20 folds them together: 0x44 gives 0x24,
            // 0x62 gives 0x22.
            const quint8 base = ptg >= 0x20 ? quint8((ptg & 0x1F) | 0x20) : ptg;
            switch (base) {
            // Binary operators, 0x03 (+) to 0x11 (range), in the order of the ops table in
            // binary().
            case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
            case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11:
                if (!binary(base)) return std::nullopt;
                break;
            // Unary plus and minus bind at 6, so a sum under a minus keeps its brackets, as in
            // -(1+2), while -A1 needs none.
            case 0x12:
            case 0x13:
                if (stack_.empty()) return std::nullopt;
                stack_.back().text = wrap(stack_.back(), 6) .prepend(base == 0x12 ? u'+' : u'-');
                stack_.back().precedence = 6;
                break;
            // Percent binds at 7, tighter than unary minus.
            case 0x14:
                if (stack_.empty()) return std::nullopt;
                stack_.back().text = wrap(stack_.back(), 7) + u'%';
                stack_.back().precedence = 7;
                break;
            // Parentheses as the author typed them; the result binds as an atom.
            case 0x15:
                if (stack_.empty()) return std::nullopt;
                stack_.back().text = u'(' + stack_.back().text + u')';
                stack_.back().precedence = atom;
                break;
            // A missing argument, such as the empty second one in IF(A1,,1), is an empty atom.
            case 0x16: stack_.push_back({QString(), atom}); break;
            // A string constant: an 8-bit length, a flags byte whose bit 0 means 16-bit
            // characters, then the characters; double quotes inside are doubled for the formula
            // syntax.
            case 0x17: {
                if (!need(2)) return std::nullopt;
                const std::uint8_t count = quint8(d[at]);
                const bool wide = quint8(d[at + 1]) & 1;
                at += 2;
                if (!need(qsizetype(count) * (wide ? 2 : 1))) return std::nullopt;
                QString s;
                for (int i = 0; i < count; ++i) s.append(wide ? QChar(u16(d + at + 2 * i)) : QChar(quint8(d[at + i])));
                at += qsizetype(count) * (wide ? 2 : 1);
                s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                stack_.push_back({u'"' + s + u'"', atom});
                break;
            }
            case 0x19: {  // attributes: spaces, jumps, and SUM of one argument
                if (!need(3)) return std::nullopt;
                const quint8 flags = quint8(d[at]);
                const std::uint16_t data = u16(d + at + 1);
                at += 3;
                // Bit 2 is followed by data+1 16-bit offsets, which are skipped; bit 4 wraps the
                // term on top of the stack in SUM(). Other attribute bits leave the stack alone.
                if (flags & 0x04) {
                    if (!need((qsizetype(data) + 1) * 2)) return std::nullopt;
                    at += (qsizetype(data) + 1) * 2;
                }
                if (flags & 0x10) {
                    if (stack_.empty()) return std::nullopt;
                    stack_.back() = {QStringLiteral("SUM(") + stack_.back().text + u')', atom};
                }
                break;
            }
            // Error constant: an unknown code stops the decoding.
            case 0x1C:
                if (!need(1) || error_text(quint8(d[at])).isEmpty()) return std::nullopt;
                stack_.push_back({error_text(quint8(d[at++])), atom});
                break;
            case 0x1D:
                if (!need(1)) return std::nullopt;
                stack_.push_back({d[at++] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), atom});
                break;
            // A 16-bit unsigned integer constant.
            case 0x1E:
                if (!need(2)) return std::nullopt;
                stack_.push_back({QString::number(u16(d + at)), atom});
                at += 2;
                break;
            // A double constant; an infinity or NaN has no formula text, so it stops the decoding.
            case 0x1F: {
                if (!need(8)) return std::nullopt;
                const double v = f64(d + at);
                at += 8;
                if (!std::isfinite(v)) return std::nullopt;
                stack_.push_back({detail::number_text(v), atom});
                break;
            }
            // 0x21 takes its fixed argument count from the table; 0x22 reads the count from the
            // low seven bits of its first byte. A number with bit 15 set is not looked up and
            // stops the decoding.
            case 0x21:
            case 0x22: {
                int args = -1;
                if (base == 0x22) {
                    if (!need(3)) return std::nullopt;
                    args = quint8(d[at]) & 0x7F;
                    ++at;
                }
                if (!need(2)) return std::nullopt;
                const std::uint16_t number = u16(d + at);
                at += 2;
                bool calculated = false;
                const function_def* f = (number & 0x8000) ? nullptr : function_of(number, &calculated);
                if (!f) return std::nullopt;
                if (!calculated) uncalculated_ = true;
                if (base == 0x21) args = f->args;
                // Pops exactly args terms and keeps their order: with A1, B1, 2 on the stack,
                // ROUND (2 arguments) leaves A1 and ROUND(B1,2).
                if (args < 0 || std::size_t(args) > stack_.size()) return std::nullopt;
                QStringList parts;
                for (std::size_t i = stack_.size() - std::size_t(args); i < stack_.size(); ++i) parts << stack_[i].text;
                stack_.resize(stack_.size() - std::size_t(args));
                stack_.push_back({QLatin1String(f->name) + u'(' + parts.join(u',') + u')', atom});
                break;
            }
            // A single cell reference; 0x2C is the form used in shared formulas, whose relative
            // parts are offsets.
            case 0x24:
            case 0x2C:
                if (!need(4)) return std::nullopt;
                stack_.push_back({reference(u16(d + at), u16(d + at + 2), base == 0x2C), atom});
                at += 4;
                break;
            // An area: both rows come first, then both columns, so the corners are (row 1, column
            // 1) and (row 2, column 2).
            case 0x25:
            case 0x2D:
                if (!need(8)) return std::nullopt;
                stack_.push_back({reference(u16(d + at), u16(d + at + 4), base == 0x2D) + u':'
                                      + reference(u16(d + at + 2), u16(d + at + 6), base == 0x2D),
                                  atom});
                at += 8;
                break;
            case 0x26: case 0x27: case 0x28: case 0x2E: case 0x2F:  // hints around the subexpression that follows
                if (!need(6)) return std::nullopt;
                at += 6;
                break;
            case 0x29:
                if (!need(2)) return std::nullopt;
                at += 2;
                break;
            // A reference or area that points nowhere (4 bytes for 0x2A, 8 for 0x2B) becomes
            // #REF!.
            case 0x2A:
                if (!need(4)) return std::nullopt;
                at += 4;
                stack_.push_back({QStringLiteral("#REF!"), atom});
                break;
            case 0x2B:
                if (!need(8)) return std::nullopt;
                at += 8;
                stack_.push_back({QStringLiteral("#REF!"), atom});
                break;
            // A reference into another sheet: the EXTERNSHEET index must name exactly one sheet of
            // this book, whose name is quoted with any single quotes doubled; 0x3A is a cell, 0x3B
            // an area.
            case 0x3A:
            case 0x3B: {
                const qsizetype size = base == 0x3A ? 6 : 10;
                if (!need(size)) return std::nullopt;
                const std::uint16_t index = u16(d + at);
                if (index >= g_.extern_sheets.size() || !g_.extern_sheets[index]) return std::nullopt;
                const int sheet = *g_.extern_sheets[index];
                if (sheet < 0 || std::size_t(sheet) >= g_.sheets.size()) return std::nullopt;
                QString name = g_.sheets[std::size_t(sheet)].name;
                name.replace(QStringLiteral("'"), QStringLiteral("''"));
                QString ref = base == 0x3A ? reference(u16(d + at + 2), u16(d + at + 4), shared_)
                                           : reference(u16(d + at + 2), u16(d + at + 6), shared_) + u':'
                                                 + reference(u16(d + at + 4), u16(d + at + 8), shared_);
                stack_.push_back({u'\'' + name + QStringLiteral("'!") + ref, atom});
                at += size;
                break;
            }
            default: return std::nullopt;  // names, tables, constant arrays, external books
            }
        }
        // A complete formula leaves exactly one term; one whose only term is empty, such as a lone
        // missing argument, is refused too.
        if (stack_.size() != 1 || stack_.back().text.isEmpty()) return std::nullopt;
        return u'=' + stack_.back().text;
    }

private:
    // Brackets a term that binds more loosely than the place it goes into.
    static QString wrap(const term& t, int precedence)
    {
        return t.precedence < precedence ? u'(' + t.text + u')' : t.text;
    }

    // Pops the right operand and replaces the left one with the combined text and its precedence.
    bool binary(quint8 ptg)
    {
        if (stack_.size() < 2) return false;
        static const char* const ops[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
        static const int precedence[] = {3, 3, 4, 4, 5, 2, 1, 1, 1, 1, 1, 1, 8, 8, 8};
        // Precedences by position in ops: comparisons 1, & 2, + and - 3, * and / 4, ^ 5, space,
        // comma and colon 8. For tokens 1 2 3 - -, the first - gives 2-3 at 3, and the second sees
        // a right operand at 3 <= 3 and writes 1-(2-3); tokens 1 2 - 3 - give 1-2-3.
        const int p = precedence[ptg - 0x03];
        term right = std::move(stack_.back());
        stack_.pop_back();
        term& left = stack_.back();
        // Left-associative: an equal right operand needs brackets, an equal left one not.
        QString text = wrap(left, p) + QLatin1String(ops[ptg - 0x03]) + (right.precedence <= p ? u'(' + right.text + u')' : right.text);
        if (ptg == 0x10) text = u'(' + text + u')';  // a union inside a function's arguments
        left = {text, ptg == 0x10 ? atom : p};
        return true;
    }

    // A reference as BIFF8 stores it: the row, and the column with its two "relative"
    // flags; in a shared formula relative parts are offsets from the cell.
    QString reference(std::uint16_t row, std::uint16_t column_bits, bool offsets) const
    {
        // Bit 15 of the column field marks a relative row, bit 14 a relative column; the low 14
        // bits hold the column.
        const bool row_relative = column_bits & 0x8000;
        const bool column_relative = column_bits & 0x4000;
        int r = row;
        int c = column_bits & 0x3FFF;
        // In shared formulas a relative row is a signed 16-bit offset and a relative column a
        // signed 8-bit one, wrapped into the sheet: at row 10 (0-based), a row of 0xFFFF is -1,
        // giving row 9, shown as 10; at column 3, a column of 0xFE is -2, giving B.
        if (offsets) {
            if (row_relative) r = (row_ + std::int16_t(row)) & 0xFFFF;
            if (column_relative) c = (column_ + std::int8_t(c & 0xFF)) & 0xFF;
        }
        // An absolute part gets a "$"; the row is shown 1-based.
        return (column_relative ? QString() : QStringLiteral("$")) + column_letters(c) + (row_relative ? QString() : QStringLiteral("$"))
               + QString::number(r + 1);
    }

    const globals& g_;
    QByteArrayView tokens_;
    int row_, column_;
    bool shared_;
    std::vector<term> stack_;
    bool uncalculated_ = false;
};

// ---- sheets --------------------------------------------------------------------------

enum class cached { number, text, boolean, error, empty };

// A FORMULA record kept until the sheet's end, when every SHRFMLA and ARRAY record it may point to
// has been seen; tokens is a view into the stream.
struct formula_cell {
    int row, column;
    QByteArrayView tokens;
    cached kind = cached::number;
    double number = 0;
    QString text;  // a text result, or an error's name
    // Set while the text result has still to come in the next STRING record.
    bool waits_for_string = false;
};

// A SHRFMLA or ARRAY record: the range it covers and the tokens shared by the whole group.
struct block_formula {
    int first_row, last_row, first_column, last_column;
    QByteArrayView tokens;
};

// The prefix of a cell's message, with the 0-based cell shown 1-based: row 0 and column 0 give
// "sheet \"S\", cell A1: ".
QString where(const QString& sheet, int row, int column)
{
    return QStringLiteral("sheet \"%1\", cell %2: ").arg(sheet, detail::cell_name(row + 1, column + 1));
}

// What the whole book may cost. Sheets are separate parts of the stream, so reading them all
// scans it at most once; sheets named twice or overlapping could make that quadratic.
struct budget {
    // Cells in all sheets together, checked against max_book_cells.
    qint64 cells = 0;
    // Stream bytes scanned by all sheets; more than the stream holds means some bytes were scanned
    // twice.
    qint64 scanned = 0;
    // Token bytes decoded, with a group's tokens counted again for each cell that uses them.
    qint64 decoded = 0;
};

// Reads one sheet's substream into a sheet_data: plain cell records become cells at once, while
// formulas wait in formulas_ until finish(), which decodes them once all shared and array blocks
// are known. The budget is shared with the other sheets of the book.
class sheet_reader {
public:
    sheet_reader(const globals& g, const QByteArray& stream, const sheet_entry& entry, budget& spent)
        : g_(g), stream_(stream), entry_(entry), spent_(spent)
    {
        sheet_.name = entry.name;
    }

    // Reads the substream from its BOF; the number of cell records it held.
    qint64 read()
    {
        const QString sheet_part = QStringLiteral("sheet \"%1\": ").arg(entry_.name);
        try {
            // The offset comes from BOUNDSHEET and is checked here; record_at checks everything
            // after it.
            if (entry_.offset >= std::uint64_t(stream_.size())) refuse(QStringLiteral("it starts beyond the workbook stream."));
            qsizetype at = entry_.offset;
            record r = record_at(stream_, at);
            // Besides the BIFF5/8 BOF, the older BOF types are accepted as the start of a sheet.
            if (r.type != rt_bof && r.type != 0x0409 && r.type != 0x0209 && r.type != 0x0009)
                refuse(QStringLiteral("its start record is missing."));
            at = r.next;
            int depth = 0;  // charts inside the sheet have substreams of their own
            for (;;) {
                if (at >= stream_.size()) refuse(QStringLiteral("it ends without its end record (the file is truncated)."));
                r = record_at(stream_, at);
                qsizetype next = r.next;
                // Each record's bytes count toward the scanned budget before the record is
                // handled.
                spent_.scanned += r.next - at;
                if (spent_.scanned > stream_.size()) refuse(QStringLiteral("its records overlap another sheet's (the file is damaged)."));
                // A nested BOF, such as a chart inside the sheet, raises the depth; its records
                // are passed over until its own EOF lowers the depth again.
                if (r.type == rt_bof) ++depth;
                else if (r.type == rt_eof) {
                    if (depth == 0) break;
                    --depth;
                } else if (depth == 0) {
                    cell_record(r, next);
                }
                at = next;
            }
            finish();
        } catch (const refusal& e) {
            // Messages built with where() already name the sheet and pass through unchanged.
            if (e.text.startsWith(QLatin1String("sheet \""))) throw;
            refuse(sheet_part + e.text);
        }
        // For a worksheet this is only a count; read_xls_bytes refuses a chart or macro sheet for
        // which it is above zero.
        return cell_records_;
    }

    // Moves the sheet out; call it once, after read().
    sheet_data take() { return std::move(sheet_); }

private:
    // Counts one cell in this sheet's record count and in the book's total, refused beyond
    // max_book_cells.
    void count_cell()
    {
        ++cell_records_;
        if (++spent_.cells > max_book_cells) refuse(QStringLiteral("the sheets hold more cells than an Excel file can hold."));
    }

    // Counts a cell about to be added; refused beyond the sheet.
    void admit(int column)
    {
        // The column is 0-based, so the message shows it 1-based.
        if (column >= max_columns) refuse(QStringLiteral("a cell lies in column %1, beyond the sheet limits.").arg(column + 1));
        count_cell();
    }
    void add(int row, int column, cell_data&& c)
    {
        c.row = row + 1;
        c.column = column + 1;
        sheet_.cells.push_back(c);
    }

    // In a 1904 book only numbers whose XF shows a date or time are moved: 0 in a date cell
    // becomes 1462, while a plain number stays as it is.
    double dated(double v, int xf) const
    {
        return g_.date1904 && std::size_t(xf) < g_.date_xf.size() && g_.date_xf[std::size_t(xf)] ? v + days_1900_to_1904 : v;
    }

    void number(int row, int column, double v, int xf)
    {
        v = dated(v, xf);
        admit(column);
        sheet_.cells.push_number(row + 1, column + 1, v);
    }

    void text(int row, int column, QString s)
    {
        if (s.isEmpty()) return;  // an empty text is a blank cell
        admit(column);
        cell_data c;
        c.text = std::move(s);
        add(row, column, std::move(c));
    }

    // Checks the record holds at least n bytes before fields are read at fixed offsets.
    static void need(const record& r, qsizetype n)
    {
        if (r.data.size() < n) refuse(damaged_record());
    }

    // Handles one record at the sheet's own level; next moves further when a STRING record takes
    // its CONTINUE records with it.
    void cell_record(const record& r, qsizetype& next)
    {
        const char* d = r.data.data();
        // A STRING belongs to a formula only right after its FORMULA, or after a SHRFMLA or ARRAY
        // record that follows it; any other record in between ends the wait.
        if (r.type != rt_string) awaiting_string_ = false;
        switch (r.type) {
        case rt_number:
            // NUMBER: row, column, XF at offset 4, then the double at offset 6.
            need(r, 14);
            number(u16(d), u16(d + 2), f64(d + 6), u16(d + 4));
            break;
        case rt_rk:
            need(r, 10);
            number(u16(d), u16(d + 2), rk_value(u32(d + 6)), u16(d + 4));
            break;
        // MULRK: row and first column, then 6 bytes per cell (XF and RK), then the last column. A
        // record of 18 bytes holds two cells, and its last column must be first + 1.
        case rt_mulrk: {
            need(r, 6);
            const int row = u16(d), first = u16(d + 2);
            const qsizetype count = (r.data.size() - 6) / 6;
            if (r.data.size() != 6 + count * 6 || first + count - 1 != u16(d + 4 + count * 6)) refuse(damaged_record());
            for (qsizetype i = 0; i < count; ++i) number(row, first + int(i), rk_value(u32(d + 4 + 6 * i + 2)), u16(d + 4 + 6 * i));
            break;
        }
        case rt_labelsst: {
            need(r, 10);
            const std::uint32_t index = u32(d + 6);
            // The index is checked against the shared texts read from the SST.
            if (index >= g_.sst.size())
                refuse(where(entry_.name, u16(d), u16(d + 2))
                       + QStringLiteral("it names text %1 of the shared texts, which hold %2.").arg(index).arg(g_.sst.size()));
            text(u16(d), u16(d + 2), g_.sst[index]);
            break;
        }
        case rt_label:
        case rt_rstring: {
            need(r, 8);
            // A BIFF8 LABEL holds a full Unicode string after row, column and XF; a BIFF5 one
            // holds a 16-bit count and bytes in the book's code page.
            if (g_.biff8) {
                pieces p({r.data.sliced(6)});
                text(u16(d), u16(d + 2), p.unicode_string());
            } else {
                const qsizetype n = u16(d + 6);
                need(r, 8 + n);
                text(u16(d), u16(d + 2), biff5_text(g_, r.data.sliced(8, n)));
            }
            break;
        }
        // BOOLERR: byte 6 is the value, byte 7 says whether it is an error code; a boolean keeps 1
        // or 0 as its value and TRUE or FALSE as its text.
        case rt_boolerr: {
            need(r, 8);
            admit(u16(d + 2));
            cell_data c;
            const quint8 v = quint8(d[6]);
            if (d[7]) {
                c.text = error_text(v);
                if (c.text.isEmpty()) refuse(where(entry_.name, u16(d), u16(d + 2)) + QStringLiteral("it holds an unknown error value %1.").arg(v));
            } else {
                c.text = v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                c.value = v ? 1.0 : 0.0;
            }
            add(u16(d), u16(d + 2), std::move(c));
            break;
        }
        case rt_formula: formula(r); break;
        case rt_string: {
            if (!awaiting_string_ || formulas_.empty()) break;  // a stray one belongs to no cell
            awaiting_string_ = false;
            formula_cell& f = formulas_.back();
            if (g_.biff8) {
                // In BIFF8 a long text result can run on into CONTINUE records; next moves past
                // them so they are not taken for cells.
                pieces p(with_continues(stream_, r, next));
                f.text = p.unicode_string();
            } else {
                need(r, 2);
                const qsizetype n = u16(d);
                need(r, 2 + n);
                f.text = biff5_text(g_, r.data.sliced(2, n));
            }
            f.waits_for_string = false;
            break;
        }
        case rt_shrfmla:
        case rt_array: {
            // The range, then (shared) 2 bytes or (array) 6 bytes, then the token count.
            const qsizetype head = r.type == rt_shrfmla ? 8 : 12;
            need(r, head + 2);
            const qsizetype n = u16(d + head);
            need(r, head + 2 + n);
            // Columns are single bytes in these records; the map keeps the last block seen for
            // each first cell.
            block_formula b{u16(d), u16(d + 2), quint8(d[4]), quint8(d[5]), r.data.sliced(head + 2, n)};
            (r.type == rt_shrfmla ? shared_ : arrays_).insert_or_assign({b.first_row, b.first_column}, b);
            // Keeps the wait for STRING alive across these records, which may stand between a
            // FORMULA and its STRING.
            awaiting_string_ = !formulas_.empty() && formulas_.back().waits_for_string;  // STRING may follow these
            break;
        }
        // An encrypted sheet ends the reading; its cell records cannot be read.
        case rt_filepass: refuse(QStringLiteral("it is protected by a password (encrypted), which cannot be read here."));
        default: break;  // formats, sizes, blanks, notes: not cells the grid holds
        }
    }

    void formula(const record& r)
    {
        // FORMULA: row, column, XF at 4, the 8-byte cached result at 6, then at 20 the token count
        // and from 22 the tokens.
        need(r, 22);
        const char* d = r.data.data();
        count_cell();
        formula_cell f;
        f.row = u16(d);
        f.column = u16(d + 2);
        if (f.column >= max_columns) refuse(QStringLiteral("a cell lies in column %1, beyond the sheet limits.").arg(f.column + 1));
        const qsizetype n = u16(d + 20);
        need(r, 22 + n);
        f.tokens = r.data.sliced(22, n);
        // Bytes 12 and 13 both 0xFF mean the result is not a number: byte 6 tells text (to come in
        // a STRING record), boolean or error, with the value in byte 8; any other kind counts as
        // no result.
        if (quint8(d[12]) == 0xFF && quint8(d[13]) == 0xFF) {
            switch (quint8(d[6])) {
            case 0:
                f.kind = cached::text;
                f.waits_for_string = true;
                break;
            case 1: f.kind = cached::boolean; f.number = d[8] ? 1 : 0; break;
            case 2:
                f.kind = cached::error;
                f.text = error_text(quint8(d[8]));
                if (f.text.isEmpty()) f.kind = cached::empty;
                break;
            default: f.kind = cached::empty; break;
            }
        } else {
            // A numeric result moves like any number in a 1904 book; an infinite or NaN result
            // counts as none.
            f.number = dated(f64(d + 6), u16(d + 4));
            if (!std::isfinite(f.number)) f.kind = cached::empty;
        }
        formulas_.push_back(std::move(f));
        // The next record may be the STRING that holds this formula's text result.
        awaiting_string_ = formulas_.back().waits_for_string;
    }

    // Decodes each kept formula and adds it as a cell, then sorts the sheet's cells, since
    // formulas are added after the plain cells.
    void finish()
    {
        for (formula_cell& f : formulas_) {
            const QString here = where(entry_.name, f.row, f.column);
            std::optional<QString> text;
            bool array = false, uncalculated = false;
            spent_.decoded += f.tokens.size();
            // Five bytes starting with 0x01 name the master cell of a group by row and column; the
            // cell takes the group's tokens only when it lies inside that block's range, and
            // arrays are tried before shared formulas.
            if (f.tokens.size() == 5 && f.tokens[0] == 0x01) {
                // One of a group: the shared or array formula whose first cell is named.
                const int master_row = u16(f.tokens.data() + 1), master_column = u16(f.tokens.data() + 3);
                const auto holding = [&](const std::map<std::pair<int, int>, block_formula>& blocks) -> const block_formula* {
                    const auto found = blocks.find({master_row, master_column});
                    if (found == blocks.end()) return nullptr;
                    const block_formula& b = found->second;
                    const bool inside = f.row >= b.first_row && f.row <= b.last_row && f.column >= b.first_column && f.column <= b.last_column;
                    return inside ? &b : nullptr;
                };
                if (const block_formula* a = holding(arrays_)) {
                    spent_.decoded += a->tokens.size();
                    // Array members decode with plain references and are shown in braces; shared
                    // members decode with offsets from this cell.
                    formula_decoder d(g_, a->tokens, f.row, f.column);
                    text = d.decode();
                    uncalculated = d.uncalculated();
                    array = true;
                } else if (const block_formula* b = holding(shared_)) {
                    spent_.decoded += b->tokens.size();
                    formula_decoder d(g_, b->tokens, f.row, f.column, true);
                    text = d.decode();
                    uncalculated = d.uncalculated();
                }
            } else {
                formula_decoder d(g_, f.tokens, f.row, f.column);
                text = d.decode();
                uncalculated = d.uncalculated();
            }
            // The budget covers the whole book, so many cells using one large group cannot make
            // the work grow without bound.
            if (spent_.decoded > max_decoded_tokens) refuse(QStringLiteral("its formulas are too many to read."));
            cell_data c;
            c.row = f.row + 1;
            c.column = f.column + 1;
            switch (f.kind) {
            case cached::number: c.value = f.number; break;
            case cached::boolean:
                c.value = f.number;
                c.result_text = f.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case cached::text:
            case cached::error: c.result_text = f.text; break;
            case cached::empty: break;
            }
            // A formula the workbook cannot calculate keeps its cached value; without one it
            // is shown as its text.
            const bool has_value = f.kind == cached::number || !c.result_text.isEmpty();
            // A calculated formula keeps its text; one that calls an uncalculated function keeps
            // its text only when it has no cached result. Otherwise the cached number, text,
            // boolean or error stands as a plain cell, and a formula with neither text nor result
            // is refused.
            if (text && (!uncalculated || !has_value)) {
                c.text = array ? u'{' + *text + u'}' : *text;
            } else if (f.kind == cached::number) {
                c.text = detail::number_text(f.number);
            } else if (f.waits_for_string) {
                refuse(here + QStringLiteral("the text result of its formula is missing."));
            } else if (!c.result_text.isEmpty()) {
                c.text = c.result_text;  // the cached value alone
                c.result_text.clear();
            } else {
                refuse(here + QStringLiteral("its formula cannot be read here and it holds no result."));
            }
            sheet_.cells.push_back(std::move(c));
        }
        detail::order_cells(sheet_);
    }

    const globals& g_;
    const QByteArray& stream_;
    const sheet_entry& entry_;
    budget& spent_;
    // Cell records seen at this sheet's own level, counted by count_cell.
    qint64 cell_records_ = 0;
    sheet_data sheet_;
    std::vector<formula_cell> formulas_;
    std::map<std::pair<int, int>, block_formula> shared_, arrays_;  // by their first cell
    bool awaiting_string_ = false;
};

// ---- the workbook globals ------------------------------------------------------------

QString sheet_name(const globals& g, QByteArrayView data)
{
    // A BIFF8 name has an 8-bit count and a flags byte; a BIFF5 name has an 8-bit count and bytes
    // in the book's code page.
    if (g.biff8) {
        pieces p({data});
        return p.unicode_string(true);
    }
    if (data.isEmpty()) refuse(damaged_record());
    const qsizetype n = quint8(data[0]);
    if (data.size() < 1 + n) refuse(damaged_record());
    return biff5_text(g, data.sliced(1, n));
}

// Reads the workbook part from offset 0 up to its EOF: code page, date system, formats, XFs,
// sheets, shared texts and external references. Records are handled in stream order, so a BIFF5
// name read before CODEPAGE decodes with the default windows-1252.
globals read_globals(const QByteArray& stream)
{
    globals g;
    record r = record_at(stream, 0);
    // An older BOF type whose second field is 0x0100 gets the Excel 4 message; any other start is
    // refused as no workbook.
    if (r.type != rt_bof || r.data.size() < 4) {
        if ((r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409) && r.data.size() >= 4 && u16(r.data.data() + 2) == 0x0100)
            refuse(QStringLiteral("it is an Excel 4 workbook, which cannot be read here; save it as a newer Excel file with an office program."));
        refuse(QStringLiteral("the workbook stream does not start with a workbook."));
    }
    const std::uint16_t version = u16(r.data.data());
    // The BOF's second field must be 0x0005, the workbook part; the version then chooses BIFF8
    // (0x0600) or BIFF5/7 (0x0500).
    if (u16(r.data.data() + 2) != 0x0005) refuse(QStringLiteral("the workbook stream does not start with a workbook."));
    g.biff8 = version == 0x0600;
    if (!g.biff8 && version != 0x0500) refuse(QStringLiteral("its BIFF version %1 is unknown.").arg(version, 4, 16, QLatin1Char('0')));
    std::vector<std::uint32_t> supbook_self;  // which SUPBOOK records stand for this book
    bool window_seen = false;  // the first window's active sheet counts
    std::map<int, bool> date_formats;  // the file's own number formats
    std::vector<int> xf_formats;
    qsizetype at = r.next;
    for (;;) {
        if (at >= stream.size()) refuse(QStringLiteral("its workbook part ends without its end record (the file is truncated)."));
        r = record_at(stream, at);
        qsizetype next = r.next;
        const char* d = r.data.data();
        switch (r.type) {
        case rt_eof:
            // XFs become date flags only at the end, since FORMAT records may come after them; an
            // XF whose format the file does not define goes by the built-in numbers.
            for (const int f : xf_formats) {
                const auto own = date_formats.find(f);
                g.date_xf.push_back(own != date_formats.end() ? own->second : is_date_format(f, {}));
            }
            return g;
        case rt_datemode:
            if (r.data.size() >= 2) g.date1904 = u16(d) == 1;
            break;
        case rt_format:
            if (r.data.size() >= 3) {
                // A damaged code only decides whether the format shows dates: it shows none.
                QString code;
                try {
                    code = g.biff8 ? pieces({r.data.sliced(2)}).unicode_string()
                                   : biff5_text(g, r.data.sliced(3, std::min<qsizetype>(quint8(d[2]), r.data.size() - 3)));
                } catch (const refusal&) {
                }
                date_formats[u16(d)] = is_date_format(u16(d), code);
            }
            break;
        case rt_xf:
            // Bytes 2 and 3 of an XF name its number format; the XF's index is its position among
            // these records.
            if (r.data.size() >= 4) xf_formats.push_back(u16(d + 2));
            break;
        // Reading stops at FILEPASS, since what follows is encrypted.
        case rt_filepass: g.password = true; return g;
        case rt_codepage:
            // Only BIFF5 texts use the code page, as BIFF8 texts carry their own width; an unknown
            // code page refuses the book.
            if (r.data.size() >= 2 && !g.biff8) g.codec = codec_for(u16(d));
            break;
        case rt_window1:
            // Offset 10 of WINDOW1 holds the active sheet's index; later WINDOW1 records are
            // ignored.
            if (r.data.size() >= 12 && !window_seen) g.active = u16(d + 10);
            window_seen = true;
            break;
        case rt_boundsheet: {
            if (r.data.size() < 6) refuse(damaged_record());
            sheet_entry s;
            // Offset 0 holds the sheet's BOF offset, byte 5 its kind, and the name starts at byte
            // 6.
            s.offset = u32(d);
            s.kind = quint8(d[5]);
            s.name = sheet_name(g, r.data.sliced(6));
            g.sheets.push_back(std::move(s));
            break;
        }
        case rt_sst: {
            if (!g.biff8) break;
            // SST: a total count, which is skipped, the count of unique texts, then the texts,
            // which may cross CONTINUE boundaries.
            pieces p(with_continues(stream, r, next));
            p.u32v();
            const std::uint32_t unique = p.u32v();
            // Each text takes at least 3 bytes, so the count cannot ask for more than those.
            g.sst.reserve(std::size_t(std::min<qint64>(unique, p.left() / 3 + 1)));
            // Stops early when the data runs out, so a count larger than the texts present leaves
            // a shorter table, and a LABELSST beyond it is refused later.
            for (std::uint32_t i = 0; i < unique && !p.at_end(); ++i) g.sst.push_back(p.unicode_string());
            break;
        }
        case rt_supbook:
            supbook_self.push_back(r.data.size() == 4 && u16(d + 2) == 0x0401);
            break;
        case rt_externsheet: {
            if (!g.biff8) break;
            pieces p(with_continues(stream, r, next));
            // Each entry takes 6 bytes (SUPBOOK index, first sheet, last sheet); the count is
            // checked against the bytes left before the loop.
            const std::uint16_t count = p.u16v();
            if (qint64(count) * 6 > p.left()) refuse(damaged_record());
            for (int i = 0; i < count; ++i) {
                const std::uint16_t book = p.u16v(), first = p.u16v(), last = p.u16v();
                const bool self = book < supbook_self.size() && supbook_self[book];
                // Only a reference to a single sheet of this book is kept; sheet ranges and other
                // books stay nullopt, and formulas using them are not decoded.
                g.extern_sheets.push_back(self && first == last ? std::optional<int>(first) : std::nullopt);
            }
            break;
        }
        default: break;
        }
        at = next;
    }
}

// Checks the container, finds the workbook stream, reads the globals and then each sheet in
// BOUNDSHEET order; every refusal and every allocation failure becomes the one "Cannot read"
// message.
read_result read_xls_bytes(const QByteArray& bytes, const QString& path)
{
    const auto failed = [&](const QString& why) {
        return read_result{std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: %2").arg(path, why)};
    };
    // Excel 2 to 4 saved a sheet as a bare record stream (its first record a BOF: 0x0009,
    // 0x0209 or 0x0409), without the compound container.
    if (bytes.size() >= 2 && bytes[0] == '\x09' && (bytes[1] == '\x00' || bytes[1] == '\x02' || bytes[1] == '\x04'))
        return failed(QStringLiteral("it is an Excel 2, 3 or 4 worksheet, which cannot be read here; "
                                     "save it as a newer Excel file with an office program."));
    if (!basics::compound_file::has_signature(bytes)) return failed(QStringLiteral("it is not an Excel file."));
    const basics::compound_file cf = basics::compound_file::open(bytes);
    if (!cf.ok()) return failed(QStringLiteral("the file is damaged or truncated. ") + cf.error());
    QString stream_path;
    // "Workbook" is preferred over "Book" wherever each lies in the container; names match without
    // regard to case.
    for (const QString& name : {QStringLiteral("Workbook"), QStringLiteral("Book")})
        for (const QString& p : cf.stream_paths())
            if (stream_path.isEmpty() && p.compare(name, Qt::CaseInsensitive) == 0) stream_path = p;
    if (stream_path.isEmpty()) return failed(QStringLiteral("the file holds no Excel workbook."));
    QString error;
    const std::optional<QByteArray> stream = cf.read_stream(stream_path, &error);
    if (!stream) return failed(QStringLiteral("the file is damaged or truncated. ") + error);
    try {
        const globals g = read_globals(*stream);
        if (g.password) return failed(QStringLiteral("the file is protected by a password."));
        if (g.sheets.empty()) return failed(QStringLiteral("the file holds no sheet."));
        book_data book;
        budget spent;
        for (std::size_t i = 0; i < g.sheets.size(); ++i) {
            const sheet_entry& e = g.sheets[i];
            if (e.kind == 6) continue;  // a Visual Basic module: code, no cells
            // Chart and macro sheets are read too, only to learn whether they hold cells.
            sheet_reader reader(g, *stream, e, spent);
            const qint64 held = reader.read();
            if (e.kind != 0) {
                if (held > 0)
                    return failed(QStringLiteral("sheet \"%1\" is %2 holding cells, which cannot be read here.")
                                      .arg(e.name, e.kind == 2 ? QStringLiteral("a chart sheet") : QStringLiteral("a macro sheet")));
                continue;
            }
            // The active index counts every BOUNDSHEET and is turned here into an index among the
            // kept sheets; when the active one is not kept, active_sheet stays as book_data sets
            // it.
            if (int(i) == g.active) book.active_sheet = int(book.sheets.size());
            book.sheets.push_back(reader.take());
        }
        // A book holding only VBA modules and empty chart or macro sheets also ends here.
        if (book.sheets.empty()) return failed(QStringLiteral("the file holds no sheet."));
        return {std::move(book), {}};
    } catch (const refusal& e) {
        return failed(e.text);
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("not enough memory."));
    }
}

}  // namespace

// Checks that the file exists and keeps to the 256 MiB limit before reading it all into memory.
read_result read_xls(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) return {std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: the file does not exist.").arg(path)};
    if (info.size() > max_file_bytes)
        return {std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: the file is too large (%2 bytes).").arg(path).arg(info.size())};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: %2").arg(path, file.errorString())};
    return read_xls_bytes(file.readAll(), path);
}

}  // namespace workbook
