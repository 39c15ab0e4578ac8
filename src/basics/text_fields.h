#pragma once
// Cutting fields out of lines of text files, and key/value lists.

#include <QString>
#include <QStringList>

namespace basics {

// Removes characters up to and including the blank from both ends (tabs and control
// characters too), as the classic Trim does.
QString trim_text(const QString& text);

QString nth_word(const QString& text, int n);
QString nth_blank_word(const QString& text, int n);
QString nth_comma_field(const QString& text, int n);
QString nth_tab_field(const QString& text, int n);
QString text_before_parenthesis(const QString& text);
QString text_in_parentheses(const QString& text);
QString blanks_to_underscores(const QString& text);
QString commas_to_points(const QString& text);

int list_value_int(const QString& key, const QStringList& lines, int default_value);
QString list_value_text(const QString& key, const QStringList& lines, const QString& default_value);

}  // namespace basics
