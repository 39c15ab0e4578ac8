// Formulas through libixion: the book is mirrored into an ixion model, calculated there,
// and the results come back into the sheets. Nothing of ixion leaves this file.
// Moving a formula's references is done on its text, so that ixion's token headers
// (and the libraries they pull in) stay out.
#include "workbook/sheet_storage.h"

#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/document.hpp>
#include <ixion/formula_result.hpp>

#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include <string>

namespace workbook::detail {

namespace {

std::string utf8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

// ixion wants distinct sheet names; a repeated one gets a suffix.
std::vector<std::string> distinct_names(const std::vector<std::unique_ptr<sheet>>& sheets)
{
    std::vector<std::string> names;
    QSet<QString> seen;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        QString n = sheets[i]->name;
        if (n.isEmpty() || seen.contains(n.toCaseFolded()))
            n = QStringLiteral("%1~%2").arg(n).arg(i + 1);
        seen.insert(n.toCaseFolded());
        names.push_back(utf8(n));
    }
    return names;
}

formula_value error_value(ixion::formula_error_t e)
{
    formula_value v;
    v.kind = formula_value::is_error;
    const std::string_view name = ixion::get_formula_error_name(e);
    v.text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (v.text.isEmpty())
        v.text = QStringLiteral("#VALUE!");
    return v;
}

// Cells the ranges of a formula span, counted with the sheet's full extent for whole
// columns or rows. The formula engine walks every cell of a range, so a formula over the
// whole sheet would take hours.
double range_area(const QString& formula, bool& whole_lines)
{
    static const QRegularExpression range(QStringLiteral(
        "(?<![A-Za-z0-9_.$])(\\$?[A-Za-z]{1,3}\\$?\\d{1,7}|\\$?[A-Za-z]{1,3}|\\$?\\d{1,7})"
        ":(\\$?[A-Za-z]{1,3}\\$?\\d{1,7}|\\$?[A-Za-z]{1,3}|\\$?\\d{1,7})(?![A-Za-z0-9_(])"));
    static const QRegularExpression part(QStringLiteral("^\\$?([A-Za-z]*)\\$?(\\d*)$"));
    // String literals hold no references.
    QString text = formula;
    static const QRegularExpression literal(QStringLiteral("\"[^\"]*\""));
    text.replace(literal, QStringLiteral("\"\""));
    double total = 0;
    auto it = range.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        int rows[2] = {0, 0}, columns[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const QRegularExpressionMatch p = part.match(m.captured(k + 1));
            if (!p.hasMatch())
                continue;
            int c = 0;
            for (QChar ch : p.captured(1))
                c = c * 26 + (ch.toUpper().unicode() - u'A' + 1);
            columns[k] = c;
            rows[k] = p.captured(2).isEmpty() ? 0 : p.captured(2).toInt();
        }
        const bool bounded_rows = rows[0] && rows[1], bounded_columns = columns[0] && columns[1];
        whole_lines |= !bounded_rows || !bounded_columns;
        const double height = bounded_rows ? std::abs(rows[1] - rows[0]) + 1 : double(max_rows);
        const double width = bounded_columns ? std::abs(columns[1] - columns[0]) + 1 : double(max_columns);
        total += height * width;
    }
    return total;
}

// A formula may span four whole columns (about a second of the engine's time); the book
// as a whole four times that.
constexpr double formula_area_limit = 4.0 * max_rows;
constexpr double book_area_limit = 4 * formula_area_limit;

}  // namespace

struct formula_engine {
    ixion::document doc;
};

formula_cache::formula_cache() = default;
formula_cache::~formula_cache() = default;
void formula_cache::drop_engine() { engine.reset(); }

