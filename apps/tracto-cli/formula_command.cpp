// tracto-cli formula: a formula spectrum evaluated on a new grid or on an imported
// spectrum, written as its output file's extension says.
#include "command.h"
#include "spectrum_files.h"

#include "basics/number_text.h"
#include "spectra/nv_y_field.h"

#include <QFileInfo>

namespace cli {

namespace {

// Printed by main for --help; the defaults it names for the new grid come from the fresh spectrum
// object in run, not from this text.
const QString usage_text = QStringLiteral(
    "Usage: tracto-cli formula \"EXPR\" OUTPUT [--unit UNIT] [--min A] [--max B] [--points N]\n"
    "                          [--input FILE [--from FORMAT]]\n"
    "\n"
    "Evaluates Y(X,Y)=EXPR at every grid point, X being the position in the spectrum's unit\n"
    "and Y the value the point holds (the formula is read in upper case, as the window's\n"
    "formula line does). Examples: \"EXP(-X/1000)\", \"Y*2+RND(0.01)\".\n"
    "\n"
    "  --unit, --min, --max, --points\n"
    "                 a new grid (defaults: nm, 1000 to 5000, 20 points); Y is 0\n"
    "  --input FILE   evaluate on this spectrum's grid with Y its values (formats as for\n"
    "                 convert; --from names one, else the extension decides); --unit then\n"
    "                 changes the unit of the result, as convert's --unit does\n"
    "\n"
    "OUTPUT is written by its extension: .std, .xy/.txt/.csv, .spc, .sp or .v98.\n"
    "Exit status: 0 done, 1 failed (formula error, unreadable input, unwritable output),\n"
    "2 usage error.\n");

// Checks every option before any file is read, so a usage error (exit 2) never follows a partial
// import. It then builds the spectrum from --input or from a new zeroed grid, evaluates the
// formula over it and writes it.
int run(const QStringList& arguments)
{
    const command& self = formula_command();
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments,
        {QStringLiteral("--unit"), QStringLiteral("--min"), QStringLiteral("--max"), QStringLiteral("--points"),
         QStringLiteral("--input"), QStringLiteral("--from")},
        2, QStringLiteral("EXPR and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    // Upper-casing makes "exp(-x/1000)" and "EXP(-X/1000)" the same formula.
    const QString expression = a.positional[0].toUpper();
    const QString output = a.positional[1];
    // The output format is settled first, so a wrong extension fails before any input is read. A
    // format that exists but is only read is refused too.
    const auto out_format = format_from_extension(output);
    if (!out_format || !is_export_format(out_format))
        return usage_error(self, QStringLiteral("the extension of \"%1\" names no format that is written").arg(output));

    std::optional<std::uint8_t> unit;
    if (a.options.contains(QStringLiteral("--unit"))) {
        const QString text = a.options.value(QStringLiteral("--unit"));
        // "None" maps straight to unit 5 rather than through unit_from_option. Any other text that
        // names no unit leaves `unit` empty and is a usage error.
        unit = text == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(text);
        if (!unit)
            return usage_error(self, QStringLiteral("unknown unit \"%1\"").arg(text));
    }
    const bool from_input = a.options.contains(QStringLiteral("--input"));
    const QStringList grid_options{QStringLiteral("--min"), QStringLiteral("--max"), QStringLiteral("--points")};
    // --input fixes the grid to the imported spectrum's, so any grid option with it is refused.
    // --from without --input has nothing to name.
    if (from_input) {
        for (const QString& o : grid_options)
            if (a.options.contains(o))
                return usage_error(self, QStringLiteral("%1 makes a new grid; it does not go with --input").arg(o));
    } else if (a.options.contains(QStringLiteral("--from"))) {
        return usage_error(self, QStringLiteral("--from goes with --input"));
    }

    // The spectrum takes the output's base name, e.g. "out" for "data/out.sp".
    spectra::nv_y_field s(QFileInfo(output).completeBaseName());
    if (from_input) {
        const QString input = a.options.value(QStringLiteral("--input"));
        // --from, when given, wins over the input's extension.
        const auto in_format = a.options.contains(QStringLiteral("--from"))
                                   ? format_from_name(a.options.value(QStringLiteral("--from")))
                                   : format_for_input(input);
        if (!in_format)
            return usage_error(self, QStringLiteral("no input format for \"%1\"; give --from").arg(input));
        if (!import_spectrum(s, input, in_format, {}))
            return exit_failed;
        // Here --unit changes the unit of the imported result after its values are read, instead
        // of labelling a new grid.
        if (unit)
            set_unit_as_confirmed(s, *unit);
    } else {
        // The limits and the point count start from the fresh object's own values, so each option
        // left out keeps that default.
        float limits[2] = {s.x_min, s.x_max};
        const char* names[2] = {"--min", "--max"};
        for (int i = 0; i < 2; ++i) {
            const QString key = QLatin1String(names[i]);
            if (!a.options.contains(key))
                continue;
            bool ok = false;
            limits[i] = basics::text_to_single(a.options.value(key), ok);
            if (!ok)
                return usage_error(self, QStringLiteral("%1 needs a number").arg(key));
        }
        int points = s.number_of_points;
        if (a.options.contains(QStringLiteral("--points"))) {
            int status = 0;
            points = basics::text_to_int(a.options.value(QStringLiteral("--points")), status);
            // Text that is no whole number, zero, a negative count or more than ten million points
            // is a usage error.
            if (status != 0 || points < 1 || points > 10000000)
                return usage_error(self, QStringLiteral("--points needs a whole number from 1 to 10000000"));
        }
        // Equal or falling limits are refused unless there is one point: --min 5 --max 5 --points
        // 1 passes, while --min 5000 --max 1000 fails.
        if (!(limits[0] < limits[1]) && points > 1)
            return usage_error(self, QStringLiteral("--min must lie below --max"));
        // Without --unit the fresh object's unit is kept. The values are zeroed afterwards so that
        // Y is 0 in the formula.
        s.set_grid(points, unit.value_or(s.spectral_unit), limits[0], limits[1]);
        s.set_values_to_zero();
    }

    s.formula = expression;
    s.recalculate();
    // A null formula_tree after recalculate means the formula could not be used, and the run fails
    // without writing.
    if (!s.formula_tree)
        return exit_failed;  // the message of the formula error is on standard error
    return write_spectrum(s, output, out_format) ? exit_ok : exit_failed;
}

}  // namespace

// Built once on first call. The returned reference stays valid for the whole run, and main's
// command list refers to it.
const command& formula_command()
{
    static const command c{QStringLiteral("formula"),
                           QStringLiteral("evaluate a formula spectrum and write it"), usage_text, &run};
    return c;
}

}  // namespace cli
