// Formula text to trees: the office programs' operators and precedence (negation before
// "%", "%" before "^", "^" left to right), A1 references with "$", sheet prefixes
// (Sheet2!A1, 'My sheet'!A1:B2), whole columns (A:C) and rows (1:3).
#include "workbook/formula_eval.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace workbook::detail {

// Maps each error code to the text shown in a cell. A circular reference shows as #REF!, and none
// falls out of the switch to #VALUE!.
QString error_text(error_code e)
{
    switch (e) {
    case error_code::null_ref: return QStringLiteral("#NULL!");
    case error_code::div0: return QStringLiteral("#DIV/0!");
    case error_code::value: return QStringLiteral("#VALUE!");
    case error_code::ref:
    case error_code::circular: return QStringLiteral("#REF!");
    case error_code::name: return QStringLiteral("#NAME?");
    case error_code::num: return QStringLiteral("#NUM!");
    case error_code::na: return QStringLiteral("#N/A");
    case error_code::none: break;
    }
    return QStringLiteral("#VALUE!");
}

QString number_as_text(double v)
{
    // Turns negative zero into positive zero, so that -0 is written as 0 rather than -0.
    if (v == 0)
        v = 0;
    char buf[40];
    // This gives at most 15 significant digits, in fixed or exponent form as printf's %.15g would
    // choose, and 40 bytes hold any such text. Example: 1e20 comes out as 1e+20, and the replace
    // below makes it 1E+20.
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    QString t = QString::fromLatin1(buf, end - buf);
    t.replace(QLatin1Char('e'), QLatin1Char('E'));
    return t;
}

