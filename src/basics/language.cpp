/*
 * Holds a table of words: one row per key, with the key in column 0 and its translations in the
 * following columns. There is one process-wide instance, reached through sprachen(). Lookups match
 * column 0 exactly, and translate() and caption() fall back to the key or to a default when the
 * row or the cell is missing or empty. caption() reads the column from settings().language_column
 * and works even before create_language_table().
 */
#include "basics/language.h"

#include "basics/settings.h"

#include <memory>

namespace basics {

language_table::language_table()
{
    // The header row is row 0, so find_word("Nickname") returns 0.
    rows_ << QStringList{QStringLiteral("Nickname"), QStringLiteral("English"), QStringLiteral("Deutsch")};
}

void language_table::add_row(const QStringList& row)
{
    // Rows are cut or padded with empty strings to exactly languages_ columns: five entries keep
    // the first three, and one entry gets two empty cells.
    QStringList r = row.mid(0, languages_);
    while (r.size() < languages_)
        r << QString();
    rows_ << r;
}

// Linear scan; the first matching row wins and -1 means absent.
int language_table::find_word(const QString& key) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (!rows_[i].isEmpty() && rows_[i][0] == key)
            return i;
    return -1;
}

QString language_table::word_at(int row, int column) const
{
    // The -1 from a failed find_word() ends here as an empty string.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return QString();
    return rows_[row][column];
}

QString language_table::translate(const QString& key, int column) const
{
    const QString w = word_at(find_word(key), column);
    return w.isEmpty() ? key : w;
}

QString language_table::translate_or_default(const QString& key, int column, const QString& default_text) const
{
    const QString w = word_at(find_word(key), column);
    return w.isEmpty() ? default_text : w;
}

namespace {
std::unique_ptr<language_table>& table()
{
    static std::unique_ptr<language_table> t;
    return t;
}
}  // namespace

language_table* sprachen() { return table().get(); }

// Replacing the table destroys the previous one, so pointers that sprachen() returned earlier no
// longer refer to a live table.
void create_language_table() { table() = std::make_unique<language_table>(); }

void free_language_table() { table().reset(); }

QString caption(const QString& key, const QString& default_text)
{
    const language_table* t = sprachen();
    return t ? t->translate_or_default(key, settings().language_column, default_text) : default_text;
}

}  // namespace basics
