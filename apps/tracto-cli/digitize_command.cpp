// tracto-cli digitize: the capture window's colour scan and "Process" in one run.
#include "command.h"

#include "basics/number_text.h"
#include "basics/text_file.h"
#include "capture/auto_digitize.h"
#include "capture/digitize.h"
#include "capture/picture_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace cli {

namespace {

// This is the command's --help text, which usage_error also prints after each reason.
const QString usage_text = QStringLiteral(
    "Usage: tracto-cli digitize IMAGE --p1 X,Y:x,y --p2 X,Y:x,y --p3 X,Y:x,y\n"
    "                           [--background COLOUR] [--region X0,Y0,X1,Y1] [--points N]\n"
    "                           [--digits-x D] [--digits-y D] [--output FILE]\n"
    "                           [--curve-colour COLOUR [--distance D]] [--log-x] [--log-y]\n"
    "                           [--page N] [--dpi D]\n"
    "       tracto-cli digitize IMAGE... --output-dir DIR (same options)\n"
    "       tracto-cli digitize IMAGE --auto [--output-dir DIR]\n"
    "\n"
    "Calibrates the picture by three reference points, collects every pixel of the region\n"
    "whose colour differs from the background (squared RGB distance above 10000), column\n"
    "by column from the left and each column from the top, then sorts the points by x and\n"
    "averages them onto N equidistant points (or lists them when N is not below their\n"
    "number), as Tracto's \"Process\" does.\n"
    "\n"
    "  --p1, --p2, --p3   picture pixel X,Y and real coordinates x,y of a reference point\n"
    "  --background       #RRGGBB or RRGGBB (default #FFFFFF)\n"
    "  --region           inclusive pixel rectangle to scan (default: the whole picture)\n"
    "  --points           number of output points N (default 100)\n"
    "  --digits-x, --digits-y  decimals of x and y (default 4 and 4)\n"
    "  --output           write the lines to FILE (8-bit text, CR LF) instead of standard output\n"
    "  --curve-colour     collect the pixels near this colour (#RRGGBB) instead of those\n"
    "                     that differ from the background\n"
    "  --distance         largest RGB distance from the curve colour (default 100)\n"
    "  --log-x, --log-y   logarithmic axis: calibrated on log10 of the real values, averaged\n"
    "                     evenly in log space; the reference values must be above 0\n"
    "  --page, --dpi      for PDF files: the page (default 1) and its resolution (default 300)\n"
    "  --output-dir       several pictures, one calibration: each picture's lines go to\n"
    "                     DIR/NAME.xy, NAME being the picture's name without its suffix\n"
    "\n"
    "  --auto             no reference points: the axes are calibrated from the tick labels and\n"
    "                     every curve of the frame is found by its colour; one xy file per\n"
    "                     curve goes to DIR (default: the current folder), named after its\n"
    "                     legend text or else its colour (#rrggbb). When an axis cannot be\n"
    "                     calibrated safely, nothing is written and the reason is given\n"
    "\n"
    "Exit status: 0 done, 1 failed (collinear reference points, a reference value not\n"
    "above 0 on a logarithmic axis, unreadable picture, unwritable output), 2 usage error.\n");

bool read_int(const QString& text, int& value)
{
    // The text is trimmed first, so " 12 " is accepted. The result is true only when text_to_int
    // reports status 0.
    int status = 0;
    value = basics::text_to_int(text.trimmed(), status);
    return status == 0;
}

// "X,Y:x,y"
bool read_reference_point(const QString& text, capture::reference_point& p)
{
    // The text must split into exactly two halves on ':', each holding two comma-separated parts.
    // For example, "120,340:400,0.5" gives pixel (120,340), real x "400" and real y "0.5".
    const QStringList halves = text.split(QLatin1Char(':'));
    if (halves.size() != 2)
        return false;
    const QStringList pixel = halves[0].split(QLatin1Char(','));
    const QStringList real = halves[1].split(QLatin1Char(','));
    if (pixel.size() != 2 || real.size() != 2)
        return false;
    int x = 0, y = 0;
    if (!read_int(pixel[0], x) || !read_int(pixel[1], y))
        return false;
    // The real coordinates are only checked to parse. The original text is what is stored in
    // real_x and real_y.
    for (const QString& r : real) {
        int status = 0;
        basics::text_to_real(r, status);
        if (status != 0)
            return false;
    }
    p.pixel = QPoint(x, y);
    p.real_x = real[0];
    p.real_y = real[1];
    return true;
}

bool read_colour(const QString& text, basics::colour_value& c)
{
    // The pattern accepts an optional '#' and exactly six hex digits after trimming. For example,
    // "#ff8000" gives v = 0xFF8000, so red 255, green 128 and blue 0.
    static const QRegularExpression form(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const uint v = m.captured(1).toUInt(nullptr, 16);
    c = basics::rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return true;
}

bool read_region(const QString& text, QRect& region)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i)
        if (!read_int(parts[i], v[i]))
            return false;
    // Reversed corners are refused. QRect built from two points includes both corners, so
    // "0,0,99,49" covers 100 by 50 pixels.
    if (v[2] < v[0] || v[3] < v[1])
        return false;
    region = QRect(QPoint(v[0], v[1]), QPoint(v[2], v[3]));
    return true;
}

