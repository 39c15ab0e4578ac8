/*
 * Holds the single program_settings object and fills it from two optional text files made of key
 * lines, each followed by a value line. Start-up resets it, and then each reader overwrites only
 * its own fields. A missing file is not an error, while an unreadable one shows a message and
 * returns false. Keys match case-insensitively, and the last occurrence of a key counts.
 */
#include "basics/settings.h"

#include "basics/file_names.h"
#include "basics/text_fields.h"
#include "basics/text_file.h"
#include "platform/ui_services.h"

#include <QFileInfo>

namespace basics {

program_settings& settings()
{
    static program_settings s;
    return s;
}

void reset_settings() { settings() = program_settings(); }

bool read_default_values(const QStringList& lines)
{
    default_values_settings& d = settings().defaults;
    d = default_values_settings();
    // A key that is absent, or whose value is not a whole number, gives `missing`.
    auto value = [&](const char* key, int missing) {
        return list_value_int(QString::fromLatin1(key), lines, missing);
    };
    // Only the value 1 sets a flag; 0, 2 or an absent key clears it, so
    // automatic_update_after_loading, which is true at start, becomes false when its key is
    // missing.
    auto flag = [&](const char* key) { return value(key, 0) == 1; };
    d.pen_optical_constants_real = value("default pen optical constants real part", 1);
    d.pen_optical_constants_imaginary = value("default pen optical constants imaginary part", 3);
    d.pen_simulated_spectra = value("default pen simulated spectra", 4);
    d.pen_measured_spectra = value("default pen measured spectra", 2);
    // These fallbacks apply only when the file exists; for the line-mode fields they differ from
    // the start values, which stand when there is no file.
    d.line_mode_optical_constants_real = value("default line mode optical constants real part", 1);
    d.line_mode_optical_constants_imaginary = value("default line mode optical constants imaginary part", 3);
    d.line_mode_simulated_spectra = value("default line mode simulated spectra", 4);
    d.line_mode_measured_spectra = value("default line mode measured spectra", 2);
    d.always_use_default_pens = flag("always use default pens");
    d.automatic_update_after_loading = flag("automatic update after loading");
    d.no_automatic_graphics_titles = flag("do not generate graphics titles automatically");
    d.do_not_change_database_when_loading = flag("do not change database when loading new configurations");
    d.ignore_control_character_settings = flag("ignore control character settings of configuration");
    d.always_use_control_characters = flag("always use control characters when drawing text");
    d.do_not_ask_on_exit = flag("do not ask if user exits the program");
    return true;
}

bool read_default_values()
{
    // Resetting first means a missing file leaves the start values rather than those of an earlier
    // read.
    settings().defaults = default_values_settings();
    const QString path = user_data_file(QStringLiteral("default_values.ini"));
    if (!QFileInfo::exists(path))
        return true;
    QStringList lines;
    if (!read_text_lines(path, lines)) {
        framework_message(QStringLiteral("Settings file could not be read: ") + path);
        return false;
    }
    return read_default_values(lines);
}

bool read_vcf132()
{
    program_settings& s = settings();
    s.never_use_f1book = false;
    s.ask_for_f1book = false;
    QString path = user_data_file(QStringLiteral("vcf132.ini"));
    // The user data folder wins; the program folder's copy is read only when the user has none.
    if (!QFileInfo::exists(path))
        path = program_folder_file(QStringLiteral("vcf132.ini"));
    if (!QFileInfo::exists(path))
        return true;
    QStringList lines;
    if (!read_text_lines(path, lines)) {
        framework_message(QStringLiteral("Settings file could not be read: ") + path);
        return false;
    }
    auto is_true = [&](const char* key) {
        // Only the text true, in any letter case, counts; any other value or an absent key gives
        // false.
        return list_value_text(QString::fromLatin1(key), lines, QString()).toLower() == QLatin1String("true");
    };
    s.never_use_f1book = is_true("never use f1book");
    s.ask_for_f1book = is_true("ask for f1book");
    // The question is asked only when asking is wanted and f1book is not already ruled out; any
    // answer but yes rules it out.
    if (!s.never_use_f1book && s.ask_for_f1book) {
        const ui::answer a = ui::services().question(
            QStringLiteral("Generate \"historic\" workbook component to be able to load old configurations "
                           "(version<3.20) including workbook data?"),
            QStringLiteral("Optional setting"), ui::buttons::yes_no, ui::answer::no);
        if (a != ui::answer::yes)
            s.never_use_f1book = true;
    }
    return true;
}

void framework_message(const QString& text) { ui::show_message(text); }

void board_message(const QString&) {}

}  // namespace basics
