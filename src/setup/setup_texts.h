#pragma once
// Instalo's texts in English and German. They are rows of the program-wide language
// table (nickname, English, German); the page's language selects the column.

#include <QString>

namespace setup {

// Adds Instalo's rows to the language table (creating the table when there is none).
void add_setup_words();
// The text of a nickname in the current language column; the English text when the
// table lacks the row.
QString word(const char* nickname);

}  // namespace setup
