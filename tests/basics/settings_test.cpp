/*
 * Reads settings files from the user data folder into the global settings() and checks the result.
 * default_values.ini is read as alternating key and value lines. vcf132.ini can pose an optional
 * question, which goes through scripted UI services. language_table lookups are checked
 * separately. The tests write real files and delete them afterwards, so they share both the user
 * data folder and the global settings state.
 */
#include "basics/file_names.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "basics/text_file.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace basics;

namespace {
// Creates the folder first so that writing into a fresh user data folder can succeed. A failed
// ASSERT_TRUE only returns from this helper, but the failure is still recorded.
void write_settings_file(const QString& name, const QStringList& lines)
{
    const QString path = user_data_file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(write_text_lines(path, lines));
}
void remove_settings_file(const QString& name) { QFile::remove(user_data_file(name)); }
}  // namespace

TEST(DefaultValues, MissingEmptyAndPresentFiles)
{
    // A missing file and an empty one give different results: 1 and true without the file, but 3
    // and false once an empty file exists.
    remove_settings_file(QStringLiteral("default_values.ini"));
    read_default_values();
    EXPECT_EQ(settings().defaults.line_mode_optical_constants_imaginary, 1);
    EXPECT_TRUE(settings().defaults.automatic_update_after_loading);

    write_settings_file(QStringLiteral("default_values.ini"), {});
    read_default_values();
    EXPECT_EQ(settings().defaults.line_mode_optical_constants_imaginary, 3);
    EXPECT_FALSE(settings().defaults.automatic_update_after_loading);

    // The upper-case key still sets 5, so keys match regardless of case. Each line that is
    // rejected leaves the value an empty file gives: 3, 2 and 4.
    write_settings_file(QStringLiteral("default_values.ini"),
                        {"DEFAULT PEN OPTICAL CONSTANTS REAL PART", "5",
                         "default pen optical constants imaginary part ", "6",  // trailing blank: no key
                         "always use default pens", "1",
                         "ignore control character settings of configuration", "2",  // only 1 is on
                         "default pen measured spectra", "1 ",                      // not an integer
                         "default pen simulated spectra"});                           // no value line
    read_default_values();
    const default_values_settings& d = settings().defaults;
    EXPECT_EQ(d.pen_optical_constants_real, 5);
    EXPECT_EQ(d.pen_optical_constants_imaginary, 3);
    EXPECT_TRUE(d.always_use_default_pens);
    EXPECT_FALSE(d.ignore_control_character_settings);
    EXPECT_EQ(d.pen_measured_spectra, 2);
    EXPECT_EQ(d.pen_simulated_spectra, 4);
    remove_settings_file(QStringLiteral("default_values.ini"));
}

// "True" is accepted in any case. Once never_use_f1book is set, the ask key poses no question.
TEST(Vcf132, NeverAndAsk)
{
    ui::scripted_ui_services s;
    ui::scoped_services use(&s);

    write_settings_file(QStringLiteral("vcf132.ini"), {"never use f1book", "True", "ask for f1book", "true"});
    read_vcf132();
    EXPECT_TRUE(settings().never_use_f1book);
    EXPECT_TRUE(s.log.isEmpty());  // no question

    // With only the ask key, every read asks again: yes keeps f1book in use, and no sets
    // never_use_f1book.
    write_settings_file(QStringLiteral("vcf132.ini"), {"ask for f1book", "TRUE"});
    s.expect_question(ui::answer::yes);
    read_vcf132();
    EXPECT_FALSE(settings().never_use_f1book);
    s.expect_question(ui::answer::no);
    read_vcf132();
    EXPECT_TRUE(settings().never_use_f1book);
    EXPECT_TRUE(s.unexpected.isEmpty());
    ASSERT_EQ(s.log.size(), 2);
    // The first logged question names the setting as optional.
    EXPECT_TRUE(s.log[0].contains(QStringLiteral("Optional setting")));

    // Without the file the flag goes back to false, even though the previous read had set it.
    remove_settings_file(QStringLiteral("vcf132.ini"));
    read_vcf132();
    EXPECT_FALSE(settings().never_use_f1book);
}

// A new table already holds a row mapping "Nickname" to "English" in column 1. find_word is
// case-sensitive, and word_at returns an empty string for a row or column outside the table.
TEST(LanguageTable, Lookups)
{
    language_table t;
    EXPECT_EQ(t.translate_or_default(QStringLiteral("Save as"), 1, QStringLiteral("Save as ...")),
              QStringLiteral("Save as ..."));
    EXPECT_EQ(t.translate(QStringLiteral("Nickname"), 1), QStringLiteral("English"));
    EXPECT_EQ(t.word_at(0, 3), QString());
    EXPECT_EQ(t.word_at(-1, 0), QString());
    EXPECT_EQ(t.find_word(QStringLiteral("nickname")), -1);
    t.add_row({"File", "File", "Datei"});
    // Column 0 holds the key, so column 2 of the added row is "Datei". A missing key translates to
    // itself.
    EXPECT_EQ(t.translate(QStringLiteral("File"), 2), QStringLiteral("Datei"));
    EXPECT_EQ(t.translate(QStringLiteral("Missing"), 2), QStringLiteral("Missing"));
    t.add_row({"Empty", "", ""});
    // An empty translation counts as missing, so the supplied default is returned.
    EXPECT_EQ(t.translate_or_default(QStringLiteral("Empty"), 2, QStringLiteral("d")), QStringLiteral("d"));
}
