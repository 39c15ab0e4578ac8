// tracto-cli optics, combine and query: optical constants (a dielectric function) read,
// resampled, combined from two spectra, written and evaluated.
#include "command.h"
#include "optics_files.h"
#include "spectrum_files.h"

#include "basics/units.h"
#include "headless/recording_services.h"
#include "platform/ui_services.h"
#include "spectra/nv_y_field.h"
#include "spectra/range_dialog_model.h"

#include <QFileInfo>

#include <algorithm>

namespace cli {

namespace {

// Shared by the optics and query usage texts, so both describe the same input formats.
const QString formats_text = QStringLiteral(
    "  --from F       input format: std, table, nk-std, nk-table, sopra, sopra-mat,\n"
    "                 customer-1, customer-2, nanocalc, rii-yaml, df, idf (without it the\n"
    "                 extension decides: .std, .txt/.xy, .nk, .mat, .data, .yml/.yaml,\n"
    "                 .df, .idf)\n");
// Shared by optics and combine, the two commands here that write optical constants.
const QString output_text = QStringLiteral(
    "  --to F         output format: std, table, nanocalc, ddscat, eps, real-binary,\n"
    "                 imag-binary, df, or properties (CSV: x, e1, e2, n, k, alpha, energy\n"
    "                 loss as the workbook export writes them); without it the extension\n"
    "                 decides (.csv: properties)\n");
// Shared by optics and query; combine words its own --grid because its default grid is N_FILE's.
const QString grid_text = QStringLiteral(
    "  --grid UNIT,MIN,MAX,N\n"
    "                 resample by interpolation onto N points from MIN to MAX in UNIT (1/cm,\n"
    "                 nm, eV, micron, THz or None); a grid reaching beyond the data is warned\n"
    "                 about once, the end values are used there\n");

const QString optics_usage = QStringLiteral(
    "Usage: tracto-cli optics INPUT OUTPUT [--from F] [--to F] [--grid UNIT,MIN,MAX,N]\n"
    "                         [--relabel UNIT] [--columns R,I]\n"
    "\n"
    "Reads optical constants as a dielectric function (n/k files are converted to eps1 and\n"
    "eps2) and writes them.\n"
    "\n")
    + formats_text + output_text + grid_text + QStringLiteral(
    "  --relabel UNIT only the unit changes (as the range dialog's unit mode): the values\n"
    "                 and the range stay; applied after --grid\n"
    "  --columns R,I  the real and imaginary part's columns (from 1) of a standard file\n"
    "                 with three or more value columns\n"
    "\n"
    "Messages of the import go to standard error.\n"
    "Exit status: 0 done, 1 failed (unreadable input, import problem, unwritable output),\n"
    "2 usage error.\n");

const QString combine_usage = QStringLiteral(
    "Usage: tracto-cli combine N_FILE K_FILE OUTPUT --mode nk|direct [--grid UNIT,MIN,MAX,N]\n"
    "                          [--from F] [--to F]\n"
    "\n"
    "Reads two spectra (as convert reads them) and computes a dielectric function on the\n"
    "grid: at each point both spectra are interpolated at its wavenumber; nk mode takes\n"
    "them as n and k (eps1 = n^2 - k^2, eps2 = 2nk), direct mode as eps1 and eps2.\n"
    "\n"
    "  --mode M       nk or direct\n"
    "  --grid UNIT,MIN,MAX,N\n"
    "                 the dielectric function's grid (UNIT: 1/cm, nm, eV, micron, THz or\n"
    "                 None); without it the grid of N_FILE. A grid reaching beyond either\n"
    "                 spectrum is warned about once\n"
    "  --from F       the spectrum format of both inputs (see tracto-cli formats)\n")
    + output_text + QStringLiteral(
    "\n"
    "Exit status: 0 done, 1 failed (unreadable input, unwritable output), 2 usage error.\n");

const QString query_usage = QStringLiteral(
    "Usage: tracto-cli query FILE TEXT [--from F] [--grid UNIT,MIN,MAX,N] [--columns R,I]\n"
    "\n"
    "Reads optical constants (as optics does) and prints the answer to TEXT: \"n at\",\n"
    "\"k at\" or \"alpha at\" followed by a position and its unit, e.g. \"n at 500 nm\"\n"
    "(alpha in 1/cm).\n"
    "\n")
    + formats_text + grid_text + QStringLiteral(
    "  --columns R,I  as for optics\n"
    "\n"
    "Exit status: 0 done, 1 failed (unreadable input, a text that is no such question or\n"
    "whose position cannot be read; the messages go to standard error), 2 usage error.\n");

// The options every optics command shares; false after a usage error.
struct read_choice {
    // The input's format row, found from --from or from the extension; read_shared_options returns
    // true only once it is set.
    const optics::complex_format* from = nullptr;
    // The column choice for standard files; it keeps its defaults unless --columns is given.
    optics::complex_options options;
    // Empty unless --grid is given; when set, the file is resampled onto it after import.
    std::optional<optics::complex_grid> grid;
};

// Resolves the input format, --columns and --grid in that order and stops at the first problem. It
// stores usage_error's status in `exit`, so the caller can return it unchanged.
bool read_shared_options(const command& self, const parsed_arguments& a, const QString& input, read_choice& r,
                         int& exit)
{
    QString error;
    const QString from = a.options.value(QStringLiteral("--from"));
    r.from = optics_input_format(input, a.options.contains(QStringLiteral("--from")) ? &from : nullptr, error);
    if (!r.from) {
        exit = usage_error(self, error);
        return false;
    }
    if (a.options.contains(QStringLiteral("--columns"))
        && !read_columns(a.options.value(QStringLiteral("--columns")), r.options)) {
        exit = usage_error(self, QStringLiteral("--columns needs R,I (two whole numbers from 1)"));
        return false;
    }
    if (a.options.contains(QStringLiteral("--grid"))) {
        optics::complex_grid g;
        if (!read_grid(a.options.value(QStringLiteral("--grid")), g)) {
            exit = usage_error(self, QStringLiteral("--grid needs UNIT,MIN,MAX,N (a known unit, MIN below MAX, "
                                                    "N from 1 to 10000000)"));
            return false;
        }
        r.grid = g;
    }
    return true;
}

// The properties flag is dropped because `to` stays null for properties, and write_dielectric
// writes a null row as the properties CSV. The caller needs only `to`.
bool pick_output(const command& self, const parsed_arguments& a, const QString& output,
                 const optics::complex_format*& to, int& exit)
{
    QString error;
    bool properties = false;
    const QString name = a.options.value(QStringLiteral("--to"));
    if (!optics_output_format(output, a.options.contains(QStringLiteral("--to")) ? &name : nullptr, to, properties,
                              error)) {
        exit = usage_error(self, error);
        return false;
    }
    return true;
}

// All options are checked before the import, so a bad --to or --relabel costs no read of INPUT.
// The steps then run in this order: import, optional resample, optional relabel, write.
int run_optics(const QStringList& arguments)
{
    const command& self = optics_command();
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments,
        {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--grid"), QStringLiteral("--relabel"),
         QStringLiteral("--columns")},
        2, QStringLiteral("INPUT and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    const QString input = a.positional[0], output = a.positional[1];
    // Starts as the usage status because the helpers set it only when they fail.
    int exit = exit_usage;
    read_choice r;
    const optics::complex_format* to = nullptr;
    if (!read_shared_options(self, a, input, r, exit) || !pick_output(self, a, output, to, exit))
        return exit;
    std::optional<std::uint8_t> relabel;
    if (a.options.contains(QStringLiteral("--relabel"))) {
        const QString text = a.options.value(QStringLiteral("--relabel"));
        // Same rule as formula's --unit: "None" is unit 5, and any other name goes through
        // unit_from_option.
        relabel = text == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(text);
        if (!relabel)
            return usage_error(self, QStringLiteral("unknown unit \"%1\"").arg(text));
    }

    optics::nv_dielectric_function d(QFileInfo(input).completeBaseName());
    if (!import_dielectric(d, input, *r.from, r.options))
        return exit_failed;
    // Resampling comes before relabelling, so the --grid numbers are in the file's unit. For
    // example, --grid nm,400,800,5 followed by --relabel eV keeps those five values and that range
    // but labels them eV.
    if (r.grid)
        resample_onto_grid(d, *r.grid, self.name, input);
    if (relabel) {
        // edit_range(1) runs the range dialog in its unit mode. These services answer it with the
        // chosen unit, so nothing waits for a user, and they are installed only for this block.
        unit_answering_services services(*relabel);
        ui::scoped_services scope(&services);
        d.edit_range(1);
    }
    return write_dielectric(d, output, to) ? exit_ok : exit_failed;
}

// Both inputs are imported as plain spectra and combined into one dielectric function. --mode has
// no default and must be given.
int run_combine(const QStringList& arguments)
{
    const command& self = combine_command();
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments,
        {QStringLiteral("--mode"), QStringLiteral("--grid"), QStringLiteral("--from"), QStringLiteral("--to")}, 3,
        QStringLiteral("N_FILE, K_FILE and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    const QString mode = a.options.value(QStringLiteral("--mode"));
    if (mode != QLatin1String("nk") && mode != QLatin1String("direct"))
        return usage_error(self, QStringLiteral("--mode needs nk or direct"));
    // Any other value, including a missing --mode, has already been refused above.
    const bool nk_mode = mode == QLatin1String("nk");
    std::optional<optics::complex_grid> grid;
    if (a.options.contains(QStringLiteral("--grid"))) {
        optics::complex_grid g;
        if (!read_grid(a.options.value(QStringLiteral("--grid")), g))
            return usage_error(self, QStringLiteral("--grid needs UNIT,MIN,MAX,N (a known unit, MIN below MAX, "
                                                    "N from 1 to 10000000)"));
        grid = g;
    }
    const optics::complex_format* to = nullptr;
    int exit = exit_usage;
    if (!pick_output(self, a, a.positional[2], to, exit))
        return exit;
    // Each file gets its own format row. One --from applies to both; without it each extension
    // decides separately, e.g. n.std and k.txt.
    format_row from[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        const QString& file = a.positional[i];
        if (a.options.contains(QStringLiteral("--from"))) {
            from[i] = format_from_name(a.options.value(QStringLiteral("--from")));
            if (!from[i])
                return usage_error(self,
                                   QStringLiteral("unknown format \"%1\"").arg(a.options.value(QStringLiteral("--from"))));
        } else if (!(from[i] = format_for_input(file))) {
            return usage_error(self, QStringLiteral("the extension of \"%1\" names no format; give --from").arg(file));
        }
        // keyword-csv needs a keyword that only convert takes, so it is refused for either input.
        if (format_name(from[i]) == QLatin1String("keyword-csv"))
            return usage_error(self, QStringLiteral("keyword-csv files are read by convert only"));
    }

    // These fixed names replace the input file names; only the dielectric function is written.
    spectra::nv_y_field field_1(QStringLiteral("Field 1")), field_2(QStringLiteral("Field 2"));
    spectra::nv_y_field* fields[2] = {&field_1, &field_2};
    for (int i = 0; i < 2; ++i)
        if (!import_spectrum(*fields[i], a.positional[i], from[i], {}))
            return exit_failed;
    // Without --grid the result takes N_FILE's point count, unit and range, so K_FILE is
    // interpolated onto N_FILE's points.
    const optics::complex_grid g =
        grid ? *grid : optics::complex_grid{field_1.number_of_points, field_1.spectral_unit, field_1.x_min, field_1.x_max};
    optics::nv_dielectric_function d(QStringLiteral("Optical constants"));
    // The return value is the index of a spectrum the grid reaches beyond, or negative when none
    // does. For example, 1 makes the single warning name K_FILE.
    const int beyond = headless::combine_spectra(field_1, field_2, g, nk_mode, d);
    if (beyond >= 0)
        warn_beyond(self.name, a.positional[beyond]);
    return write_dielectric(d, a.positional[2], to) ? exit_ok : exit_failed;
}

// Imports and optionally resamples as optics does, then answers one question and prints only the
// number on standard output.
int run_query(const QStringList& arguments)
{
    const command& self = query_command();
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments, {QStringLiteral("--from"), QStringLiteral("--grid"), QStringLiteral("--columns")}, 2,
        QStringLiteral("FILE and TEXT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    const QString input = a.positional[0], text = a.positional[1];
    int exit = exit_usage;
    read_choice r;
    if (!read_shared_options(self, a, input, r, exit))
        return exit;
    optics::nv_dielectric_function d(QFileInfo(input).completeBaseName());
    if (!import_dielectric(d, input, *r.from, r.options))
        return exit_failed;
    if (r.grid)
        resample_onto_grid(d, *r.grid, self.name, input);

    // Recording services collect any message the evaluation would show. A recorded message counts
    // as failure even when evaluate_property_text returned true.
    headless::recording_services services(true);
    ui::scoped_services scope(&services);
    double value = 0;
    if (!d.evaluate_property_text(text, value)) {
        print_error(QStringLiteral("tracto-cli query: \"%1\" is not a question this program answers (\"n at\", "
                                   "\"k at\" or \"alpha at\" with a position and its unit)\n")
                        .arg(text));
        return exit_failed;
    }
    if (!services.shown.isEmpty())
        return exit_failed;
    // The value is narrowed to float before float_text formats it.
    print_out(float_text(float(value)) + QLatin1Char('\n'));
    return exit_ok;
}

}  // namespace

// Each of these getters builds its command once on first call and hands out the same reference
// afterwards.
const command& optics_command()
{
    static const command c{QStringLiteral("optics"),
                           QStringLiteral("convert optical constants (dielectric function, n and k)"), optics_usage,
                           &run_optics};
    return c;
}

const command& combine_command()
{
    // The summary is the line main's overview prints beside the command name.
    static const command c{QStringLiteral("combine"),
                           QStringLiteral("make a dielectric function from two spectra (n and k, or eps1 and eps2)"),
                           combine_usage, &run_combine};
    return c;
}

const command& query_command()
{
    // query takes no --to because it writes no file; it only prints a number.
    static const command c{QStringLiteral("query"), QStringLiteral("evaluate n, k or alpha of optical constants"),
                           query_usage, &run_query};
    return c;
}

}  // namespace cli