namespace {

// One lexical unit. For numbers, str also keeps the source spelling, which reference() inspects to
// tell a row number from any other number.
struct token {
    enum kind_t : std::uint8_t { end, number, text, error, word, quoted, op, open, close, separator, bad } kind = end;
    QString str;  // word, quoted sheet name, text literal, operator
    double num = 0;
    error_code code = error_code::none;
    bool space_before = false;
};

token make(token::kind_t k)
{
    token t;
    t.kind = k;
    return t;
}

// A word may start with a letter, _, $ or backslash and go on with letters, digits, _, ., $ or
// backslash, so $A$1, Sheet2 and _xlfn.SUM are each one word. Since ':' and '!' are not word
// characters, A1:B2 gives word, operator, word.
bool word_start(QChar c) { return c.isLetter() || c == u'_' || c == u'$' || c == u'\\'; }
bool word_part(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\'; }

// Splits formula text into tokens. On success the last token is end. On unreadable input it stops
// at once and the last token is bad, which parse_formula checks.
std::vector<token> tokenize(const QString& s)
{
    std::vector<token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool space = false;
    // Every token records whether white space came before it; the flag is cleared after each push.
    auto push = [&](token t) {
        t.space_before = space;
        space = false;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        token t;
        // A number is digits with an optional fraction, or a fraction alone such as .5, followed
        // by an optional exponent.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            // The exponent is taken only when at least one digit follows e, e+ or e-. Otherwise j
            // stays on the e, which the letter check below rejects, so 2e+ is bad.
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            // Digits followed by letters (1A) are not a number.
            if (j < n && (s[j].isLetter() || s[j] == u'_')) {
                push(make(token::bad));
                return out;
            }
            const std::string digits = s.mid(i, j - i).toStdString();
            t.kind = token::number;
            // from_chars does not depend on the locale, so the decimal separator is always '.'.
            const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), t.num);
            if (read.ec != std::errc() || !std::isfinite(t.num)) {  // 1e999
                push(make(token::bad));
                return out;
            }
            // The spelling is kept so that reference() can accept 1:3 as a row range but refuse
            // 1.0:3.
            t.str = s.mid(i, j - i);
            i = j;
        } else if (c == u'"') {
            // A text literal runs to the next lone double quote, and a doubled quote inside stands
            // for one quote character.
            QString lit;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == u'"') {
                    if (j + 1 < n && s[j + 1] == u'"') {
                        lit += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                lit += s[j++];
            }
            if (!closed) {
                push(make(token::bad));
                return out;
            }
            t.kind = token::text;
            t.str = lit;
            i = j;
        } else if (c == u'\'') {
            // Quoted sheet names follow the same rule with single quotes: 'It''s'!A1 names the
            // sheet It's.
            QString name;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        name += u'\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                name += s[j++];
            }
            if (!closed) {
                push(make(token::bad));
                return out;
            }
            t.kind = token::quoted;
            t.str = name;
            i = j;
        } else if (c == u'#') {
            // Error literals are matched case-insensitively and in table order, and the first
            // entry whose text begins at i wins. A # followed by anything else is bad.
            static const struct {
                const char* name;
                error_code e;
            } errors[] = {{"#NULL!", error_code::null_ref}, {"#DIV/0!", error_code::div0}, {"#VALUE!", error_code::value},
                          {"#REF!", error_code::ref},       {"#NAME?", error_code::name},  {"#NUM!", error_code::num},
                          {"#N/A", error_code::na}};
            bool found = false;
            for (const auto& e : errors) {
                const QLatin1String name(e.name);
                if (s.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    t.kind = token::error;
                    t.code = e.e;
                    i += name.size();
                    found = true;
                    break;
                }
            }
            if (!found) {
                push(make(token::bad));
                return out;
            }
        } else if (word_start(c)) {
            qsizetype j = i + 1;
            while (j < n && word_part(s[j]))
                ++j;
            t.kind = token::word;
            t.str = s.mid(i, j - i);
            i = j;
        } else if (c == u'(') {
            t.kind = token::open;
            ++i;
        } else if (c == u')') {
            t.kind = token::close;
            ++i;
        } else if (c == u',' || c == u';') {
            t.kind = token::separator;
            ++i;
        } else {
            // Two-character operators come first, so <= is read as one token and not as < followed
            // by =.
            static const char* const ops[] = {"<=", ">=", "<>", "+", "-", "*", "/", "^", "&", "=", "<", ">", "%", ":", "!"};
            bool found = false;
            for (const char* o : ops) {
                const QLatin1String op(o);
                if (s.mid(i, op.size()) == op) {
                    t.kind = token::op;
                    t.str = op;
                    i += op.size();
                    found = true;
                    break;
                }
            }
            if (!found) {
                push(make(token::bad));
                return out;
            }
        }
        push(std::move(t));
    }
    // Reached only when the whole text was consumed, so the end token marks success.
    push(make(token::end));
    return out;
}

// "A", "$AB" → column number; 0 when not a column.
int column_of(QStringView s)
{
    if (s.startsWith(u'$'))
        s = s.mid(1);
    // Takes one to three letters after an optional $; a longer word cannot be a column.
    if (s.isEmpty() || s.size() > 3)
        return 0;
    int c = 0;
    for (QChar ch : s) {
        if (ch.unicode() >= 128 || !ch.isLetter())
            return 0;
        // Letters count in base 26 with A as 1 and no zero digit, so AB gives 1*26+2 = 28.
        // Non-ASCII letters were refused above.
        c = c * 26 + (ch.toUpper().unicode() - u'A' + 1);
    }
    // A value beyond max_columns means the word is not a column.
    return c <= max_columns ? c : 0;
}

// Reads an optional $ and up to seven digits as a row from 1 to max_rows. Anything else, including
// 0, gives 0.
int row_of(QStringView s)
{
    if (s.startsWith(u'$'))
        s = s.mid(1);
    if (s.isEmpty() || s.size() > 7)
        return 0;
    int r = 0;
    for (QChar ch : s) {
        if (!ch.isDigit() || ch.unicode() >= 128)
            return 0;
        r = r * 10 + (ch.unicode() - u'0');
    }
    return r >= 1 && r <= max_rows ? r : 0;
}

