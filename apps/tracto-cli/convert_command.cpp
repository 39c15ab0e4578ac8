// tracto-cli convert: one spectrum file into another, through the spectrum's imports
// and exports.
#include "command.h"
#include "spectrum_files.h"

#include "basics/number_text.h"
#include "spectra/nv_y_field.h"

#include <QFileInfo>

namespace cli {

namespace {

const QString usage_text = QStringLiteral(
    "Usage: tracto-cli convert INPUT OUTPUT [--from FORMAT] [--to FORMAT] [--column N]\n"
    "                          [--keyword TEXT] [--unit UNIT] [--x-format W,D] [--y-format W,D]\n"
    "\n"
    "Reads a spectrum with the spectrum window's imports (tables are resampled onto an\n"
    "equidistant grid, refined to their smallest step, at most 10000 points) and writes it.\n"
    "\n"
    "  --from, --to   FORMAT: std (Vekta standard format), xy (two-column table),\n"
    "                 xy-columns (table, y from column --column), window-t, window-rf,\n"
    "                 window-rb (window text file: transmission, reflectance front or back),\n"
    "                 keyword-csv (comma table behind the line --keyword, y from --column),\n"
    "                 spc (SpectraCalc), pe (Perkin-Elmer binary), v98 (spectrum configuration).\n"
    "                 Without them the extension decides: .std, .xy/.txt/.csv, .spc, .sp, .v98.\n"
    "                 Written are std, xy, spc, pe and v98.\n"
    "  --column N     data column (from 1) for xy-columns and keyword-csv; for std the column\n"
    "                 to read from a file with several (without it: the last column, or the\n"
    "                 first when the lines hold x values)\n"
    "  --keyword TEXT the line that heads the data of a keyword-csv file (any case)\n"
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
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments,
        {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--column"), QStringLiteral("--keyword"),
         QStringLiteral("--unit"), QStringLiteral("--x-format"), QStringLiteral("--y-format")},
        2, QStringLiteral("INPUT and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    QString error;
    const QString input = a.positional[0];
    const QString output = a.positional[1];

    auto pick_format = [&](const char* option, const QString& file, std::optional<spectrum_format>& f) {
        const QString key = QLatin1String(option);
        if (a.options.contains(key)) {
            f = format_from_name(a.options.value(key));
            if (!f)
                error = QStringLiteral("unknown format \"%1\"").arg(a.options.value(key));
        } else {
            f = format_from_extension(file);
            if (!f)
                error = QStringLiteral("the extension of \"%1\" names no format; give %2").arg(file, key);
        }
        return f.has_value();
    };
    std::optional<spectrum_format> from, to;
    if (!pick_format("--from", input, from) || !pick_format("--to", output, to))
        return usage_error(self, error);
    if (!is_export_format(*to))
        return usage_error(self, QStringLiteral("%1 files are only read").arg(format_name(*to)));

    import_options options;
    if (a.options.contains(QStringLiteral("--column"))) {
        int status = 0;
        options.column = basics::text_to_int(a.options.value(QStringLiteral("--column")), status);
        if (status != 0 || options.column < 1)
            return usage_error(self, QStringLiteral("--column needs a whole number from 1"));
    }
    if (*from == spectrum_format::keyword_csv) {
        if (!a.options.contains(QStringLiteral("--keyword")))
            return usage_error(self, QStringLiteral("keyword-csv needs --keyword"));
        options.keyword = a.options.value(QStringLiteral("--keyword"));
    }
    std::optional<std::uint8_t> unit;
    if (a.options.contains(QStringLiteral("--unit"))) {
        const QString text = a.options.value(QStringLiteral("--unit"));
        unit = text == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(text);
        if (!unit)
            return usage_error(self, QStringLiteral("unknown unit \"%1\"").arg(text));
    }

    // Tracto's spectra are formula spectra: a v98 file keeps its formula section.
    spectra::nv_y_field s(QFileInfo(input).completeBaseName());
    for (const auto& [option, width, decimals] :
         {std::tuple{"--x-format", &s.x_export_width, &s.x_export_decimals},
          std::tuple{"--y-format", &s.y_export_width, &s.y_export_decimals}}) {
        const QString key = QLatin1String(option);
        if (a.options.contains(key) && !read_number_format(a.options.value(key), *width, *decimals))
            return usage_error(self, QStringLiteral("%1 needs W,D (two whole numbers)").arg(key));
    }
    // A configuration file brings its own formats; the options still decide.
    const std::int16_t formats[4] = {s.x_export_width, s.x_export_decimals, s.y_export_width, s.y_export_decimals};

    if (!import_spectrum(s, input, *from, options))
        return exit_failed;
    if (*from == spectrum_format::v98) {
        if (a.options.contains(QStringLiteral("--x-format"))) {
            s.x_export_width = formats[0];
            s.x_export_decimals = formats[1];
        }
        if (a.options.contains(QStringLiteral("--y-format"))) {
            s.y_export_width = formats[2];
            s.y_export_decimals = formats[3];
        }
    }
    if (unit)
        set_unit_as_confirmed(s, *unit);

    return write_spectrum(s, output, *to) ? exit_ok : exit_failed;
}

}  // namespace

const command& convert_command()
{
    static const command c{QStringLiteral("convert"), QStringLiteral("convert a spectrum file into another format"),
                           usage_text, &run};
    return c;
}

}  // namespace cli
