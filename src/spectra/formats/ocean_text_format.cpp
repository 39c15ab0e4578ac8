// The text export of Ocean Optics SpectraSuite and OceanView: header lines ("Key: value"),
// then the pairs between ">>>>>Begin ... Data<<<<<" and ">>>>>End ... Data<<<<<" (the end
// line may be missing). "XAxis mode" names the x axis; "Number of Pixels in Spectrum" is
// only a check, as spliced files hold more lines than it says.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/units.h"

namespace spectra {

namespace {

// Callers pass the trimmed line; "<<<<<" may stand anywhere after the opening marker.
bool begin_line(QByteArrayView line) { return line.startsWith(">>>>>Begin") && line.contains("<<<<<"); }

}  // namespace

instrument_points read_ocean_text_points(QByteArrayView bytes, const import_options&, import_questions&)
{
    instrument_points p;
    line_cursor lines(bytes);
    QByteArrayView line;
    QString x_mode;
    // -1 means no count was given. toInt gives 0 for an unreadable count, and the later check
    // skips both cases.
    int announced = -1;
    bool begun = false;
    while (lines.next(line)) {
        // Trimming lets the markers and keys match despite leading blanks or a trailing carriage
        // return.
        line = line.trimmed();
        if (begin_line(line)) {
            begun = true;
            break;
        }
        const QString text = QString::fromLatin1(line);
        // A later key overwrites an earlier one, so the pixel count that comes last is the one
        // checked.
        if (text.startsWith(QLatin1String("XAxis mode:")))
            x_mode = text.mid(11).trimmed();
        else if (text.startsWith(QLatin1String("Number of Pixels in Spectrum:")))
            announced = text.mid(29).trimmed().toInt();
        else if (text.startsWith(QLatin1String("Number of Pixels in Processed Spectrum:")))
            announced = text.mid(39).trimmed().toInt();
    }
    if (!begun)
        return p.fail(QStringLiteral("The Ocean Optics text file has no line \">>>>>Begin Spectral Data<<<<<\" - nothing imported."));
    std::vector<double> numbers;
    int index = 0;
    while (lines.next(line)) {
        line = line.trimmed();
        if (line.startsWith(">>>>>End"))
            break;
        // Blank lines are counted too, so the number in a message is the line's place after the
        // begin marker, e.g. the third line is 3.
        ++index;
        if (line.isEmpty())
            continue;
        // Columns after the first two are ignored.
        if (!line_numbers(line, numbers) || numbers.size() < 2)
            return p.fail(QStringLiteral("The Ocean Optics text file holds a data line that is no pair of numbers "
                                         "(data line %1: \"%2\") - nothing imported.")
                              .arg(index).arg(QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 60)))));
        p.x.push_back(numbers[0]);
        p.y.push_back(numbers[1]);
    }
    note_unended_last_line(bytes, p);
    // Only a shortfall is reported; more pairs than announced are read without a message, as in
    // spliced files.
    if (announced > 0 && p.x.size() < std::size_t(announced))
        p.messages << QStringLiteral("The Ocean Optics text file announces %1 pixels but holds %2 pairs: it may be cut short.")
                          .arg(announced).arg(p.x.size());
    // An empty mode is read as wavelength in nanometres, the same as a mode beginning with
    // "Wavelength" in any case.
    if (x_mode.isEmpty() || x_mode.startsWith(QLatin1String("Wavelength"), Qt::CaseInsensitive))
        p.unit = basics::unit_nm;
    else if (x_mode.contains(QLatin1String("Raman"), Qt::CaseInsensitive) || x_mode.contains(QLatin1String("Wavenumber"), Qt::CaseInsensitive))
        p.unit = basics::unit_wavenumber;
    else
        p.messages << QStringLiteral("The Ocean Optics text file gives its x axis as \"%1\".").arg(x_mode);
    return p;
}

namespace {

bool looks_like_ocean_text(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView line;
    // Only the first 40 lines of the head are searched, and the begin line must also contain
    // "Data".
    for (int i = 0; i < 40 && lines.next(line); ++i)
        if (begin_line(line.trimmed()) && line.contains("Data"))
            return true;
    return false;
}

import_data read_ocean_text(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    return take_instrument_points(read_ocean_text_points(bytes, options, questions));
}

}  // namespace

const spectrum_format& ocean_text_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Ocean Optics text export",
        .pattern = "*.txt",
        .cli_name = "ocean-txt",
        .description = "Ocean Optics SpectraSuite / OceanView text export",
        .looks_like = looks_like_ocean_text,
        .read = read_ocean_text,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, ocean_text_format(), file, o);
        },
    };
    return f;
}

}  // namespace spectra
