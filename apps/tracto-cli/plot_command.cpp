// tracto-cli plot: a spectrum file drawn as the spectrum window draws it, into a
// picture file.
#include "command.h"
#include "optics_files.h"
#include "spectrum_files.h"

#include "spectra/nv_y_field.h"

#include "basics/number_text.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

namespace {

const QString usage_text = QStringLiteral(
    "Usage: tracto-cli plot INPUT OUTPUT [--from FORMAT] [--view VIEW] [--2d FILE] [--size WxH]\n"
    "\n"
    "Reads a spectrum (formats and extensions as for convert), scales its plot to the data,\n"
    "optionally applies the plot parameters of a *.2d file, and draws the plot into OUTPUT,\n"
    "whose extension chooses the kind: .png, .svg, .pdf or .emf.\n"
    "Optical constants (formats as for tracto-cli optics) are drawn as the dielectric\n"
    "function window draws them, in one of its four views.\n"
    "\n"
    "  --from FORMAT  the input format (see tracto-cli convert --help and tracto-cli\n"
    "                 optics --help); a name both know is read as a spectrum unless\n"
    "                 --view is given\n"
    "  --view VIEW    draw optical constants: eps (dielectric function, the default),\n"
    "                 nk (refractive index), alpha (absorption coefficient) or loss\n"
    "                 (energy-loss function); the input is then read as optical constants\n"
    "  --2d FILE      a plot parameter file (*.2d) whose axes, pens and texts are used\n"
    "                 (spectra only)\n"
    "  --size WxH     picture size in pixels for .png and .svg (default 1123x794, the\n"
    "                 297 x 210 mm paper at 96 dpi) and logical size for .emf (default\n"
    "                 10000x6000); a .pdf is one page of the paper size\n"
    "\n"
    "Exit status: 0 done, 1 failed (unreadable input or *.2d file, unwritable output),\n"
    "2 usage error.\n");

// Exactly this many bytes are read from a *.2d file and handed to from_old_form; a shorter file
// fails.
constexpr int old_form_bytes = 2380;
// The upper bound for each side of --size, also quoted in its usage error.
constexpr int max_side = 20000;

// Reads a case-insensitive "WxH": "800X600" gives 800 by 600. A third part, a non-number or a side
// outside 1 to max_side fails and leaves `size` unchanged.
bool read_size(const QString& text, QSize& size)
{
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    int v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        v[i] = basics::text_to_int(parts[i].trimmed(), status);
        if (status != 0 || v[i] < 1 || v[i] > max_side)
            return false;
    }
    size = QSize(v[0], v[1]);
    return true;
}

// Whether the input is read as optical constants: --view asks for it; otherwise a --from
// name or an extension that only the optical-constant formats know.
bool reads_optics(const parsed_arguments& a, const QString& input)
{
    // --view always means optical constants, even with a --from that names a spectrum format.
    if (a.options.contains(QStringLiteral("--view")))
        return true;
    if (a.options.contains(QStringLiteral("--from"))) {
        const QString from = a.options.value(QStringLiteral("--from"));
        // A name both registries know is read as a spectrum; only a name the spectrum formats lack
        // goes to optics. Extensions follow the same rule below.
        return !format_from_name(from) && optics::complex_format_by_cli_name(from);
    }
    return !format_for_input(input) && optics::complex_format_by_extension(input);
}

int view_from_name(const QString& name)
{
    static const QStringList names{QStringLiteral("eps"), QStringLiteral("nk"), QStringLiteral("alpha"),
                                   QStringLiteral("loss")};
    // Returns the index in eps, nk, alpha, loss order, used directly as the object's view; an
    // unknown name gives -1.
    return int(names.indexOf(name));
}

bool write_picture(const QString& output, const QString& kind, QSize size, const graphics::plot_drawing& draw)
{
    bool written = false;
    if (kind == QLatin1String("png"))
        written = graphics::save_png(output, size, draw);
    else if (kind == QLatin1String("svg"))
        written = graphics::save_svg(output, size, draw);
    else if (kind == QLatin1String("pdf"))
        written = graphics::save_pdf(output, draw);
    else
        written = graphics::save_emf(output, size, draw);
    if (!written)
        print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(output));
    return written;
}