// Takes the switches without a value out of the arguments (up to "--").
QStringList take_switches(QStringList arguments, const QStringList& names, QSet<QString>& found)
{
    // The index advances only when nothing was removed, since removeAt moves the next word into
    // position i. A switch word that follows a value option is taken as the switch, not as that
    // option's value. The list is a copy, so the caller's arguments stay unchanged.
    for (qsizetype i = 0; i < arguments.size();) {
        if (arguments[i] == QLatin1String("--"))
            break;
        if (names.contains(arguments[i])) {
            found.insert(arguments[i]);
            arguments.removeAt(i);
        } else {
            ++i;
        }
    }
    return arguments;
}

int write_lines(const QString& file, const QStringList& lines)
{
    // A failed write is reported on standard error and mapped to exit 1.
    if (!basics::write_text_lines(file, lines)) {
        print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(file));
        return exit_failed;
    }
    return exit_ok;
}

// A file name from a legend text: letters, digits and . _ - kept, the rest as _.
QString file_stem(const capture::found_curve& c)
{
    // Every character other than letters, digits, '.', '-' and '_' becomes '_'. For example,
    // "Sample A/B" becomes "Sample_A_B".
    QString stem;
    for (const QChar ch : c.name.trimmed())
        stem += ch.isLetterOrNumber() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('_')
                    ? ch
                    : QLatin1Char('_');
    // Leading dots are stripped, so ".." turns into an empty stem and falls back to the colour's
    // name.
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    // The stem is cut to at most 80 characters, before the caller may append a "_k" suffix.
    stem = stem.left(80);
    return stem.isEmpty() ? c.colour.name() : stem;
}

int run_auto(const command& self, const parsed_arguments& a)
{
    // --auto needs exactly one picture and no value option other than --output-dir. The --log
    // switches are refused before this function is called.
    if (a.positional.size() != 1)
        return usage_error(self, QStringLiteral("--auto takes one picture"));
    for (auto it = a.options.begin(); it != a.options.end(); ++it)
        if (it.key() != QLatin1String("--output-dir"))
            return usage_error(self, QStringLiteral("%1 does not go with --auto").arg(it.key()));
    // Without --output-dir the files go to the current folder. The folder is checked before the
    // picture is read.
    const QDir folder(a.options.value(QStringLiteral("--output-dir"), QStringLiteral(".")));
    if (!folder.exists()) {
        print_error(QStringLiteral("The folder \"%1\" does not exist.\n").arg(folder.path()));
        return exit_failed;
    }
    QString error;
    const QString picture_file = a.positional.front();
    const QImage picture = capture::read_picture(picture_file, error);
    if (picture.isNull()) {
        print_error(error + QLatin1Char('\n'));
        return exit_failed;
    }
    const capture::auto_digitize_result r = capture::auto_digitize(picture);
    QString text;
    // A line is printed only for each axis whose fit succeeded. These lines go to standard output
    // even when the run fails, and the reasons go to standard error.
    const std::pair<const char*, const capture::axis_fit*> axes[] = {{"x", &r.axes.x}, {"y", &r.axes.y}};
    for (const auto& [name, fit] : axes)
        if (fit->ok)
            text += QStringLiteral("%1 axis: %2, %3 inliers, residual %4 px\n")
                        .arg(QLatin1String(name), capture::axis_model_name(*fit))
                        .arg(fit->inliers)
                        .arg(fit->residual_px, 0, 'f', 2);
    if (!r.ok) {
        print_out(text);
        print_error(r.reasons.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return exit_failed;
    }
    if (r.series.empty()) {
        print_out(text);
        print_error(QStringLiteral("No curve found in the frame.\n"));
        return exit_failed;
    }
    QSet<QString> taken;
    int result = exit_ok;
    for (std::size_t i = 0; i < r.series.size(); ++i) {
        const capture::auto_series& s = r.series[i];
        QString stem = file_stem(s.curve);
        // Stems are compared in lower case. So a second curve named "fit", after one named "Fit",
        // becomes "fit_2", and k counts on until the name is free.
        for (int k = 2; taken.contains(stem.toLower()); ++k)
            stem = file_stem(s.curve) + QStringLiteral("_%1").arg(k);
        taken.insert(stem.toLower());
        const QString file = folder.filePath(stem + QStringLiteral(".xy"));
        QStringList lines;
        lines.reserve(qsizetype(s.x.size()));
        for (std::size_t k = 0; k < s.x.size(); ++k)
            lines << QString::number(s.x[k], 'g', 8) + QLatin1Char(' ') + QString::number(s.y[k], 'g', 8);
        // A failed write sets exit 1 but does not stop the other curves. The failed curve gets no
        // summary line.
        if (!basics::write_text_lines(file, lines)) {
            print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(file));
            result = exit_failed;
            continue;
        }
        text += QStringLiteral("curve %1: \"%2\" %3 %4 -> %5 (%6 points)")
                    .arg(i + 1)
                    .arg(s.curve.name, s.curve.colour.name(), capture::curve_style_name(s.curve.kind), file)
                    .arg(s.x.size());
        // A curve the finding doubts is written but marked, so that no wrong curve passes unseen.
        if (!s.curve.doubt.isEmpty())
            text += QStringLiteral(", unsure: ") + s.curve.doubt;
        text += QLatin1Char('\n');
    }
    print_out(text);
    return result;
}

