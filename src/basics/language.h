#pragma once
// The program-wide language table: rows of nickname, English, German.

#include <QList>
#include <QString>
#include <QStringList>

namespace basics {

class language_table {
public:
    language_table();  // the header row "Nickname", "English", "Deutsch"

    int number_of_languages() const { return languages_; }
    int number_of_words() const { return int(rows_.size()); }
    void add_row(const QStringList& row);

    int find_word(const QString& key) const;
    QString word_at(int row, int column) const;
    QString translate(const QString& key, int column) const;
    QString translate_or_default(const QString& key, int column, const QString& default_text) const;

private:
    int languages_ = 3;
    QList<QStringList> rows_;
};

// The table `sprachen`; null until created at start-up.
language_table* sprachen();
void create_language_table();
void free_language_table();

// translate_or_default with the current language column; the default when no table exists.
QString caption(const QString& key, const QString& default_text);

}  // namespace basics