// "A1", "$A$1" → row and column; false when not a cell reference.
bool cell_of(QStringView s, int& row, int& column)
{
    qsizetype k = 0;
    if (k < s.size() && s[k] == u'$')
        ++k;
    const qsizetype letters_at = k;
    while (k < s.size() && s[k].unicode() < 128 && s[k].isLetter())
        ++k;
    const qsizetype letters_end = k;
    if (k < s.size() && s[k] == u'$')
        ++k;
    // Fails when there are no letters, nothing after them, or a second $ before the digits.
    // Example: $B$3 gives column 2 and row 3, while A and AB1C give false.
    if (letters_end == letters_at || k >= s.size() || s[k] == u'$')
        return false;
    column = column_of(s.mid(letters_at, letters_end - letters_at));
    row = row_of(s.mid(k));
    return column > 0 && row > 0;
}

// A recursive-descent parser with one method per precedence level, from comparison down to
// primary. i_ is the shared cursor, and each method leaves it just after what it consumed. names_
// refers to the caller's vector, which must outlive the parser.
class parser {
public:
    parser(std::vector<token> t, int own_sheet, const std::vector<QString>& names)
        : t_(std::move(t)), own_(own_sheet), names_(names) {}

    bool run(node& out)
    {
        if (!expression(out))
            return false;
        // The input must be exactly one expression; trailing tokens, as in 1 2, fail the parse.
        return t_[i_].kind == token::end;
    }

private:
    // Reading past the end returns the last token, the end token, so lookahead never indexes out
    // of range.
    const token& peek(std::size_t k = 0) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    bool is_op(const char* o, std::size_t k = 0) const
    {
        return peek(k).kind == token::op && peek(k).str == QLatin1String(o);
    }

    bool expression(node& out) { return comparison(out); }

    // Parses one left-associative level. It reads an operand from the next tighter level, then,
    // while one of ops follows, folds another operand into a binary node. Example: 1-2-3 becomes
    // (1-2)-3. Because power also uses this, 2^3^2 becomes (2^3)^2 = 64.
    bool binary_level(node& out, bool (parser::*next)(node&), std::initializer_list<std::pair<const char*, binary_op>> ops)
    {
        if (!(this->*next)(out))
            return false;
        for (;;) {
            const std::pair<const char*, binary_op>* hit = nullptr;
            for (const auto& o : ops)
                if (is_op(o.first)) {
                    hit = &o;
                    break;
                }
            if (!hit)
                return true;
            ++i_;
            node right;
            if (!(this->*next)(right))
                return false;
            node b;
            b.op = node::binary;
            b.bop = hit->second;
            b.args.push_back(std::move(out));
            b.args.push_back(std::move(right));
            out = std::move(b);
        }
    }
    bool comparison(node& out)
    {
        // This is the loosest level. Below it come & concatenation, + and -, * and /, and ^, each
        // built on the next tighter one.
        return binary_level(out, &parser::concat,
                            {{"=", binary_op::eq}, {"<>", binary_op::ne}, {"<=", binary_op::le},
                             {">=", binary_op::ge}, {"<", binary_op::lt}, {">", binary_op::gt}});
    }
    bool concat(node& out) { return binary_level(out, &parser::additive, {{"&", binary_op::concat}}); }
    bool additive(node& out)
    {
        return binary_level(out, &parser::multiplicative, {{"+", binary_op::add}, {"-", binary_op::sub}});
    }
    bool multiplicative(node& out)
    {
        return binary_level(out, &parser::power, {{"*", binary_op::mul}, {"/", binary_op::div}});
    }
    bool power(node& out) { return binary_level(out, &parser::unary, {{"^", binary_op::pow}}); }

    // A leading sign applies to the whole operand, and power calls this for its operands, so -2^2
    // parses as (-2)^2 = 4. A + sign builds no node.
    bool unary(node& out)
    {
        if (is_op("-") || is_op("+")) {
            const bool minus = is_op("-");
            ++i_;
            node inner;
            if (!unary(inner))
                return false;
            if (!minus) {
                out = std::move(inner);
                return true;
            }
            out = node{};
            out.op = node::negate;
            out.args.push_back(std::move(inner));
            return true;
        }
        if (!primary(out))
            return false;
        // Each trailing % wraps the operand again, so 5%% gives percent(percent(5)). In -5% the
        // sign wraps the percent node.
        while (is_op("%")) {
            ++i_;
            node p;
            p.op = node::percent;
            p.args.push_back(std::move(out));
            out = std::move(p);
        }
        return true;
    }