int run(const QStringList& all_arguments)
{
    const command& self = digitize_command();
    QSet<QString> switches;
    // The switches are taken out first, because parse_arguments knows only value options and would
    // call them unknown.
    const QStringList arguments = take_switches(
        all_arguments, {QStringLiteral("--log-x"), QStringLiteral("--log-y"), QStringLiteral("--auto")}, switches);
    parsed_arguments a;
    QString parse_error;
    if (!parse_arguments(arguments,
                         {QStringLiteral("--p1"), QStringLiteral("--p2"), QStringLiteral("--p3"),
                          QStringLiteral("--background"), QStringLiteral("--region"), QStringLiteral("--points"),
                          QStringLiteral("--digits-x"), QStringLiteral("--digits-y"), QStringLiteral("--output"),
                          QStringLiteral("--curve-colour"), QStringLiteral("--distance"),
                          QStringLiteral("--output-dir"), QStringLiteral("--page"), QStringLiteral("--dpi")},
                         a, parse_error))
        return usage_error(self, parse_error);
    if (a.positional.isEmpty())
        return usage_error(self, QStringLiteral("no picture given"));
    if (switches.contains(QStringLiteral("--auto"))) {
        // The switch set already contains --auto, so a size above 1 means a --log switch was given
        // too.
        if (switches.size() > 1)
            return usage_error(self, QStringLiteral("--log-x and --log-y do not go with --auto"));
        return run_auto(self, a);
    }
    const bool to_folder = a.options.contains(QStringLiteral("--output-dir"));
    // A single output file or standard output can take only one picture's lines.
    if (a.positional.size() > 1 && !to_folder)
        return usage_error(self, QStringLiteral("several pictures need --output-dir"));
    if (to_folder && a.options.contains(QStringLiteral("--output")))
        return usage_error(self, QStringLiteral("--output and --output-dir exclude each other"));

    capture::digitize_request request;
    // All three reference points are required. --p1, --p2 and --p3 fill points[0], points[1] and
    // points[2].
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("--p%1").arg(i + 1);
        if (!a.options.contains(name))
            return usage_error(self, QStringLiteral("%1 is missing").arg(name));
        if (!read_reference_point(a.options.value(name), request.points[std::size_t(i)]))
            return usage_error(self, QStringLiteral("%1 needs X,Y:x,y, not \"%2\"").arg(name, a.options.value(name)));
    }
    if (a.options.contains(QStringLiteral("--background"))
        && !read_colour(a.options.value(QStringLiteral("--background")), request.background))
        return usage_error(self, QStringLiteral("--background needs #RRGGBB"));
    if (a.options.contains(QStringLiteral("--region"))) {
        QRect region;
        if (!read_region(a.options.value(QStringLiteral("--region")), region))
            return usage_error(self, QStringLiteral("--region needs X0,Y0,X1,Y1 with X0 <= X1 and Y0 <= Y1"));
        request.region = region;
    }
    if (a.options.contains(QStringLiteral("--points"))) {
        int n = 0;
        if (!read_int(a.options.value(QStringLiteral("--points")), n))
            return usage_error(self, QStringLiteral("--points needs a whole number"));
        // The number is stored back as its own text, so "007" is passed on as "7".
        request.output_points = QString::number(n);
    }
    const std::pair<const char*, int*> digit_options[] = {{"--digits-x", &request.digits_x},
                                                          {"--digits-y", &request.digits_y}};
    for (const auto& [name, target] : digit_options) {
        const QString key = QLatin1String(name);
        if (a.options.contains(key) && !read_int(a.options.value(key), *target))
            return usage_error(self, QStringLiteral("%1 needs a whole number").arg(key));
    }

    if (a.options.contains(QStringLiteral("--curve-colour"))) {
        basics::colour_value c = 0;
        if (!read_colour(a.options.value(QStringLiteral("--curve-colour")), c))
            return usage_error(self, QStringLiteral("--curve-colour needs #RRGGBB"));
        request.curve_colour = c;
    }
    if (a.options.contains(QStringLiteral("--distance"))) {
        // The curve colour is parsed before this check, so the order of the two options on the
        // command line does not matter. `!(d >= 0)` also rejects NaN.
        if (!request.curve_colour)
            return usage_error(self, QStringLiteral("--distance needs --curve-colour"));
        int status = 0;
        const double d = double(basics::text_to_real(a.options.value(QStringLiteral("--distance")).trimmed(), status));
        if (status != 0 || !(d >= 0) || d > 442)
            return usage_error(self, QStringLiteral("--distance needs a number from 0 to 442"));
        request.curve_distance = d;
    }
    request.log_x = switches.contains(QStringLiteral("--log-x"));
    request.log_y = switches.contains(QStringLiteral("--log-y"));

    int page = 1;
    // The page is checked for every run, though it is used only for PDF files.
    if (a.options.contains(QStringLiteral("--page")) && (!read_int(a.options.value(QStringLiteral("--page")), page) || page < 1))
        return usage_error(self, QStringLiteral("--page needs a page number from 1"));
    double dpi = capture::default_pdf_dpi;
    if (a.options.contains(QStringLiteral("--dpi"))) {
        int status = 0;
        dpi = double(basics::text_to_real(a.options.value(QStringLiteral("--dpi")).trimmed(), status));
        if (status != 0 || !(dpi >= 10 && dpi <= 2400))
            return usage_error(self, QStringLiteral("--dpi needs a resolution from 10 to 2400"));
    }

    // The output folder is checked once, before any picture is read.
    QDir folder;
    if (to_folder) {
        folder.setPath(a.options.value(QStringLiteral("--output-dir")));
        if (!folder.exists()) {
            print_error(QStringLiteral("The folder \"%1\" does not exist.\n").arg(folder.path()));
            return exit_failed;
        }
    }
    int result = exit_ok;
    // All pictures share one request, and only `picture` changes between them. An unreadable
    // picture sets exit 1 and the loop goes on to the next one.
    for (const QString& picture_file : a.positional) {
        QString error;
        request.picture = capture::is_pdf_file(picture_file)
                              ? capture::read_pdf_page(picture_file, page, dpi, error)
                              : capture::read_picture(picture_file, error);
        if (request.picture.isNull()) {
            print_error(error + QLatin1Char('\n'));
            result = exit_failed;
            continue;
        }
        QStringList lines;
        // The vanishing determinant has been reported through the UI services (stderr);
        // the calibration is the same for every picture.
        if (capture::digitize(request, lines) != capture::digitize_outcome::done)
            return exit_failed;

        if (to_folder) {
            // Only the last suffix is dropped, so "scan.page1.png" is written as "scan.page1.xy".
            const QString file = folder.filePath(QFileInfo(picture_file).completeBaseName() + QStringLiteral(".xy"));
            if (write_lines(file, lines) != exit_ok)
                result = exit_failed;
            continue;
        }
        if (a.options.contains(QStringLiteral("--output")))
            return write_lines(a.options.value(QStringLiteral("--output")), lines);
        QString text;
        // Standard output receives the lines joined with '\n' through print_out.
        for (const QString& l : lines)
            text += l + QLatin1Char('\n');
        print_out(text);
    }
    return result;
}

}  // namespace

const command& digitize_command()
{
    // A function-local static, built on the first call and returned by reference afterwards.
    static const command c{QStringLiteral("digitize"),
                           QStringLiteral("scan a calibrated picture of a curve into an xy table"),
                           usage_text, &run};
    return c;
}

}  // namespace cli