int plot_optics(const command& self, const parsed_arguments& a, const QString& input, const QString& output,
                const QString& kind, QSize size)
{
    // Plot parameter files apply to spectra only, so --2d is refused before anything is read.
    if (a.options.contains(QStringLiteral("--2d")))
        return usage_error(self, QStringLiteral("--2d applies to spectra only"));
    const int view = view_from_name(a.options.value(QStringLiteral("--view"), QStringLiteral("eps")));
    if (view < 0)
        return usage_error(self, QStringLiteral("--view needs eps, nk, alpha or loss"));
    QString error;
    const QString from_name = a.options.value(QStringLiteral("--from"));
    const optics::complex_format* from =
        optics_input_format(input, a.options.contains(QStringLiteral("--from")) ? &from_name : nullptr, error);
    if (!from)
        return usage_error(self, error);
    // The extension lookup does no readability check, so a row reached by extension that is only
    // written is refused here.
    if (!from->readable())
        return usage_error(self, QStringLiteral("%1 files are only written").arg(from_name));

    optics::nv_dielectric_function d(QFileInfo(input).completeBaseName());
    if (!import_dielectric(d, input, *from, {}))
        return exit_failed;
    // The view is set, then its arrays are computed, then the plot is auto-scaled, all before
    // drawing.
    d.view = view;
    d.compute_view_arrays();
    d.auto_scale_graphics();
    // The drawing captures `d` by reference and runs when the save function calls it. With no
    // current drawing device it draws nothing.
    const graphics::plot_drawing draw = [&d] {
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            d.do_plot(*device);
    };
    return write_picture(output, kind, size, draw) ? exit_ok : exit_failed;
}

// Checks the output kind and --size before reading anything. It then sends optical constants to
// plot_optics and reads everything else as a spectrum.
int run(const QStringList& arguments)
{
    const command& self = plot_command();
    const std::optional<parsed_arguments> parsed =
        command_arguments(self, arguments, {QStringLiteral("--from"), QStringLiteral("--view"), QStringLiteral("--2d"),
                           QStringLiteral("--size")},
                          2, QStringLiteral("INPUT and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    const QString input = a.positional[0];
    const QString output = a.positional[1];
    const QString kind = QFileInfo(output).suffix().toLower();
    if (kind != QLatin1String("png") && kind != QLatin1String("svg") && kind != QLatin1String("pdf")
        && kind != QLatin1String("emf"))
        return usage_error(self, QStringLiteral("OUTPUT must end in .png, .svg, .pdf or .emf"));
    // Defaults are 1123x794 pixels for png and svg and 10000x6000 logical units for emf; --size
    // replaces both numbers.
    QSize size = kind == QLatin1String("emf") ? QSize(10000, 6000) : QSize(1123, 794);
    if (a.options.contains(QStringLiteral("--size")) && !read_size(a.options.value(QStringLiteral("--size")), size))
        return usage_error(self, QStringLiteral("--size needs WxH, each from 1 to %1").arg(max_side));
    if (reads_optics(a, input))
        return plot_optics(self, a, input, output, kind, size);

    format_row from = nullptr;
    if (a.options.contains(QStringLiteral("--from"))) {
        from = format_from_name(a.options.value(QStringLiteral("--from")));
        if (!from)
            return usage_error(self, QStringLiteral("unknown format \"%1\"").arg(a.options.value(QStringLiteral("--from"))));
    } else {
        from = format_for_input(input);
        if (!from)
            return usage_error(self, QStringLiteral("the extension of \"%1\" names no format; give --from").arg(input));
    }
    // keyword-csv cannot be read here because plot takes no keyword option.
    if (needs_keyword(from))
        return usage_error(self, QStringLiteral("keyword-csv needs a keyword: convert the file first"));


    spectra::nv_y_field s(QFileInfo(input).completeBaseName());
    if (!import_spectrum(s, input, from, {}))
        return exit_failed;
    // Auto-scaling runs before the --2d file is applied, so the file's plot parameters are set on
    // top of the scaled plot.
    s.auto_scale_graphics();

    if (a.options.contains(QStringLiteral("--2d"))) {
        const QString file = a.options.value(QStringLiteral("--2d"));
        QFile f(file);
        QByteArray block;
        if (f.open(QIODevice::ReadOnly))
            block = f.read(old_form_bytes);
        // A missing or unopenable file leaves `block` empty, and a short file gives fewer bytes.
        // Both fail the size test before from_old_form is tried.
        if (block.size() != old_form_bytes || !s.plot_parameters.from_old_form(block)) {
            print_error(QStringLiteral("The file \"%1\" is not a plot parameter file.\n").arg(file));
            return exit_failed;
        }
        s.save_plot_parameters();
    }

    // As for optical constants, `s` is drawn only when the save function calls this with a drawing
    // device present.
    const graphics::plot_drawing draw = [&s] {
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            s.do_plot(*device);
    };
    return write_picture(output, kind, size, draw) ? exit_ok : exit_failed;
}

}  // namespace

// Built once on first call; main's command list and its overview refer to this object.
const command& plot_command()
{
    static const command c{QStringLiteral("plot"), QStringLiteral("draw a spectrum file or optical constants into a picture"), usage_text,
                           &run};
    return c;
}

}  // namespace cli
