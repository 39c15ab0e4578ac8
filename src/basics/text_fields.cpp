/*
 * Cuts fields out of text lines and looks up values in lists of key and value lines. Word fields
 * are trimmed and runs of separators collapse. Comma and tab fields are taken literally, so empty
 * fields count. List lookups scan the whole list and keep the last usable value.
 */
#include "basics/text_fields.h"

#include "basics/number_text.h"

namespace basics {

QString trim_text(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

namespace {

// Walks the fields from the front; `blank_only` forbids the tab as separator.
QString word(const QString& text, int n, bool blank_only, bool trim_result)
{
    QString rest = trim_text(text);
    // A field number below 1 is taken as 1.
    if (n < 1)
        n = 1;
    for (int field = 1;; ++field) {
        qsizetype sep = rest.indexOf(QLatin1Char(' '));
        // A tab separates only while no blank is left in the rest: "a\tb c" gives "a\tb" as word
        // 1.
        if (sep < 0 && !blank_only)
            sep = rest.indexOf(QLatin1Char('\t'));
        if (sep < 0) {
            if (field == n)
                return trim_result ? trim_text(rest) : rest;
            return QString();
        }
        if (field == n) {
            const QString f = rest.left(sep);
            return trim_result ? trim_text(f) : f;
        }
        // Trimming the rest makes a run of blanks act as one separator.
        rest = trim_text(rest.mid(sep + 1));
    }
}

QString separated_field(const QString& text, int n, QChar separator)
{
    QString rest = text;
    if (n < 1)
        n = 1;
    for (int field = 1;; ++field) {
        const qsizetype sep = rest.indexOf(separator);
        // Nothing is trimmed, and adjacent separators yield empty fields: field 2 of "a,,b" is
        // empty. A field past the last one is empty too.
        if (field == n)
            return sep < 0 ? rest : rest.left(sep);
        if (sep < 0)
            return QString();
        rest = rest.mid(sep + 1);
    }
}

}  // namespace

QString nth_word(const QString& text, int n) { return word(text, n, false, true); }

QString nth_blank_word(const QString& text, int n) { return word(text, n, true, false); }

QString nth_comma_field(const QString& text, int n) { return separated_field(text, n, QLatin1Char(',')); }

QString nth_tab_field(const QString& text, int n) { return separated_field(text, n, QLatin1Char('\t')); }

QString text_before_parenthesis(const QString& text)
{
    // Without a '(' the result is empty, not the whole text.
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    return open < 0 ? QString() : trim_text(text.left(open));
}

QString text_in_parentheses(const QString& text)
{
    // The last '(' and the first ')' after it are used, so "f (a (b))" gives "b".
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return QString();
    return trim_text(text.mid(open + 1, close - open - 1));
}

QString blanks_to_underscores(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    return t;
}

QString commas_to_points(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

namespace {
// Calls take(value line) for every key line followed by a value line.
template <typename F>
void scan_key_values(const QString& key, const QStringList& lines, F take)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The whole line must equal the key, ignoring case; a key on the last line has no value
        // and is ignored.
        if (lines[i].compare(key, Qt::CaseInsensitive) == 0 && i + 1 < lines.size()) {
            take(lines[i + 1]);
            ++i;  // resume behind the value line
        }
    }
}
}  // namespace

int list_value_int(const QString& key, const QStringList& lines, int default_value)
{
    int result = default_value;
    scan_key_values(key, lines, [&](const QString& value) {
        int status = 0;
        const int v = text_to_int(value, status);
        // An unreadable value keeps the earlier result, so the last readable value wins, or the
        // default if there is none.
        if (status == 0)
            result = v;
    });
    return result;
}

QString list_value_text(const QString& key, const QStringList& lines, const QString& default_value)
{
    QString result = default_value;
    scan_key_values(key, lines, [&](const QString& value) { result = value; });
    return result;
}

}  // namespace basics
