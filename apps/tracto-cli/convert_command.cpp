// tracto-cli convert: one spectrum file into another, through the spectrum's imports
// and exports.
#include "command.h"
#include "spectrum_files.h"

#include "basics/number_text.h"
#include "spectra/nv_y_field.h"

#include <QFileInfo>

namespace cli {

namespace {

// This is the command's --help text. usage_error also prints it after the reason of every usage
// error.
const QString usage_text = QStringLiteral(
    "Usage: tracto-cli convert INPUT OUTPUT [--from FORMAT] [--to FORMAT] [--column N]\n"
    "                          [--keyword TEXT] [--spectrum N] [--type T] [--angle A]\n"
    "                          [--unit UNIT] [--x-format W,D] [--y-format W,D]\n"
    "\n"
    "Reads a spectrum with the spectrum window's imports (tables are resampled onto an\n"
    "equidistant grid) and writes it.\n"
    "\n"
    "  --from, --to   FORMAT: a name that \"tracto-cli formats\" lists, e.g. std (Vekta\n"
    "                 standard format), xy (two-column table), xy-columns (table, y from\n"
    "                 --column), window-t, window-rf, window-rb (window text file),\n"
    "                 keyword-csv (comma table behind the line --keyword), jcamp, spc, pe,\n"
    "                 v98 (spectrum configuration). Without --from the file's content\n"
    "                 decides where a format can be recognised, then its extension;\n"
    "                 without --to the extension decides.\n"
    "  --column N     data column (from 1) for xy-columns and keyword-csv; for std the column\n"
    "                 to read from a file with several (without it: the last column, or the\n"
    "                 first when the lines hold x values)\n"
    "  --keyword TEXT the line that heads the data of a keyword-csv file (any case)\n"
    "  --spectrum N   the spectrum to read from a file that holds several (from 1; 0 or\n"
    "                 absent: the first)\n"
    "  --type T       WVASE32 row type (pT, sT, uT, pR, ...; absent: uT)\n"
    "  --angle A      WVASE32 angle of incidence (absent: 0)\n"
    "  --unit UNIT    set the spectral unit after reading: 1/cm, nm, eV, micron, THz or None;\n"
    "                 the values and range stay, only their unit changes\n"
    "  --x-format W,D width and decimals of x in xy output (negative D: exponent form)\n"
    "  --y-format W,D width and decimals of the values in std and xy output\n"
    "\n"
    "Messages of the import go to standard error.\n"
    "Exit status: 0 done, 1 failed (unreadable input, import problem, unwritable output),\n"
    "2 usage error.\n");

int run(const QStringList& arguments)
{
    const command& self = convert_command();
    // The command takes ten value options and exactly two positional arguments. No too_many text
    // is given, so three paths also report that INPUT and OUTPUT are needed.
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments,
        {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--column"), QStringLiteral("--keyword"),
         QStringLiteral("--unit"), QStringLiteral("--x-format"), QStringLiteral("--y-format"),
         QStringLiteral("--spectrum"), QStringLiteral("--type"), QStringLiteral("--angle")},
        2, QStringLiteral("INPUT and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    QString error;
    const QString input = a.positional[0];
    const QString output = a.positional[1];

    // An explicit --from or --to always wins. Otherwise the input's format comes from
    // format_for_input and the output's from its extension alone. On failure the lambda sets
    // `error` and returns false.
    auto pick_format = [&](const char* option, const QString& file, bool input_file, format_row& f) {
        const QString key = QLatin1String(option);
        if (a.options.contains(key)) {
            f = format_from_name(a.options.value(key));
            if (!f)
                error = QStringLiteral("unknown format \"%1\"").arg(a.options.value(key));
        } else {
            f = input_file ? format_for_input(file) : format_from_extension(file);
            if (!f)
                error = QStringLiteral("the extension of \"%1\" names no format; give %2").arg(file, key);
        }
        return f != nullptr;
    };
    format_row from = nullptr, to = nullptr;
    // The check short-circuits: --to is not looked at when --from fails, so `error` holds the
    // first failure.
    if (!pick_format("--from", input, true, from) || !pick_format("--to", output, false, to))
        return usage_error(self, error);
    // The output format may also be one only chosen by extension, and some formats are read but
    // never written.
    if (!is_export_format(to))
        return usage_error(self, QStringLiteral("%1 files are only read").arg(format_name(to)));

    spectra::import_options options;
    // An absent option passes and leaves `value` as it was. A given option must parse with status
    // 0 and be at least `lowest`. Example: "--column 0" fails for lowest 1.
    auto whole_number = [&](const char* option, int lowest, int& value) {
        const QString key = QLatin1String(option);
        if (!a.options.contains(key))
            return true;
        int status = 0;
        value = basics::text_to_int(a.options.value(key), status);
        return status == 0 && value >= lowest;
    };
    int column = 0;
    if (!whole_number("--column", 1, column))
        return usage_error(self, QStringLiteral("--column needs a whole number from 1"));
    // Column 0 stands for "not given", so options.column keeps its default unless a column from 1
    // was named.
    if (column > 0)
        options.column = column;
    // The value is parsed straight into options.spectrum, so 0 and an absent option both leave the
    // first spectrum.
    if (!whole_number("--spectrum", 0, options.spectrum))
        return usage_error(self, QStringLiteral("--spectrum needs a whole number from 0"));
    if (a.options.contains(QStringLiteral("--type")))
        options.spectrum_type = a.options.value(QStringLiteral("--type"));
    if (a.options.contains(QStringLiteral("--angle"))) {
        int status = 0;
        const long double angle = basics::text_to_real(a.options.value(QStringLiteral("--angle")), status);
        // The comparison `!(angle >= 0)` also rejects a NaN result.
        if (status != 0 || !(angle >= 0))
            return usage_error(self, QStringLiteral("--angle needs a number from 0"));
        options.angle = float(angle);
    }
    // --keyword is required only when the input format needs it; for any other input it is
    // ignored.
    if (needs_keyword(from)) {
        if (!a.options.contains(QStringLiteral("--keyword")))
            return usage_error(self, QStringLiteral("keyword-csv needs --keyword"));
        options.keyword = a.options.value(QStringLiteral("--keyword"));
    }
    std::optional<std::uint8_t> unit;
    if (a.options.contains(QStringLiteral("--unit"))) {
        const QString text = a.options.value(QStringLiteral("--unit"));
        // "None" is matched here and given unit code 5. Every other name goes through
        // unit_from_option, and an unknown one is a usage error.
        unit = text == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(text);
        if (!unit)
            return usage_error(self, QStringLiteral("unknown unit \"%1\"").arg(text));
    }

    // Tracto's spectra are formula spectra: a v98 file keeps its formula section.
    spectra::nv_y_field s(QFileInfo(input).completeBaseName());
    // The formats are written into the spectrum before the import. Each tuple pairs an option with
    // pointers to the width and decimals fields it sets.
    for (const auto& [option, width, decimals] :
         {std::tuple{"--x-format", &s.x_export_width, &s.x_export_decimals},
          std::tuple{"--y-format", &s.y_export_width, &s.y_export_decimals}}) {
        const QString key = QLatin1String(option);
        if (a.options.contains(key) && !read_number_format(a.options.value(key), *width, *decimals))
            return usage_error(self, QStringLiteral("%1 needs W,D (two whole numbers)").arg(key));
    }
    // A configuration file brings its own formats; the options still decide.
    const std::int16_t formats[4] = {s.x_export_width, s.x_export_decimals, s.y_export_width, s.y_export_decimals};

    // A failed import returns exit 1 without a message from this function.
    if (!import_spectrum(s, input, from, options))
        return exit_failed;
    // After a whole-object import, only the format the user gave (x, y or both) is put back from
    // the snapshot. Any format not given keeps the value the file brought.
    if (from->whole_object) {
        if (a.options.contains(QStringLiteral("--x-format"))) {
            s.x_export_width = formats[0];
            s.x_export_decimals = formats[1];
        }
        if (a.options.contains(QStringLiteral("--y-format"))) {
            s.y_export_width = formats[2];
            s.y_export_decimals = formats[3];
        }
    }
    // The unit is set after the import, so it replaces whatever unit the file supplied.
    if (unit)
        set_unit_as_confirmed(s, *unit);

    return write_spectrum(s, output, to) ? exit_ok : exit_failed;
}

}  // namespace

const command& convert_command()
{
    // A function-local static, built on the first call and returned by reference afterwards.
    static const command c{QStringLiteral("convert"), QStringLiteral("convert a spectrum file into another format"),
                           usage_text, &run};
    return c;
}

}  // namespace cli
