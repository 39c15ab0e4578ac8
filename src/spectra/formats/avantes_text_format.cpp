// The text export of Avantes AvaSoft (.ttt and the like): a few header lines, a column
// line ("Wave ;Dark ;Ref ;Sample ;Transmittance"), a unit line ("[nm] ;[counts] ;..."),
// then one semicolon-separated row per pixel. The last column is the quantity AvaSoft
// shows (transmittance, reflectance, absorbance, or the sample counts alone).
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/units.h"

namespace spectra {

namespace {

QString nothing(const QString& why) { return QStringLiteral("This Avantes text file ") + why + QStringLiteral(" - nothing imported."); }

// A column line is one that, once trimmed, starts with "Wave" and holds a semicolon. The reader
// and the detector share this test, so changing it changes both what is recognised and where the
// data rows begin.
bool column_names_line(QByteArrayView line) { return line.trimmed().startsWith("Wave") && line.contains(';'); }

// Splits at every semicolon and trims each piece, so "Wave ;Dark " gives "Wave" and "Dark". A
// trailing semicolon yields an empty last field.
QStringList fields(QByteArrayView line)
{
    QStringList out;
    for (const QString& f : QString::fromLatin1(line).split(QLatin1Char(';')))
        out << f.trimmed();
    return out;
}

}  // namespace

instrument_points read_avantes_text_points(QByteArrayView bytes, const import_options&, import_questions&)
{
    instrument_points p;
    line_cursor lines(bytes);
    QByteArrayView line;
    QStringList names, units;
    // Only the first 50 lines are searched; everything before the column line is skipped as
    // header. If no column line is found, names stays empty and the read fails.
    for (int i = 0; i < 50 && lines.next(line); ++i)
        if (column_names_line(line)) {
            names = fields(line);
            break;
        }
    if (names.isEmpty())
        return p.fail(nothing(QStringLiteral("has no column line (\"Wave ;...\")")));
    std::vector<double> numbers;
    int row = 0;
    // Each later non-empty line is either a unit line (starting with '[') or a data row. A second
    // unit line replaces the first.
    while (lines.next(line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            units = fields(line);
            continue;
        }
        // Counts data rows only, from 1, for the error text.
        ++row;
        // A row must hold exactly as many numbers as there are column names, so with five columns
        // a four-number row fails the whole read. The message quotes at most the first 60
        // characters of the row.
        if (!line_numbers(line, numbers) || numbers.size() != std::size_t(names.size()))
            return p.fail(nothing(QStringLiteral("holds a row that is not %1 numbers (row %2: \"%3\")")
                                      .arg(names.size()).arg(row)
                                      .arg(QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 60))))));
        // Only the first column (x) and the last column (the shown quantity) are kept; middle
        // columns such as Dark and Ref are dropped.
        p.x.push_back(numbers.front());
        p.y.push_back(numbers.back());
    }
    note_unended_last_line(bytes, p);
    // Without a unit line, or with "[nm]", x is taken as nanometres, and any unit containing "cm"
    // as wavenumber. Otherwise p.unit is left unset and a message names the text.
    const QString x_unit = units.isEmpty() ? QString() : units.front();
    if (x_unit.isEmpty() || x_unit == QLatin1String("[nm]"))
        p.unit = basics::unit_nm;
    else if (x_unit.contains(QLatin1String("cm")))
        p.unit = basics::unit_wavenumber;
    else
        p.messages << QStringLiteral("The Avantes text file gives its x unit as %1.").arg(x_unit);
    // The caption gets the last unit appended only when the unit line has one field per column,
    // for example "Transmittance" plus "[%]".
    p.y_text = names.back();
    if (units.size() == names.size() && !units.back().isEmpty())
        p.y_text += QLatin1Char(' ') + units.back();
    return p;
}

namespace {

// The column line must appear within the first 12 lines, and the very next line must be a unit
// line with a semicolon. A column line followed by anything else rejects the head at once, without
// searching further.
bool looks_like_avantes_text(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView line;
    for (int i = 0; i < 12 && lines.next(line); ++i)
        if (column_names_line(line))
            return lines.next(line) && line.trimmed().startsWith('[') && line.contains(';');
    return false;
}

import_data read_avantes_text(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    return take_instrument_points(read_avantes_text_points(bytes, options, questions));
}

}  // namespace

const spectrum_format& avantes_text_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Avantes text export",
        .pattern = "*.ttt;*.TTT;*.txt",
        .cli_name = "avantes-txt",
        .description = "Avantes AvaSoft text export (.ttt)",
        .extensions = "ttt",
        .looks_like = looks_like_avantes_text,
        .read = read_avantes_text,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, avantes_text_format(), file, o);
        },
    };
    return f;
}

}  // namespace spectra