    // Looks up a sheet name without regard to case and returns -1 when no sheet has it.
    int sheet_index(const QString& name) const
    {
        for (std::size_t k = 0; k < names_.size(); ++k)
            if (names_[k].compare(name, Qt::CaseInsensitive) == 0)
                return int(k);
        return -1;
    }

    static node ref_node(const area& a)
    {
        node n;
        n.op = node::reference;
        n.ref = a;
        return n;
    }
    static node constant(value v)
    {
        node n;
        n.op = node::constant;
        n.constant_value = std::move(v);
        return n;
    }

    // A reference after an optional sheet prefix: cell, cell:cell, column:column, row:row.
    bool reference(int sheet, node& out)
    {
        const token& a = peek();
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        // Checks one end of a whole-column or whole-row range and stores its number in v. A row
        // may be a plain integer token of at most seven characters with no fraction or exponent,
        // or a word such as $3, because $ makes the tokenizer read a word.
        auto whole = [&](const token& x, bool columns, int& v) {
            if (columns)
                return x.kind == token::word && (v = column_of(x.str)) > 0;
            if (x.kind == token::number && x.str.size() <= 7 && !x.str.contains(u'.') && !x.str.contains(u'e') &&
                !x.str.contains(u'E'))
                return (v = row_of(x.str)) > 0;
            return x.kind == token::word && x.str.startsWith(u'$') && (v = row_of(x.str)) > 0;
        };
        if (a.kind == token::word && cell_of(a.str, r1, c1)) {
            ++i_;
            r2 = r1;
            c2 = c1;
            // A cell followed by : must be followed by a second cell, so A1:C and A1:3 fail rather
            // than stopping after A1.
            if (is_op(":") && peek(1).kind == token::word && cell_of(peek(1).str, r2, c2))
                i_ += 2;
            else if (is_op(":"))
                return false;
        } else if (is_op(":", 1) && whole(a, true, c1) && whole(peek(2), true, c2)) {
            // Whole columns such as A:C span every row, from 1 to max_rows.
            i_ += 3;
            r1 = 1;
            r2 = max_rows;
        } else if (is_op(":", 1) && whole(a, false, r1) && whole(peek(2), false, r2)) {
            // Whole rows such as 1:3 or $1:$3 span every column.
            i_ += 3;
            c1 = 1;
            c2 = max_columns;
        } else {
            return false;
        }
        area x;
        x.sheet = sheet;
        // The corners are put in order, so B2:A1 gives the same area as A1:B2.
        x.top = std::min(r1, r2);
        x.bottom = std::max(r1, r2);
        x.left = std::min(c1, c2);
        x.right = std::max(c1, c2);
        // A sheet name that matches no sheet gives a #REF! constant once the reference is
        // consumed, not a parse failure.
        out = sheet < 0 ? constant(value::of_error(error_code::ref)) : ref_node(x);
        return true;
    }