namespace {

// Hands one cell of the book to the engine; false when a formula was left out for its
// ranges' size.
bool hand_over(ixion::document& doc, const sheet& sh, const ixion::abs_address_t& a, const cell* x,
               formula_cache& cache)
{
    try {
        if (!x || x->kind == cell_kind::empty) {
            doc.empty_cell(a);
            return true;
        }
        switch (x->kind) {
        case cell_kind::number:
            doc.set_numeric_cell(a, x->value);
            break;
        case cell_kind::text:
            doc.set_string_cell(a, utf8(sh.strings[x->slot]));
            break;
        case cell_kind::formula: {
            const double area = range_area(sh.strings[x->slot], cache.whole_lines);
            if (area > formula_area_limit || area + cache.area > book_area_limit) {
                // Too wide to calculate in reasonable time: the engine does not get it.
                doc.empty_cell(a);
                return false;
            }
            cache.area += area;
            doc.empty_cell(a);  // a formula written over a formula is otherwise not recalculated
            doc.set_formula_cell(a, utf8(sh.strings[x->slot].mid(1)));
            break;
        }
        case cell_kind::empty:
            break;
        }
    } catch (const std::exception&) {
        // Left out: the formula shows an error below.
    }
    return true;
}

std::unique_ptr<formula_engine> build_engine(const std::vector<std::unique_ptr<sheet>>& sheets, formula_cache& cache)
{
    auto engine = std::make_unique<formula_engine>();
    try {
        for (const std::string& n : distinct_names(sheets))
            engine->doc.append_sheet(n);
    } catch (const std::exception&) {
        // Names the engine refuses: plain ones instead.
        engine = std::make_unique<formula_engine>();
        for (std::size_t i = 0; i < sheets.size(); ++i)
            engine->doc.append_sheet("S" + std::to_string(i + 1));
    }
    cache.area = 0;
    cache.whole_lines = false;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const sheet& sh = *sheets[s];
        for (std::size_t k = 0; k < sh.columns.size(); ++k) {
            const column& col = sh.columns[k];
            const ixion::col_t c = ixion::col_t(sh.column_numbers[k]) - 1;
            for (std::size_t i = 0; i < col.rows.size(); ++i)
                if (col.cells[i].kind != cell_kind::empty)
                    hand_over(engine->doc, sh, ixion::abs_address_t(ixion::sheet_t(s), ixion::row_t(col.rows[i]) - 1, c),
                              &col.cells[i], cache);
        }
    }
    return engine;
}

}  // namespace

void calculate_formulas(const std::vector<std::unique_ptr<sheet>>& sheets, formula_cache& cache)
{
    // The engine does not recalculate a cell once a formula there spanned whole columns or
    // rows and was replaced; with such formulas in the book it starts afresh each time.
    if (!cache.engine || cache.rebuild || cache.whole_lines) {
        cache.engine.reset();
        cache.engine = build_engine(sheets, cache);
        cache.rebuild = false;
    } else {
        bool all = true;
        for (const auto& [s, row, column] : cache.pending)
            if (s >= 0 && std::size_t(s) < sheets.size())
                all &= hand_over(cache.engine->doc, *sheets[std::size_t(s)],
                                 ixion::abs_address_t(ixion::sheet_t(s), row - 1, column - 1),
                                 sheets[std::size_t(s)]->find(row, column), cache);
        // The span of replaced formulas still counts until a rebuild: one decides anew.
        if (!all || cache.whole_lines) {
            cache.engine.reset();
            cache.engine = build_engine(sheets, cache);
        }
    }
    cache.pending.clear();
    ixion::document& doc = cache.engine->doc;
    bool calculated = true;
    try {
        doc.calculate(0);
    } catch (const std::exception&) {
        calculated = false;
        cache.rebuild = true;  // the engine's state is in doubt
    }
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        sheet& sh = *sheets[s];
        if (sh.formulas == 0)
            continue;
        for (std::size_t k = 0; k < sh.columns.size(); ++k) {
            const column& col = sh.columns[k];
            for (std::size_t i = 0; i < col.rows.size(); ++i) {
                const cell& x = col.cells[i];
                if (x.kind != cell_kind::formula)
                    continue;
                formula_value& v = sh.results[x.slot];
                if (!calculated) {
                    v = error_value(ixion::formula_error_t::general_error);
                    continue;
                }
                try {
                    const ixion::cell_access ca = doc.get_cell_access(ixion::abs_address_t(
                        ixion::sheet_t(s), ixion::row_t(col.rows[i]) - 1, ixion::col_t(sh.column_numbers[k]) - 1));
                    if (ca.get_type() != ixion::celltype_t::formula) {
                        v = error_value(ixion::formula_error_t::invalid_value_type);  // left out above
                        continue;
                    }
                    const ixion::formula_result r = ca.get_formula_result();
                    switch (r.get_type()) {
                    case ixion::formula_result::result_type::value:
                        v = formula_value{formula_value::is_number, r.get_value(), {}};
                        break;
                    case ixion::formula_result::result_type::string: {
                        const std::string& t = r.get_string();
                        v = formula_value{formula_value::is_text, 0, QString::fromUtf8(t.data(), qsizetype(t.size()))};
                        break;
                    }
                    case ixion::formula_result::result_type::error:
                        v = error_value(r.get_error());
                        break;
                    case ixion::formula_result::result_type::matrix:
                        v = error_value(ixion::formula_error_t::invalid_value_type);
                        break;
                    }
                } catch (const std::exception&) {
                    v = error_value(ixion::formula_error_t::general_error);
                }
            }
        }
    }
}

}  // namespace workbook::detail

