#pragma once
// Program-wide settings: start values, default_values.ini and vcf132.ini (read once at
// start-up; the program never writes them), and the framework's message routine.

#include <QString>
#include <QStringList>

namespace basics {

struct default_values_settings {
    int pen_optical_constants_real = 1;
    int pen_optical_constants_imaginary = 3;
    int pen_simulated_spectra = 4;
    int pen_measured_spectra = 2;
    int line_mode_optical_constants_real = 1;
    int line_mode_optical_constants_imaginary = 1;
    int line_mode_simulated_spectra = 1;
    int line_mode_measured_spectra = 1;
    bool always_use_default_pens = false;
    bool automatic_update_after_loading = true;
    bool no_automatic_graphics_titles = false;
    bool do_not_change_database_when_loading = false;
    bool ignore_control_character_settings = false;
    bool always_use_control_characters = false;
    bool do_not_ask_on_exit = false;
};

struct program_settings {
    default_values_settings defaults;
    // Text font of plots and primitives.
    QString text_font_face = QStringLiteral("Times New Roman");
    int text_font_height = 15;
    bool text_font_bold = false;
    // Language column of the language table (1 = English).
    int language_column = 1;
    bool translate_plot_texts = false;
    // The configuration's own control-character setting (on).
    bool use_control_characters = true;
    // vcf132.ini
    bool never_use_f1book = false;
    bool ask_for_f1book = false;
};

program_settings& settings();
// Back to the start values (tests).
void reset_settings();

// Reads default_values.ini from the user data folder; a missing file gives the
// "file missing" column. Returns false (after a message) when the file exists but
// cannot be read.
bool read_default_values();
bool read_default_values(const QStringList& lines);  // the present-file rules
// Reads vcf132.ini (user data folder, then program folder); may ask the f1book question.
bool read_vcf132();

// The framework's message routine: a message box through the UI services.
void framework_message(const QString& text);
// The message board is never created in Tracto: texts handed to it are dropped.
void board_message(const QString& text);

}  // namespace basics