    bool primary(node& out)
    {
        const token& t = peek();
        switch (t.kind) {
        case token::number:
            // A number directly before : starts a row range such as 1:3.
            if (is_op(":", 1))
                return reference(own_, out);
            ++i_;
            out = constant(value::of(t.num));
            return true;
        case token::text:
            ++i_;
            out = constant(value::of_text(t.str));
            return true;
        case token::error:
            ++i_;
            out = constant(value::of_error(t.code));
            return true;
        case token::open: {
            ++i_;
            // The guard counts this depth while the inner expression is parsed and undoes it on
            // every return.
            const nesting guard(*this);
            if (!guard.ok || !expression(out) || peek().kind != token::close)
                return false;
            ++i_;
            return true;
        }
        case token::quoted:
            // A quoted name is valid only as a sheet prefix.
            if (!is_op("!", 1))
                return false;
            i_ += 2;
            return reference(sheet_index(t.str), out);
        case token::word: {
            if (is_op("!", 1)) {
                const QString name = t.str;
                i_ += 2;
                return reference(sheet_index(name), out);
            }
            if (peek(1).kind == token::open)
                return call(out);
            const std::size_t at = i_;
            // reference() can advance before it fails, as after A1:, so the position is restored
            // before the word is read as a name.
            if (reference(own_, out))
                return true;
            i_ = at;
            // TRUE and FALSE are recognised in any case.
            const QString upper = t.str.toUpper();
            ++i_;
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                out = constant(value::of_bool(upper == QLatin1String("TRUE")));
                return true;
            }
            out = constant(value::of_error(error_code::name));  // an unknown name
            return true;
        }
        default:
            return false;
        }
    }

    bool call(node& out)
    {
        QString name = peek().str.toUpper();
        // The prefixes are stripped one after another in the listed order before the name is
        // looked up.
        for (const char* prefix : {"_XLFN._XLWS.", "_XLFN.", "_XLWS."})
            if (name.startsWith(QLatin1String(prefix)))
                name = name.mid(qsizetype(std::strlen(prefix)));
        // Skips the function name and its opening parenthesis.
        i_ += 2;
        const nesting guard(*this);
        if (!guard.ok)
            return false;
        node f;
        f.op = node::call;
        f.function = find_function(name);
        if (peek().kind != token::close) {
            for (;;) {
                node arg;
                // An empty argument position becomes a missing node. F(,1) has two arguments, the
                // first missing, and F(1,) ends with a missing one. F() has none, because the
                // close is checked first.
                if (peek().kind == token::separator || peek().kind == token::close) {
                    arg.op = node::missing;
                } else if (!expression(arg)) {
                    return false;
                }
                f.args.push_back(std::move(arg));
                if (peek().kind == token::separator) {
                    ++i_;
                    continue;
                }
                break;
            }
        }
        if (peek().kind != token::close)
            return false;
        ++i_;
        // An unknown function still has its argument list parsed, so bad syntax fails; a
        // well-formed call gives #NAME?.
        if (f.function < 0) {
            out = constant(value::of_error(error_code::name));
            return true;
        }
        const function_info& info = function_at(f.function);
        const int count = int(f.args.size());
        // A negative max_args means no upper limit. An argument count outside the range fails the
        // parse.
        if (count < info.min_args || (info.max_args >= 0 && count > info.max_args))
            return false;
        out = std::move(f);
        return true;
    }

    // Parentheses and calls nest at most this deep (the office programs allow 64), so that
    // neither parsing nor evaluation can exhaust the stack.
    static constexpr int max_nesting = 100;
    struct nesting {
        // Counts the depth on construction and decrements it on destruction, so early returns
        // still restore the count. ok turns false once the depth exceeds max_nesting.
        explicit nesting(parser& p) : p_(p), ok(++p.nesting_ <= max_nesting) {}
        ~nesting() { --p_.nesting_; }
        parser& p_;
        bool ok;
    };
    int nesting_ = 0;

    std::vector<token> t_;
    std::size_t i_ = 0;
    int own_;
    // Holds a reference to the caller's sheet names, not a copy.
    const std::vector<QString>& names_;
};

}  // namespace

// Parses formula text into out. References without a prefix go to own_sheet, and sheet prefixes
// are resolved to their position in names. Returns false on any syntax error.
bool parse_formula(const QString& text, int own_sheet, const std::vector<QString>& names, node& out)
{
    // The office programs' longest formula; it also bounds the depth of operator chains.
    if (text.size() > 8192)
        return false;
    std::vector<token> tokens = tokenize(text);
    // A last token other than end means tokenize stopped on bad input.
    if (tokens.empty() || tokens.back().kind != token::end)
        return false;
    parser p(std::move(tokens), own_sheet, names);
    return p.run(out);
}

}  // namespace workbook::detail