namespace workbook {

namespace {

bool word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

int column_number(const QString& letters)
{
    int n = 0;
    for (QChar ch : letters)
        n = n * 26 + (ch.toUpper().unicode() - u'A' + 1);
    return n;
}

QString column_letters(int n)
{
    QString s;
    while (n > 0) {
        const int r = (n - 1) % 26;
        s.prepend(QChar(u'A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

}  // namespace

QString move_formula(const QString& formula, int from_row, int from_column, int to_row, int to_column)
{
    // A1 references outside string literals move by the offset unless fixed by "$".
    const int dr = to_row - from_row, dc = to_column - from_column;
    QString out;
    const qsizetype n = formula.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == QLatin1Char('"')) {  // a string literal, "" inside
            qsizetype j = i + 1;
            while (j < n && !(formula[j] == QLatin1Char('"') && (j + 1 >= n || formula[j + 1] != QLatin1Char('"'))))
                j += formula[j] == QLatin1Char('"') ? 2 : 1;
            out += formula.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (ch == QLatin1Char('\'')) {  // a quoted sheet name
            const qsizetype j = formula.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype e = j < 0 ? n : j + 1;
            out += formula.mid(i, e - i);
            i = e;
            continue;
        }
        const bool starts = i == 0 || !word_char(formula[i - 1]);
        if (starts && (ch == QLatin1Char('$') || ch.isLetter())) {
            qsizetype j = i;
            const bool fixed_column = formula[j] == QLatin1Char('$');
            if (fixed_column)
                ++j;
            const qsizetype letters_at = j;
            while (j < n && j - letters_at < 4 && formula[j].unicode() < 128 && formula[j].isLetter())
                ++j;
            const QString letters = formula.mid(letters_at, j - letters_at);
            bool fixed_row = false;
            if (j < n && formula[j] == QLatin1Char('$')) {
                fixed_row = true;
                ++j;
            }
            const qsizetype digits_at = j;
            while (j < n && formula[j].isDigit() && j - digits_at < 8)
                ++j;
            const QString digits = formula.mid(digits_at, j - digits_at);
            const bool ends = j >= n || (!word_char(formula[j]) && formula[j] != QLatin1Char('(') &&
                                         formula[j] != QLatin1Char('!'));
            if (!letters.isEmpty() && letters.size() <= 3 && !digits.isEmpty() && ends) {
                int c = column_number(letters), r = digits.toInt();
                if (!fixed_column)
                    c += dc;
                if (!fixed_row)
                    r += dr;
                if (c < 1 || c > max_columns || r < 1 || r > max_rows) {
                    out += QStringLiteral("#REF!");
                } else {
                    out += (fixed_column ? QStringLiteral("$") : QString()) + column_letters(c) +
                           (fixed_row ? QStringLiteral("$") : QString()) + QString::number(r);
                }
                i = j;
                continue;
            }
            // Not a reference: copy the word whole.
            qsizetype e = i + 1;
            while (e < n && word_char(formula[e]))
                ++e;
            out += formula.mid(i, e - i);
            i = e;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

}  // namespace workbook
